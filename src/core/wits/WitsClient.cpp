#include "core/wits/WitsClient.h"

#include "core/wits/WitsLog.h"

#include <QTcpSocket>

TWitsClient::TWitsClient(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    // A small kernel buffer, so that a receiver that stops reading is noticed after a few
    // frames instead of megabytes.
    socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kKernelSendBuffer);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the receiver sends back is read as it comes and never piles up here.
    socket_->setReadBufferSize(kReadBuffer);
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        dropsInRow_ = 0;
        Pump();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &TWitsClient::ReadAndDiscard);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!finished_) {
            finished_ = true;
            emit Finished(this);
        }
    });
}

TWitsClient::~TWitsClient() = default;

QString TWitsClient::PeerText() const {
    return QStringLiteral("%1:%2").arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
}

void TWitsClient::Push(const QByteArray& frame) {
    if (finished_)
        return;
    queue_.push_back(frame);
    queuedBytes_ += frame.size();
    while (queue_.size() > size_t(kQueueFrames)) {
        queuedBytes_ -= queue_.front().size();
        queue_.pop_front();
        ++dropped_;
        ++dropsInRow_;
    }
    if (dropsInRow_ >= kDropsBeforeClose) {
        qCInfo(WitsLog) << "closing" << PeerText() << "after" << dropsInRow_
                        << "frames lost in a row";
        finished_ = true;
        queue_.clear();
        queuedBytes_ = 0;
        socket_->abort();
        emit Finished(this);
        return;
    }
    Pump();
}

qint64 TWitsClient::PendingBytes() const {
    return queuedBytes_ + socket_->bytesToWrite();
}

void TWitsClient::Pump() {
    if (pumping_ || finished_)
        return;
    pumping_ = true;
    // The socket takes a frame only when it has sent everything before, so that its own buffer
    // never holds more than one frame.
    while (!queue_.empty() && socket_->bytesToWrite() == 0 &&
           socket_->state() == QAbstractSocket::ConnectedState) {
        const QByteArray frame = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= frame.size();
        socket_->write(frame);
        socket_->flush();
    }
    pumping_ = false;
}

void TWitsClient::ReadAndDiscard() {
    const QString first = inbound_.Take(socket_->readAll());
    if (!first.isEmpty())
        qCDebug(WitsLog).noquote()
            << "discarding what" << PeerText() << "sends, first bytes:" << first;
}
