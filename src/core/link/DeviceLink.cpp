#include "core/link/DeviceLink.h"

#include "core/link/CodePackage.h"
#include "core/link/PortAccess.h"
#include "core/text/LittleEndian.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSerialPort>

#include <array>

namespace {

constexpr int kPollMs = 10;

// The port could not be opened, written or read: the exchange ends at once.
struct LinkPortFailure {
    TLinkFailure Cause = TLinkFailure::PortLost;
};

bool IsPortFailure(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError:
        return false;
    default:
        return true;
    }
}

} // namespace

TDeviceLink::TDeviceLink(TCodePackage& package, TSupplyReadingSink& readings)
    : store_(package, readings), port_(std::make_unique<QSerialPort>()) {
    attemptTimer_.setSingleShot(true);
    attemptTimer_.setTimerType(Qt::PreciseTimer);
    connect(&attemptTimer_, &QTimer::timeout, this, &TDeviceLink::OnAttemptTimeout);
    pollTimer_.setSingleShot(true);
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        QMutexLocker lock(&LinkLock);
        PollPending();
    });
    connect(port_.get(), &QSerialPort::readyRead, this, &TDeviceLink::OnReadyRead);
    // With an event loop running, a peer that hangs up makes the port report read errors over
    // and over; close it then (ending a begun exchange), and the next exchange opens it again.
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError error) {
                         if (!IsPortFailure(error) || closePending_)
                             return;
                         closePending_ = true;
                         QMetaObject::invokeMethod(
                             port_.get(), [this] { CloseAfterPortError(); }, Qt::QueuedConnection);
                     });
}

TDeviceLink::~TDeviceLink() {
    attemptTimer_.stop();
    pollTimer_.stop();
    QObject::disconnect(port_.get(), nullptr, nullptr, nullptr);
    if (port_->isOpen())
        port_->close();
}

void TDeviceLink::SetPortName(const QString& name) {
    QMutexLocker lock(&LinkLock);
    if (name == portName_)
        return;
    portName_ = name;
    if (!port_->isOpen())
        return;
    ClosePort();
    try {
        OpenPort();
    } catch (const LinkPortFailure&) {
        // Stays closed; the next exchange tries to open it again.
    }
}

QString TDeviceLink::PortName() const {
    return portName_;
}

bool TDeviceLink::PortOpen() const {
    return port_->isOpen();
}

void TDeviceLink::OpenPort() {
    port_->setPortName(portName_);
    port_->setBaudRate(115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::HardwareControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        const TLinkFailure cause = PortOpenFailure(port_->error(), portName_);
        port_->clearError();
        throw LinkPortFailure{cause};
    }
    if (everOpened_)
        ++counters_.Reopenings;
    everOpened_ = true;
    // DTR stays off. Pseudo-terminals have no modem lines and refuse this; that is harmless.
    port_->setDataTerminalReady(false);
    // Bytes that came in before the port was ours answer no command of ours; opening does not
    // drop them by itself.
    port_->clear(QSerialPort::Input);
    port_->clearError();
    closePending_ = false;
}

void TDeviceLink::ClosePort() {
    if (port_->isOpen())
        port_->close();
    port_->clearError();
}

// After a port operation: a failed port is closed and the exchange ends; a time-out is not a
// failure.
void TDeviceLink::CheckPortError() {
    const QSerialPort::SerialPortError error = port_->error();
    if (IsPortFailure(error) || !port_->isOpen()) {
        ClosePort();
        throw LinkPortFailure{};
    }
    if (error != QSerialPort::NoError)
        port_->clearError();
}

void TDeviceLink::CloseAfterPortError() {
    QMutexLocker lock(&LinkLock);
    if (!closePending_)
        return;
    closePending_ = false;
    if (!port_->isOpen() || !IsPortFailure(port_->error()))
        return;
    ClosePort();
    if (pending_.Active && !completing_) {
        FinishPending(false, TLinkFailure::PortLost);
        return;
    }
    health_.PortLost();
    emit HealthChanged();
}

