#pragma once

#include "core/wits/WitsInbound.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>

class QTcpSocket;

// One receiver on the WITS TCP server. Push only queues: the bytes reach the network when the
// event loop finds the socket ready, so a cycle never waits for a receiver. The socket holds at
// most about a kilobyte of unsent frames; the rest wait in a queue of a few frames, from which a
// receiver that falls behind loses its oldest frames, and one that takes nothing while the queue
// overflows again and again is closed. What the receiver sends back is read and thrown away.
class TWitsClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kQueueFrames = 8;       // frames waiting beside the socket's own
    static constexpr int kSocketHold = 1024;     // unsent bytes the socket takes on
    static constexpr int kDropsBeforeClose = 16; // frames lost in a row without progress
    static constexpr int kKernelSendBuffer = 8192;
    static constexpr int kReadBuffer = 4096;

    explicit TWitsClient(QTcpSocket* socket, QObject* parent = nullptr);
    ~TWitsClient() override;

    // Queues one whole frame; never writes to the network and never waits.
    void Push(const QByteArray& frame);
    // Bytes held for this receiver: the queue and the socket's unsent buffer.
    qint64 PendingBytes() const;
    qint64 DroppedFrames() const { return dropped_; }
    QString PeerText() const;

signals:
    // The connection ended (the receiver left, or it was closed for falling behind).
    void Finished(TWitsClient* client);

private:
    // Hands the socket the queued frames it has room for.
    void Feed();
    void ReadAndDiscard();

    QTcpSocket* socket_;
    QString peer_;
    std::deque<QByteArray> queue_;
    qint64 queuedBytes_ = 0;
    qint64 dropped_ = 0;
    int dropsInRow_ = 0;
    bool finished_ = false;
    TWitsInbound inbound_;
};
