#pragma once

#include "core/analysis/CompositionOutput.h"
#include "core/analysis/GasComposition.h"
#include "core/wits/WitsSettings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

class QSerialPort;
class QTcpServer;
class TWitsClient;

// The gas data on WITS level 0: a TCP server any number of receivers connect to, and optionally
// a serial line. The logging cycle calls Send once per completed cycle with concentrations; it
// formats each frame once and queues it for every receiver and returns at once whatever the
// receivers do: the bytes go out from the event loop when each socket is ready (each receiver has
// a bounded queue, see TWitsClient). When nothing else went out for the heartbeat period a
// heartbeat frame goes out, so that receivers keep the source.
//
// Lives on the main thread. A server or serial port that cannot be opened is reported once, in
// words, through the message service, and the output goes on with whatever did open.
class TWitsOutput : public QObject, public TCompositionOutput {
    Q_OBJECT
public:
    explicit TWitsOutput(QObject* parent = nullptr);
    ~TWitsOutput() override;

    // Starts, restarts or stops the server, the serial port and the heartbeat as the settings
    // say. Returns false when something asked for could not be opened (already reported).
    bool Apply(const TWitsSettings& settings);
    const TWitsSettings& Settings() const { return settings_; }
    // Closes everything (Apply with both off does the same).
    void Stop();

    // One completed cycle: its gas frame (record 12, next sequence number) and its total gas
    // frame (record 1) to every receiver.
    void Send(const TGasComposition& composition);
    // As one of the logging run's composition outputs: Send.
    void TakeComposition(const TGasComposition& composition) override { Send(composition); }

    bool Active() const;           // the server listens or the serial port is open
    quint16 ListeningPort() const; // the server's port (0 when it does not listen)
    bool SerialOpen() const;
    int ClientCount() const { return int(clients_.size()); }
    // Connections closed at once because MaxReceivers were connected, since the output started.
    qint64 RefusedCount() const { return refused_; }
    QDateTime LastFrameTime() const { return lastFrame_; }
    qint64 FramesSent() const { return framesSent_; }
    qint64 DroppedFrames() const;
    // Bytes held for all receivers (their queues and socket buffers).
    qint64 PendingBytes() const;

signals:
    // The number of receivers or the time of the last frame changed.
    void StatusChanged();

private:
    bool StartServer();
    bool OpenSerial();
    // Takes the new receivers; beyond MaxReceivers connected, closes them at once (refused).
    void AcceptClients();
    // Queues one frame for every receiver and the serial line.
    void Broadcast(const QByteArray& frame);
    // After the frames of a cycle or a heartbeat: their time, the next heartbeat, the status.
    void FramesOut();
    void SendHeartbeat();
    void ReportOnce(const QString& text);

    TWitsSettings settings_;
    QTcpServer* server_ = nullptr;
    QSerialPort* serial_ = nullptr;
    QList<TWitsClient*> clients_;
    QTimer heartbeat_;
    qint64 sequence_ = 0;
    qint64 framesSent_ = 0;
    qint64 droppedGone_ = 0; // frames lost by receivers that have left
    qint64 serialDropped_ = 0;
    qint64 refused_ = 0;
    QDateTime lastFrame_;
    QString lastReport_;
};

// The heartbeat timer's interval for a heartbeat period: a little short of the period (by 2.5 %,
// at most half a second), so that a timer that fires late or a busy event loop never lets the
// silence at a receiver run past the period.
int HeartbeatTimerMs(int periodMs);

// "WITS: 2 клиент(ов)", followed by the time of the last frame when one went out and by the
// connections refused (", отказано 3") when there were any.
QString WitsStatusText(int clients, const QDateTime& lastFrame, qint64 refused = 0);