void TDeviceLink::EndExchange(bool answered, TLinkFailure cause, const QDateTime& started) {
    health_.ExchangeEnded(answered, cause, started);
    emit ExchangeEnded(answered);
    emit HealthChanged();
}

bool TDeviceLink::SendCommand(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                              int timeoutMs, int attempts, bool withChecksum) {
    QMutexLocker lock(&LinkLock);
    if (cancelled_)
        return false;
    // A polling request under way ends first, with all its attempts, as it would have on the
    // wire had this command waited for it; on a line already found silent, after the attempt
    // under way (see OnAttemptTimeout). Queued commands go out before this one.
    CompletePending();
    const int length = txFrame_.Build(unit, command, payload, n, withChecksum);
    if (length < 0)
        return false;

    const QDateTime started = QDateTime::currentDateTime();
    ++counters_.Exchanges;
    ++sendDepth_;
    bool answered = false;
    TLinkFailure cause = TLinkFailure::Timeout;
    try {
        const int attemptMs = AttemptTimeMs(length, timeoutMs, command);
        answered = ExchangeFrame(txFrame_.Bytes().data(), length, attemptMs);
        if (!answered) {
            txFrame_.MakeRetry();
            for (int attempt = 1; attempt < attempts && !answered; ++attempt) {
                ++counters_.Retries;
                answered = ExchangeFrame(txFrame_.Bytes().data(), length, attemptMs);
            }
        }
    } catch (const LinkPortFailure& failure) {
        cause = failure.Cause;
    } catch (...) {
        cause = TLinkFailure::PortLost;
    }
    --sendDepth_;
    EndExchange(answered, cause, started);
    StartNextCommand();
    return answered;
}

bool TDeviceLink::ExchangeFrame(const unsigned char* frame, int length, int timeoutMs) {
    if (!port_->isOpen())
        OpenPort();
    reader_.Clear();

    port_->clearError();
    if (port_->write(reinterpret_cast<const char*>(frame), length) != length) {
        ClosePort();
        throw LinkPortFailure{};
    }
    // Without an event loop the bytes only move while the port is waited on.
    port_->waitForBytesWritten(timeoutMs);
    CheckPortError();

    QElapsedTimer started;
    started.start();
    while (started.elapsed() < timeoutMs) {
        // Stands for the 10 ms pause between polls: returns early when input arrives.
        port_->waitForReadyRead(kPollMs);
        CheckPortError();
        if (ParseReply())
            return true;
    }
    ++counters_.Timeouts;
    return false;
}

bool TDeviceLink::BeginCommand(quint8 unit, quint8 command, const unsigned char* payload,
                               unsigned n, int timeoutMs, int attempts, bool withChecksum,
                               TExchangeDone done) {
    QMutexLocker lock(&LinkLock);
    if (ExchangeInProgress() || cancelled_)
        return false;
    const int length = txFrame_.Build(unit, command, payload, n, withChecksum);
    if (length < 0) {
        if (done)
            done(false);
        return true;
    }
    pending_.Active = true;
    pending_.AttemptMs = AttemptTimeMs(length, timeoutMs, command);
    pending_.Attempt = 1;
    pending_.Attempts = attempts;
    pending_.Started = QDateTime::currentDateTime();
    pending_.Done = std::move(done);
    ++counters_.Exchanges;
    StartAttempt();
    return true;
}

void TDeviceLink::StartAttempt() {
    try {
        if (!port_->isOpen())
            OpenPort();
        reader_.Clear();
        port_->clearError();
        const int length = txFrame_.Length();
        if (port_->write(reinterpret_cast<const char*>(txFrame_.Bytes().data()), length) !=
            length) {
            ClosePort();
            throw LinkPortFailure{};
        }
        CheckPortError();
    } catch (const LinkPortFailure& failure) {
        FinishPending(false, failure.Cause);
        return;
    }
    pending_.AttemptEnd.setRemainingTime(pending_.AttemptMs, Qt::PreciseTimer);
    attemptTimer_.start(pending_.AttemptMs);
    // Input that came before this attempt (a late reply) is looked at by its first poll.
    pollTimer_.start(kPollMs);
}

