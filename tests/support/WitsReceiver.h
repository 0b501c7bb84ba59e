#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpSocket>

// One WITS frame as a receiver reads it: the items in order, code and value, and its bytes.
struct ReceivedWitsFrame {
    QList<QPair<int, QByteArray>> items;
    QByteArray bytes;

    QByteArray Value(int code) const;
    bool Has(int code) const;
    // The record of its items (the vendor item 1984 aside); -1 when it has none.
    int Record() const;
    bool IsHeartbeat() const { return Has(111); }
};

// The items the gas analyser sends: 1984 vendor, 1204 sequence, 1205/1206 date and time,
// 1212 ... 1218 and 1222 gases, 0105/0106 date and time, 0140 total gas, 0111 heartbeat.
bool IsKnownWitsItem(int code);

// Takes the whole frames off the front of `pending` (an unfinished one stays) and checks each
// against the format: "&&" CR LF, "RRIIvalue" CR LF lines, "!!" CR LF; only known items; the items
// of one record per frame (the vendor item aside); integers for the gases. Every fault is added to
// `problems` in words, with the frame.
QList<ReceivedWitsFrame> SplitWitsFrames(QByteArray& pending, QStringList& problems);

// A receiver on loopback that collects every byte and every frame as they come.
class WitsTcpReceiver : public QObject {
public:
    explicit WitsTcpReceiver(quint16 port);

    QTcpSocket socket;
    QByteArray received; // every byte, in order
    QList<ReceivedWitsFrame> frames;
    QStringList problems;

private:
    QByteArray pending_;
};

// A receiver that connects and never reads, with the smallest receive buffer the system allows.
class StuckWitsReceiver {
public:
    explicit StuckWitsReceiver(quint16 port);
    ~StuckWitsReceiver();
    StuckWitsReceiver(const StuckWitsReceiver&) = delete;
    StuckWitsReceiver& operator=(const StuckWitsReceiver&) = delete;

    bool Connected() const { return connected_; }

private:
    int fd_ = -1;
    bool connected_ = false;
};
