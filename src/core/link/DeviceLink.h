#pragma once

#include "core/link/LinkHealth.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QSerialPort;
class TCodePackage;
class TPower;

// Units of the board and the commands and replies of the frame protocol.
constexpr quint8 ScanUnitAddress = 65;
constexpr quint8 PowerUnitAddress = 6;

constexpr quint8 CmdInitBoard = 49;
constexpr quint8 CmdLoadPoints = 50;
constexpr quint8 CmdStartScan = 51;
constexpr quint8 CmdReadSpectrum = 52;
constexpr quint8 CmdStopScan = 53;
constexpr quint8 CmdRepeat = 57;

// Power supply commands: the read queries of the polling, the writes of a channel's set code
// (16-bit payload) and the switches.
constexpr quint8 CmdReadAmissi = 17;
constexpr quint8 CmdReadIoniz = 19;
constexpr quint8 CmdReadAnod = 21;
constexpr quint8 CmdReadLinza = 23;
constexpr quint8 CmdReadDiafr = 25;
constexpr quint8 CmdReadVau = 27;
constexpr quint8 CmdReadKonvers = 29;
constexpr quint8 CmdReadLambda = 33;
constexpr quint8 CmdReadInakala = 204; // answered in a reply of type ReplyFilamentReading
constexpr quint8 CmdWriteAmissi = 16;
constexpr quint8 CmdWriteIoniz = 18;
constexpr quint8 CmdWriteAnod = 20;
constexpr quint8 CmdWriteLinza = 22;
constexpr quint8 CmdWriteDiafr = 24;
constexpr quint8 CmdWriteVau = 26;
constexpr quint8 CmdWriteKonvers = 28;
constexpr quint8 CmdWriteLambda = 32;
constexpr quint8 CmdWriteStepInakala = 36;
constexpr quint8 CmdWriteTauINakala = 37;
constexpr quint8 CmdWriteInakala = 38;
constexpr quint8 CmdPowerOn = 34;
constexpr quint8 CmdPowerOff = 35;
constexpr quint8 CmdNakalOn = 39;
constexpr quint8 CmdNakalOff = 40;

constexpr quint8 ReplyCycleMark = 0;
constexpr quint8 ReplySpectrumData = 1;
// Supply readings: a read query is answered in the reply type of its own number.
constexpr quint8 ReplyAmissiReading = CmdReadAmissi;
constexpr quint8 ReplyIonizReading = CmdReadIoniz;
constexpr quint8 ReplyAnodReading = CmdReadAnod;
constexpr quint8 ReplyLinzaReading = CmdReadLinza;
constexpr quint8 ReplyDiafrReading = CmdReadDiafr;
constexpr quint8 ReplyVauReading = CmdReadVau;
constexpr quint8 ReplyKonversReading = CmdReadKonvers;
constexpr quint8 ReplyLambdaReading = CmdReadLambda;
constexpr quint8 ReplyFilamentReading = 140;
constexpr quint8 ReplyStatusWord = 204;

// Power commands: time-out 100 ms, one attempt. Scan commands: 1000 ms, five attempts.
constexpr int kPowerTimeoutMs = 100;
constexpr int kPowerAttempts = 1;
constexpr int kScanTimeoutMs = 1000;
constexpr int kScanAttempts = 5;

constexpr int kFrameBufferSize = 512;
constexpr int kMaxCommandPayload = 255;

// Sum of the bytes as unsigned 8-bit values, modulo 65536.
quint16 FrameChecksum(const unsigned char* bytes, int count);
// The time of n bytes of 10 bits at 115200 baud, in whole milliseconds: floor(n * 0.0868).
int ByteTimeMs(int n);
// The reply size the time-out allows for: 6 bytes for 49, 50, 51, 53, 55, 56; 300 for 52.
int ExpectedReplySize(quint8 command);

// The framed request/reply link to the board. Replies are stored as they arrive: spectrum values
// into the code package, supply readings into the power model. The serial port (115200 baud,
// 8N1, CTS flow control, DTR off) is opened on the first exchange and stays open; a port that
// failed is closed and opened again by the next exchange.
//
// An exchange is either waited for (SendCommand: the operator's commands) or begun
// (BeginCommand: the polling), in which case the event loop runs while the reply is awaited:
// input is read when the port reports it, and a single-shot timer ends each attempt. Both send
// the same frames with the same time-outs and attempts. Never two exchanges at once: while one
// is under way BeginCommand refuses, and SendCommand first waits for it to end (when the
// exchange before it went unanswered, only for the attempt under way: its retries are dropped).
//
// Everything that talks to the board runs on the main thread.
class TDeviceLink : public QObject {
    Q_OBJECT
public:
    TDeviceLink(TCodePackage& package, TPower& power);
    ~TDeviceLink() override;
    TDeviceLink(const TDeviceLink&) = delete;
    TDeviceLink& operator=(const TDeviceLink&) = delete;

