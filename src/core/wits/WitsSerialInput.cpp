/*
 * Reads raw bytes from a serial port opened read-only at the configured baud, 8N1, and re-emits
 * each non-empty chunk as Received. Start records the port and speed and calls TryOpen. A failed
 * open or a resource error goes through Close, which drops the port and keeps the reason for
 * StateText. Close also emits Lost and StateChanged and, while running, arms the single-shot retry
 * timer that calls TryOpen again. Stop clears running_ first, so no retry or reopen follows.
 */
#include "core/wits/WitsSerialInput.h"

#include "core/wits/WitsLog.h"

#include <QSerialPort>

TWitsSerialInput::TWitsSerialInput(QObject* parent) : QObject(parent) {
    // Single-shot: Close arms it once per failure, so retries do not pile up.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &TWitsSerialInput::TryOpen);
}

TWitsSerialInput::~TWitsSerialInput() {
    Stop();
}

void TWitsSerialInput::Start(const QString& portName, int baud) {
    Stop();
    name_ = portName;
    baud_ = baud;
    running_ = true;
    TryOpen();
}

void TWitsSerialInput::Stop() {
    running_ = false;
    retry_.stop();
    if (port_) {
        // Cut off from this object before closing, so no readyRead or error handler runs on a port
        // that is being dropped.
        port_->disconnect(this);
        port_->close();
        port_->deleteLater();
        port_ = nullptr;
    }
    lastError_.clear();
}

bool TWitsSerialInput::Open() const {
    return port_ && port_->isOpen();
}

QString TWitsSerialInput::StateText() const {
    if (!running_)
        return {};
    if (Open())
        return QStringLiteral("%1 открыт").arg(name_);
    return QStringLiteral("%1: %2").arg(name_, lastError_);
}

void TWitsSerialInput::TryOpen() {
    if (!running_)
        return;
    // With no port name no retry is armed: the state stays at this error until Start is called
    // again.
    if (name_.isEmpty()) {
        lastError_ = QStringLiteral("порт не выбран");
        emit StateChanged();
        return;
    }
    port_ = new QSerialPort(name_, this);
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(64 * 1024);
    if (!port_->open(QIODevice::ReadOnly)) {
        Close(port_->errorString());
        return;
    }
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = port_->readAll();
        if (!bytes.isEmpty())
            emit Received(bytes);
    });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError)
            Close(QStringLiteral("порт перестал отвечать"));
    });
    lastError_.clear();
    qCInfo(WitsLog) << "rig feed on" << name_;
    emit StateChanged();
}

void TWitsSerialInput::Close(const QString& why) {
    if (!port_)
        return;
    QSerialPort* gone = port_;
    port_ = nullptr;
    gone->disconnect(this);
    gone->close();
    gone->deleteLater();
    lastError_ = why;
    qCInfo(WitsLog) << "rig feed on" << name_ << "closed:" << why;
    if (running_)
        retry_.start(kRetryMs);
    emit Lost();
    emit StateChanged();
}
