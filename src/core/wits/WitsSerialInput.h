#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSerialPort;

// The drilling recorder's WITS feed on a serial line (8N1, no flow control): every byte that
// comes is handed on (Received). A port that cannot be opened or stops answering is tried again
// every few seconds.
class TWitsSerialInput : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;

    explicit TWitsSerialInput(QObject* parent = nullptr);
    ~TWitsSerialInput() override;

    void Start(const QString& portName, int baud);
    void Stop();
    bool Open() const;
    // "COM3 открыт", "COM3: <why>", "" when stopped.
    QString StateText() const;

signals:
    void Received(const QByteArray& bytes);
    void StateChanged();
    void Lost();

private:
    void TryOpen();
    void Close(const QString& why);

    QSerialPort* port_ = nullptr;
    QTimer retry_;
    QString name_;
    int baud_ = 9600;
    bool running_ = false;
    QString lastError_;
};
