#include "core/wits/WitsClient.h"

#include "core/wits/WitsLog.h"

#include <QTcpSocket>

TWitsClient::TWitsClient(QTcpSocket* socket, QObject* parent)
    : QObject(parent), socket_(socket),
      // Kept from the start: a closed socket no longer knows its peer.
      peer_(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort())) {
    socket_->setParent(this);
    // A small kernel buffer, so that a receiver that stops reading is noticed after a few
    // frames instead of megabytes.
    socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kKernelSendBuffer);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the receiver sends back is read as it comes and never piles up here.
    socket_->setReadBufferSize(kReadBuffer);
    // The socket writes on its own when the network takes bytes; each time it did, the next
    // frames move up.
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        dropsInRow_ = 0;
        Feed();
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
    return peer_;
}

void TWitsClient::Push(const QByteArray& frame) {
    if (finished_)
        return;
    queue_.push_back(frame);
    queuedBytes_ += frame.size();
    Feed();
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
    }
}

qint64 TWitsClient::PendingBytes() const {
    return queuedBytes_ + socket_->bytesToWrite();
}

void TWitsClient::Feed() {
    // Writing to a buffered socket only copies the bytes and asks the event loop to tell when
    // the network is ready; no system call happens here. The socket takes whole frames while it
    // holds less than kSocketHold unsent bytes (and always one when it holds none), so the frames
    // that can still be dropped are those in the queue.
    while (!finished_ && !queue_.empty() && socket_->state() == QAbstractSocket::ConnectedState) {
        const qint64 unsent = socket_->bytesToWrite();
        if (unsent > 0 && unsent + queue_.front().size() > kSocketHold)
            break;
        const QByteArray frame = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= frame.size();
        socket_->write(frame);
    }
}

void TWitsClient::ReadAndDiscard() {
    const QString first = inbound_.Take(socket_->readAll());
    if (!first.isEmpty())
        qCDebug(WitsLog).noquote()
            << "discarding what" << PeerText() << "sends, first bytes:" << first;
}
