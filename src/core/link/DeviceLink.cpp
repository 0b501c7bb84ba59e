#include "core/link/DeviceLink.h"

#include "core/link/CodePackage.h"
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
struct LinkPortFailure {};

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
    // With an event loop running, a peer that hangs up between exchanges makes the port report
    // read errors over and over; close it then, and the next exchange opens it again.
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
        port_->clearError();
        throw LinkPortFailure{};
    }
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
    if (port_->isOpen() && IsPortFailure(port_->error()))
        ClosePort();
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

bool TDeviceLink::SendCommand(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                              int timeoutMs, int attempts, bool withChecksum) {
    QMutexLocker lock(&LinkLock);
    txFrame_.fill(0);
    unsigned char* frame = txFrame_.data();
    frame[0] = frame[1] = frame[2] = kSync;
    frame[3] = unit;
    frame[4] = command;
    WriteLE<quint16>(frame + 5, quint16(n));
    // A command carries at most 255 bytes; a longer one is not sent at all.
    if (n > unsigned(kMaxCommandPayload))
        return false;

    try {
        if (payload != nullptr && n > 0)
            std::memcpy(frame + kHeaderSize, payload, n);
        int length = int(n) + kHeaderSize;
        if (withChecksum) {
            WriteLE<quint16>(frame + length, FrameChecksum(frame, length));
            length += 2;
        }
        const int attemptMs =
            ByteTimeMs(length) + timeoutMs + ByteTimeMs(ExpectedReplySize(command));

        if (ExchangeFrame(frame, length, attemptMs))
            return true;

        // Retries go out as CmdRepeat with the same length and payload; their checksum covers
        // the header only.
        frame[4] = CmdRepeat;
        WriteLE<quint16>(frame + kHeaderSize + n, FrameChecksum(frame, kHeaderSize));
        for (int attempt = 1; attempt < attempts; ++attempt) {
            if (ExchangeFrame(frame, length, attemptMs))
                return true;
        }
        return false;
    } catch (...) {
        return false;
    }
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
    return false;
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
                                  (rxCount_ == 3 || buf[3] != kSync)))
            ShiftRxBuffer(1);
        if (rxCount_ < kFrameOverhead)
            return false;

        const int n = ReadLE<quint16>(buf + 5);
        // A length that can never fit the receive buffer is no reply: skip it like garbage
        // instead of waiting for the rest of the attempt.
        if (n + kFrameOverhead > kFrameBufferSize) {
            ShiftRxBuffer(1);
            continue;
        }
        if (rxCount_ < n + kFrameOverhead)
            return false;
        if (FrameChecksum(buf, kHeaderSize + n) != ReadLE<quint16>(buf + kHeaderSize + n)) {
            ShiftRxBuffer(1);
            return false;
        }
        if (!HandleReply(buf[4], buf + kHeaderSize, n)) {
            ShiftRxBuffer(1);
            continue;
        }
        // One reply completes an exchange; whatever followed it is dropped.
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
