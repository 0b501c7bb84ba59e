#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// The connection to the drilling recorder's WITS server: connects to the host and port, hands on
// every byte that comes (Received), and when the connection fails or ends tries again after a
// back-off that doubles from one second up to half a minute (back to one second once a
// connection brought data). A heartbeat frame goes to the recorder on connecting and every 30 s,
// as recorders that wait for their receivers expect.
class TWitsTcpInput : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30000;
    static constexpr int kHeartbeatMs = 30000;
    // A connection not made by then is given up (a recorder off the network does not answer).
    static constexpr int kConnectTimeoutMs = 10000;

    explicit TWitsTcpInput(QObject* parent = nullptr);
    ~TWitsTcpInput() override;

    // Connects to host:port (again, when already connected elsewhere).
    void Start(const QString& host, int port);
    void Stop();

    bool Connected() const;
    bool Running() const { return running_; }
    int Attempts() const { return attempts_; } // connections tried since Start
    int NextRetryMs() const { return retryMs_; }
    // "подключено к HOST:PORT", "нет связи с HOST:PORT: <why>", "" when stopped.
    QString StateText() const;

signals:
    void Received(const QByteArray& bytes);
    // Connected, lost or failed.
    void StateChanged();
    // The connection ended: what was half received is incomplete.
    void Lost();

private:
    void Connect();
    void Failed();

    QTcpSocket* socket_ = nullptr;
    QTimer retry_;
    QTimer heartbeat_;
    QTimer connectTimeout_;
    QString host_;
    int port_ = 0;
    bool running_ = false;
    bool gotData_ = false;
    int attempts_ = 0;
    int retryMs_ = kFirstRetryMs;
    QString lastError_;
};