    QRecursiveMutex LinkLock;

    // Sends one command and waits for a reply, retrying as CmdRepeat. True when a reply frame
    // was received and handled within one of the attempts; false when none came, the port could
    // not be used, or the payload is longer than 255 bytes.
    bool SendCommand(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                     int timeoutMs, int attempts, bool withChecksum);

    // Sends the same command without waiting: `done` is called with the result when the
    // exchange has ended (at once when the port cannot be opened). False, with nothing sent and
    // `done` not called, while another exchange is under way.
    using TExchangeDone = std::function<void(bool answered)>;
    bool BeginCommand(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                      int timeoutMs, int attempts, bool withChecksum, TExchangeDone done);
    // An exchange is under way (begun and not ended, or inside SendCommand).
    bool ExchangeInProgress() const { return pending_.Active || sendDepth_ > 0; }

    const TLinkCounters& Counters() const { return counters_; }
    const TLinkHealth& Health() const { return health_; }
    // The indicator's text: normal, no reply since hh:mm:ss, or the port unavailable.
    QString HealthText() const { return health_.Text(portName_); }

    // The port by system name ("COM1", "ttyUSB0") or full path (a pseudo-terminal, a symlink).
    // A port open under another name is closed and opened at once under the new one; if that
    // fails the port stays closed and the next exchange tries again.
    void SetPortName(const QString& name);
    QString PortName() const;
    bool PortOpen() const;

    // Takes the next complete reply frame from the port input; true when one was handled.
    bool ParseReply();
    // Removes n bytes from the front of the receive buffer.
    void ShiftRxBuffer(int n);

    const std::array<unsigned char, kFrameBufferSize>& TxFrame() const { return txFrame_; }
    const std::array<unsigned char, kFrameBufferSize>& RxBuffer() const { return rxBuffer_; }
    int RxCount() const { return rxCount_; }
    quint16 WritePosition() const { return writePosition_; }
    // The board begins a pass at the first scanned point: the next value belongs there. Done at
    // every pass mark, and when a scan starts, so that the first pass lands where it was measured
    // and not where an earlier scan left off.
    void FollowNewPass();

signals:
    // Every exchange, waited for or begun, ends with this signal.
    void ExchangeEnded(bool answered);
    // The indicator's condition or text may have changed.
    void HealthChanged();

private:
    // Tests and benchmarks fill the receive buffer directly to drive the parser without a port.
    friend class TDeviceLinkProbe;

    // Fills TxFrame; the frame's length, or -1 for a payload longer than 255 bytes.
    int BuildFrame(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                   bool withChecksum);
    // Turns the frame in TxFrame into its retry: CmdRepeat, checksum over the header only.
    void MakeRetryFrame(unsigned n);
    bool ExchangeFrame(const unsigned char* frame, int length, int timeoutMs);
    void EndExchange(bool answered, TLinkFailure cause, const QDateTime& started);

    // The exchange begun by BeginCommand.
    void StartAttempt();
    void OnReadyRead();
    void OnAttemptTimeout();
    void PollPending();
    void FinishPending(bool answered, TLinkFailure cause);
    // Drives a begun exchange to its end without the event loop (before a waited command).
    void CompletePending();

    void OpenPort();
    void ClosePort();
    void CheckPortError();
    void CloseAfterPortError();
    bool HandleReply(quint8 type, const unsigned char* payload, int n);

    TCodePackage& package_;
    TPower& power_;
    std::unique_ptr<QSerialPort> port_;
    QString portName_ = QStringLiteral("COM1");
    std::array<unsigned char, kFrameBufferSize> txFrame_{};
    std::array<unsigned char, kFrameBufferSize> rxBuffer_{};
    qint32 rxCount_ = 0;
    quint16 writePosition_ = 0;
    bool closePending_ = false;
    bool everOpened_ = false;
    int sendDepth_ = 0;

    struct TPending {
        bool Active = false;
        unsigned PayloadSize = 0;
        int Length = 0;
        int AttemptMs = 0;
        int Attempt = 0; // 1 for the first frame
        int Attempts = 1;
        QDateTime Started;
        QDeadlineTimer AttemptEnd;
        TExchangeDone Done;
    };
    TPending pending_;
    // Ends an attempt of a begun exchange.
    QTimer attemptTimer_;
    // Looks at the input again 10 ms later when a look could not finish it (a frame with a bad
    // checksum was skipped, or more input waits than the receive buffer took).
    QTimer pollTimer_;
    // Set while CompletePending waits on the port itself.
    bool completing_ = false;

    TLinkCounters counters_;
    TLinkHealth health_;
};
