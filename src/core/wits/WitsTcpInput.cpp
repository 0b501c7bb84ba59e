/*
 * Keeps a TCP client connection to the recorder and emits each non-empty read as Received. Connect
 * makes a fresh socket per attempt and arms a connect timeout. Success sends a heartbeat at once
 * and starts the periodic one, while an error, a disconnect or the timeout all end in Failed.
 * Failed drops the socket, records a reason, arms the single-shot retry and doubles the next
 * delay, capped at kLastRetryMs. Stop clears running_ and stops the timers, so nothing new is
 * started afterwards.
 */
#include "core/wits/WitsTcpInput.h"

#include "core/wits/WitsLog.h"

#include <QTcpSocket>

#include <algorithm>

namespace {
// The heartbeat frame sent on connecting and on every heartbeat_ tick.
const QByteArray kHeartbeat = QByteArrayLiteral("&&\r\n0111-9999\r\n!!\r\n");
} // namespace

TWitsTcpInput::TWitsTcpInput(QObject* parent) : QObject(parent) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &TWitsTcpInput::Connect);
    connectTimeout_.setSingleShot(true);
    connect(&connectTimeout_, &QTimer::timeout, this, [this] {
        lastError_ = QStringLiteral("нет ответа");
        Failed();
    });
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        if (Connected())
            socket_->write(kHeartbeat);
    });
}

TWitsTcpInput::~TWitsTcpInput() {
    Stop();
}

void TWitsTcpInput::Start(const QString& host, int port) {
    Stop();
    host_ = host;
    port_ = port;
    running_ = true;
    attempts_ = 0;
    retryMs_ = kFirstRetryMs;
    Connect();
}

void TWitsTcpInput::Stop() {
    running_ = false;
    retry_.stop();
    heartbeat_.stop();
    connectTimeout_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    lastError_.clear();
}

bool TWitsTcpInput::Connected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QString TWitsTcpInput::StateText() const {
    if (!running_)
        return {};
    const QString where = QStringLiteral("%1:%2").arg(host_).arg(port_);
    if (Connected())
        return QStringLiteral("подключено к %1").arg(where);
    if (lastError_.isEmpty())
        return QStringLiteral("подключение к %1").arg(where);
    return QStringLiteral("нет связи с %1: %2").arg(where, lastError_);
}

void TWitsTcpInput::Connect() {
    if (!running_)
        return;
    ++attempts_;
    // Reset per attempt, so only data on this connection shortens the next back-off.
    gotData_ = false;
    socket_ = new QTcpSocket(this);
    // A recorder sends a few hundred bytes a second: a small buffer holds plenty.
    socket_->setReadBufferSize(64 * 1024);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        qCInfo(WitsLog) << "rig feed connected to" << host_ << port_;
        lastError_.clear();
        connectTimeout_.stop();
        socket_->write(kHeartbeat);
        heartbeat_.start(kHeartbeatMs);
        emit StateChanged();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket_->readAll();
        if (!bytes.isEmpty()) {
            gotData_ = true;
            emit Received(bytes);
        }
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        lastError_ = socket_->errorString();
        Failed();
    });
    connect(socket_, &QTcpSocket::disconnected, this, &TWitsTcpInput::Failed);
    connectTimeout_.start(kConnectTimeoutMs);
    socket_->connectToHost(host_, quint16(port_));
}

void TWitsTcpInput::Failed() {
    // Returns when no socket is held, so a late timer or signal after the socket has gone changes
    // nothing.
    if (!socket_)
        return;
    qCInfo(WitsLog) << "rig feed from" << host_ << port_ << "lost:" << lastError_;
    heartbeat_.stop();
    connectTimeout_.stop();
    QTcpSocket* gone = socket_;
    socket_ = nullptr;
    // Disconnected before abort, so the abort's own signals do not re-enter Failed.
    gone->disconnect(this);
    gone->abort();
    gone->deleteLater();
    if (lastError_.isEmpty())
        lastError_ = QStringLiteral("соединение закрыто");
    // A connection that brought data was a good one: the next try comes soon.
    if (gotData_)
        retryMs_ = kFirstRetryMs;
    if (running_)
        retry_.start(retryMs_);
    // Doubling comes after the start, so repeated failures without data wait 1, 2, 4, 8, 16, 30,
    // 30 s.
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    emit Lost();
    emit StateChanged();
}
