#include "core/link/DeviceLink.h"

#include "core/link/CodePackage.h"
#include "core/link/PortAccess.h"
#include "core/power/PowerModel.h"
#include "core/text/LittleEndian.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSerialPort>

#include <bit>
#include <cstring>

namespace {

constexpr unsigned char kSync = 0x7F;
constexpr int kHeaderSize = 7;    // sync x3, unit, command/type, 16-bit length
constexpr int kFrameOverhead = 9; // header and the 16-bit checksum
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

// The supply channel whose reading a reply type carries; false for any other type.
bool ReadingChannel(quint8 type, TPowerChannel& channel) {
    switch (type) {
    case ReplyAmissiReading:
        channel = pcAmissi;
        return true;
    case ReplyIonizReading:
        channel = pcIoniz;
        return true;
    case ReplyAnodReading:
        channel = pcAnod;
        return true;
    case ReplyLinzaReading:
        channel = pcLinza;
        return true;
    case ReplyDiafrReading:
        channel = pcDiafr;
        return true;
    case ReplyVauReading:
        channel = pcVau;
        return true;
    case ReplyKonversReading:
        channel = pcKonvers;
        return true;
    case ReplyLambdaReading:
        channel = pcLambda;
        return true;
    case ReplyFilamentReading:
        channel = pcInakala;
        return true;
    default:
        return false;
    }
}

} // namespace

quint16 FrameChecksum(const unsigned char* bytes, int count) {
    quint32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return quint16(sum & 0xFFFF);
}

// 0.0868 ms per byte, computed in whole numbers so that no product lands just below an integer.
int ByteTimeMs(int n) {
    return n <= 0 ? 0 : int(qint64(n) * 868 / 10000);
}

int ExpectedReplySize(quint8 command) {
    switch (command) {
    case CmdInitBoard:
    case CmdLoadPoints:
    case CmdStartScan:
    case CmdStopScan:
    case 55: // codes of the scan controller that no caller sends
    case 56:
        return 6;
    case CmdReadSpectrum:
        return 300;
    default:
        return 0;
    }
}

