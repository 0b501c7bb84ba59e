#pragma once

#include "core/link/CommandFrame.h"
#include "core/link/ExchangeTiming.h"
#include "core/link/FrameReader.h"
#include "core/link/LinkCommand.h"
#include "core/link/LinkHealth.h"
#include "core/link/ReplyStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QSerialPort;
class TCodePackage;
class TSupplyReadingSink;

// The framed request/reply link to the board. The command frame is built by TCommandFrame, the
// input is cut into replies by TFrameReader and each reply is stored by TReplyStore: spectrum
// values into the code package, supply readings into their sink (the power model). The serial port
// (115200 baud, 8N1, CTS flow control, DTR off) is opened on the first exchange and stays open; a
// port that failed is closed and opened again by the next exchange.
//
// An exchange is begun (BeginCommand: the polling), queued (QueueCommand: the operator's
// commands) or waited for (SendCommand: tools and tests). Begun and queued exchanges run while
// the event loop runs: input is read when the port reports it, and a single-shot timer ends each
// attempt. All send the same frames with the same time-outs and attempts. Never two exchanges at
// once: while one is under way, or a command waits in the queue, BeginCommand refuses; a queued
// command goes out when the exchange under way has ended (when the exchange before that one went
// unanswered, after the attempt under way: a polling request's retries are dropped), and its
// frames follow one another with nothing between them. SendCommand first lets everything under
// way and queued end.
//
// Everything that talks to the board runs on the main thread.
class TDeviceLink : public QObject {
    Q_OBJECT
public:
    TDeviceLink(TCodePackage& package, TSupplyReadingSink& readings);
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
    // Queues an operator's command; it goes out as soon as the link is free and its Done comes
    // when it has ended. False, with nothing queued and Done not called, when a command of the
    // same name is pending or the commands have been cancelled.
    bool QueueCommand(TLinkCommand command);
    // A command of this name is queued or going out.
    bool CommandPending(const QString& name) const;
    // The program is ending: every pending command ends as cancelled (their Done at once), the
    // frame under way is given up, and nothing is sent any more: no further command, retry or
    // polling request.
    void CancelCommands();
    bool CommandsCancelled() const { return cancelled_; }

    // An exchange is under way (begun and not ended, a command going out or queued, or inside
    // SendCommand).
    bool ExchangeInProgress() const {
        return pending_.Active || sendDepth_ > 0 || command_.has_value() || !queue_.empty();
    }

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

    const TCommandFrame::TBytes& TxFrame() const { return txFrame_.Bytes(); }
    quint16 WritePosition() const { return store_.WritePosition(); }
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
    bool ExchangeFrame(const unsigned char* frame, int length, int timeoutMs);
    void EndExchange(bool answered, TLinkFailure cause, const QDateTime& started);

    // The exchange begun by BeginCommand.
    void StartAttempt();
    void OnReadyRead();
    void OnAttemptTimeout();
    void PollPending();
    void FinishPending(bool answered, TLinkFailure cause);
    // Drives the exchange under way and the queued commands to their end without the event loop
    // (before a waited command).
    void CompletePending();

    // The queued commands (CommandQueue.cpp).
    void StartNextCommand();
    void AdvanceCommand(std::optional<bool> lastAnswered);
    void FinishCommand(TCommandOutcome outcome, TLinkFailure cause);

    void OpenPort();
    void ClosePort();
    void CheckPortError();
    void CloseAfterPortError();
    // Takes the port's input and the next complete reply frame from it; true when one was
    // handled. Bytes behind a handled reply are dropped: one reply completes an exchange.
    bool ParseReply();

    TReplyStore store_;
    std::unique_ptr<QSerialPort> port_;
    QString portName_ = QStringLiteral("COM1");
    TCommandFrame txFrame_;
    TFrameReader reader_; // the receive buffer
    bool closePending_ = false;
    bool everOpened_ = false;
    int sendDepth_ = 0;

    struct TPending {
        bool Active = false;
        int AttemptMs = 0;
        int Attempt = 0; // 1 for the first frame
        int Attempts = 1;
        QDateTime Started;
        QDeadlineTimer AttemptEnd;
        TExchangeDone Done;
        // A frame of an operator's command: its retries are never dropped.
        bool OfCommand = false;
    };
    TPending pending_;
    // Ends an attempt of a begun exchange.
    QTimer attemptTimer_;
    // Looks at the input again 10 ms later when a look could not finish it (a frame with a bad
    // checksum was skipped, or more input waits than the receive buffer took).
    QTimer pollTimer_;
    // Set while CompletePending waits on the port itself.
    bool completing_ = false;
    // Why the last exchange ended unanswered.
    TLinkFailure lastCause_ = TLinkFailure::None;

    // The command going out and those waiting behind it.
    std::optional<TLinkCommand> command_;
    std::deque<TLinkCommand> queue_;
    bool cancelled_ = false;

    TLinkCounters counters_;
    TLinkHealth health_;
};