void TDeviceLink::OnReadyRead() {
    if (!pending_.Active || completing_)
        return; // between exchanges input stays in the port until the next attempt polls
    QMutexLocker lock(&LinkLock);
    PollPending();
}

void TDeviceLink::PollPending() {
    if (!pending_.Active)
        return;
    if (IsPortFailure(port_->error()) || !port_->isOpen()) {
        ClosePort();
        FinishPending(false, TLinkFailure::PortLost);
        return;
    }
    const qint64 badChecksums = counters_.BadChecksums;
    if (ParseReply()) {
        FinishPending(true, TLinkFailure::None);
        return;
    }
    if (port_->bytesAvailable() > 0 || counters_.BadChecksums != badChecksums)
        pollTimer_.start(kPollMs);
}

void TDeviceLink::OnAttemptTimeout() {
    QMutexLocker lock(&LinkLock);
    if (!pending_.Active)
        return;
    pollTimer_.stop();
    // What came up to the end of the attempt still counts.
    PollPending();
    if (!pending_.Active)
        return;
    pollTimer_.stop();
    ++counters_.Timeouts;
    // An operator's command waits behind this request while the line had already stopped
    // answering (the exchange before this one went unanswered): more retries would only hold
    // the command, and the whole window, for up to four more attempts. The attempt that went
    // out has been waited out, so nothing overlaps on the line. On a line that answers, a lost
    // reply is still asked for again: the repeat is what keeps the spectrum's values in place.
    const bool commandWaits = completing_ || !queue_.empty();
    if (pending_.Attempt >= pending_.Attempts || cancelled_ ||
        (commandWaits && !pending_.OfCommand && health_.FailuresInRow() > 0)) {
        FinishPending(false, TLinkFailure::Timeout);
        return;
    }
    if (pending_.Attempt == 1)
        txFrame_.MakeRetry();
    ++pending_.Attempt;
    ++counters_.Retries;
    StartAttempt();
}

void TDeviceLink::FinishPending(bool answered, TLinkFailure cause) {
    attemptTimer_.stop();
    pollTimer_.stop();
    TExchangeDone done = std::move(pending_.Done);
    const QDateTime started = pending_.Started;
    pending_ = TPending{};
    lastCause_ = answered ? TLinkFailure::None : cause;
    EndExchange(answered, cause, started);
    if (done)
        done(answered);
    // A command queued behind this exchange goes out now, before any polling request.
    StartNextCommand();
}

void TDeviceLink::CompletePending() {
    if (completing_)
        return;
    StartNextCommand();
    if (!pending_.Active)
        return;
    completing_ = true;
    while (pending_.Active) {
        const qint64 left = pending_.AttemptEnd.remainingTime();
        if (left <= 0) {
            OnAttemptTimeout();
            continue;
        }
        port_->waitForReadyRead(int(qMin<qint64>(kPollMs, left)));
        PollPending();
    }
    completing_ = false;
}

bool TDeviceLink::ParseReply() {
    if (port_->isOpen()) {
        // The receive buffer never grows past its 512 bytes: more input stays in the port.
        std::array<char, TFrameReader::kCapacity> chunk;
        while (reader_.Room() > 0 && port_->bytesAvailable() > 0) {
            const qint64 got = port_->read(chunk.data(), reader_.Room());
            if (got <= 0)
                break;
            reader_.Append(chunk.data(), int(got));
        }
    }

    const TFramePoll poll = reader_.Poll();
    counters_.SkippedBytes += poll.Skipped;
    counters_.BadChecksums += poll.BadChecksums;
    counters_.RefusedFrames += poll.RefusedFrames;
    if (poll.Frame.Status != TFrameStatus::Frame)
        return false;
    counters_.SpectrumValues += store_.Store(poll.Frame);
    ++counters_.Frames;
    // One reply completes an exchange; whatever followed it is dropped.
    counters_.SkippedBytes += reader_.Count();
    reader_.Clear();
    return true;
}

void TDeviceLink::FollowNewPass() {
    QMutexLocker lock(&LinkLock);
    store_.FollowNewPass();
}