TDeviceLink::TDeviceLink(TCodePackage& package, TPower& power)
    : package_(package), power_(power), port_(std::make_unique<QSerialPort>()) {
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

void TDeviceLink::ShiftRxBuffer(int n) {
    if (n <= 0)
        return;
    if (n >= rxCount_) {
        rxCount_ = 0;
        return;
    }
    rxCount_ -= n;
    std::memmove(rxBuffer_.data(), rxBuffer_.data() + n, size_t(rxCount_));
}

int TDeviceLink::BuildFrame(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                            bool withChecksum) {
    txFrame_.fill(0);
    unsigned char* frame = txFrame_.data();
    frame[0] = frame[1] = frame[2] = kSync;
    frame[3] = unit;
    frame[4] = command;
    WriteLE<quint16>(frame + 5, quint16(n));
    // A command carries at most 255 bytes; a longer one is not sent at all.
    if (n > unsigned(kMaxCommandPayload))
        return -1;
    if (payload != nullptr && n > 0)
        std::memcpy(frame + kHeaderSize, payload, n);
    int length = int(n) + kHeaderSize;
    if (withChecksum) {
        WriteLE<quint16>(frame + length, FrameChecksum(frame, length));
        length += 2;
    }
    return length;
}

// Retries go out as CmdRepeat with the same length and payload; their checksum covers the
// header only.
void TDeviceLink::MakeRetryFrame(unsigned n) {
    unsigned char* frame = txFrame_.data();
    frame[4] = CmdRepeat;
    WriteLE<quint16>(frame + kHeaderSize + n, FrameChecksum(frame, kHeaderSize));
}

void TDeviceLink::EndExchange(bool answered, TLinkFailure cause, const QDateTime& started) {
    health_.ExchangeEnded(answered, cause, started);
    emit ExchangeEnded(answered);
    emit HealthChanged();
}

bool TDeviceLink::SendCommand(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                              int timeoutMs, int attempts, bool withChecksum) {
    QMutexLocker lock(&LinkLock);
    // A polling request under way ends first, with all its attempts, as it would have on the
    // wire had this command waited for it; on a line already found silent, after the attempt
    // under way (see OnAttemptTimeout).
    CompletePending();
    const int length = BuildFrame(unit, command, payload, n, withChecksum);
    if (length < 0)
        return false;

    const QDateTime started = QDateTime::currentDateTime();
    ++counters_.Exchanges;
    ++sendDepth_;
    bool answered = false;
    TLinkFailure cause = TLinkFailure::Timeout;
    try {
        const int attemptMs =
            ByteTimeMs(length) + timeoutMs + ByteTimeMs(ExpectedReplySize(command));
        answered = ExchangeFrame(txFrame_.data(), length, attemptMs);
        if (!answered) {
            MakeRetryFrame(n);
            for (int attempt = 1; attempt < attempts && !answered; ++attempt) {
                ++counters_.Retries;
                answered = ExchangeFrame(txFrame_.data(), length, attemptMs);
            }
        }
    } catch (const LinkPortFailure& failure) {
        cause = failure.Cause;
    } catch (...) {
        cause = TLinkFailure::PortLost;
    }
    --sendDepth_;
    EndExchange(answered, cause, started);
    return answered;
}

bool TDeviceLink::ExchangeFrame(const unsigned char* frame, int length, int timeoutMs) {
    if (!port_->isOpen())
        OpenPort();
    rxCount_ = 0;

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
    if (ExchangeInProgress())
        return false;
    const int length = BuildFrame(unit, command, payload, n, withChecksum);
    if (length < 0) {
        if (done)
            done(false);
        return true;
    }
    pending_.Active = true;
    pending_.PayloadSize = n;
    pending_.Length = length;
    pending_.AttemptMs = ByteTimeMs(length) + timeoutMs + ByteTimeMs(ExpectedReplySize(command));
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
        rxCount_ = 0;
        port_->clearError();
        if (port_->write(reinterpret_cast<const char*>(txFrame_.data()), pending_.Length) !=
            pending_.Length) {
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
    if (pending_.Attempt >= pending_.Attempts || (completing_ && health_.FailuresInRow() > 0)) {
        FinishPending(false, TLinkFailure::Timeout);
        return;
    }
    if (pending_.Attempt == 1)
        MakeRetryFrame(pending_.PayloadSize);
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
    EndExchange(answered, cause, started);
    if (done)
        done(answered);
}

void TDeviceLink::CompletePending() {
    if (!pending_.Active || completing_)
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
        while (rxCount_ < kFrameBufferSize && port_->bytesAvailable() > 0) {
            const qint64 got = port_->read(reinterpret_cast<char*>(rxBuffer_.data()) + rxCount_,
                                           kFrameBufferSize - rxCount_);
            if (got <= 0)
                break;
            rxCount_ += int(got);
        }
    }

    const unsigned char* buf = rxBuffer_.data();
    while (rxCount_ >= kFrameOverhead) {
        // Resynchronise on exactly three sync bytes followed by a non-sync byte. Three sync
        // bytes at the very end may still be the start of a frame: they wait for more input.
        while (rxCount_ >= 3 && !(buf[0] == kSync && buf[1] == kSync && buf[2] == kSync &&
                                  (rxCount_ == 3 || buf[3] != kSync))) {
            ShiftRxBuffer(1);
            ++counters_.SkippedBytes;
        }
        if (rxCount_ < kFrameOverhead)
            return false;

        const int n = ReadLE<quint16>(buf + 5);
        // A length that can never fit the receive buffer is no reply: skip it like garbage
        // instead of waiting for the rest of the attempt.
        if (n + kFrameOverhead > kFrameBufferSize) {
            ShiftRxBuffer(1);
            ++counters_.SkippedBytes;
            continue;
        }
        if (rxCount_ < n + kFrameOverhead)
            return false;
        if (FrameChecksum(buf, kHeaderSize + n) != ReadLE<quint16>(buf + kHeaderSize + n)) {
            ShiftRxBuffer(1);
            ++counters_.BadChecksums;
            ++counters_.SkippedBytes;
            return false;
        }
        if (!HandleReply(buf[4], buf + kHeaderSize, n)) {
            ShiftRxBuffer(1);
            ++counters_.SkippedBytes;
            continue;
        }
        // One reply completes an exchange; whatever followed it is dropped.
        ++counters_.Frames;
        counters_.SkippedBytes += rxCount_ - (n + kFrameOverhead);
        ShiftRxBuffer(n + kFrameOverhead);
        rxCount_ = 0;
        return true;
    }
    return false;
}

void TDeviceLink::FollowNewPass() {
    QMutexLocker lock(&LinkLock);
    package_.ResetPosition();
    writePosition_ = quint16(package_.GetCurrentPosition());
}

bool TDeviceLink::HandleReply(quint8 type, const unsigned char* payload, int n) {
    if (type == ReplyCycleMark) {
        package_.StoreCycle();
        FollowNewPass();
        return true;
    }
    if (type == ReplySpectrumData) {
        for (int offset = 0; offset + 6 <= n; offset += 6) {
            const float value = std::bit_cast<float>(ReadLE<quint32>(payload + offset));
            const quint16 word = ReadLE<quint16>(payload + offset + 4);
            package_.StoreMeasurement(writePosition_, value, word);
            writePosition_ = quint16(package_.NextPosition());
            ++counters_.SpectrumValues;
        }
        return true;
    }
    TPowerChannel channel;
    if (ReadingChannel(type, channel)) {
        // The reading is the first word after the header; the supply model refuses codes out
        // of the channel's range, and the reply still counts.
        power_.StoreReadCode(channel, qint16(ReadLE<quint16>(payload)));
        return true;
    }
    if (type == ReplyStatusWord && n == 2)
        return true;
    return false;
}
