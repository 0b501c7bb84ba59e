#pragma once

#include <QDateTime>
#include <QString>

// What the link has thrown away and retried since the program started, for the link indicator,
// the soak runs and the benchmarks.
struct TLinkCounters {
    qint64 Exchanges = 0;      // commands sent (each with all its attempts)
    qint64 Frames = 0;         // reply frames handled
    qint64 SpectrumValues = 0; // values stored from spectrum replies
    qint64 BadChecksums = 0;   // complete frames whose checksum was wrong
    qint64 RefusedFrames = 0;  // valid frames of no reply type, or of the wrong payload length
    qint64 SkippedBytes = 0;   // bytes dropped while looking for a frame, or after one
    qint64 Timeouts = 0;       // attempts that ended without a reply
    qint64 Retries = 0;        // CmdRepeat frames sent
    qint64 Reopenings = 0;     // the port opened again after it had been open
};

// Why the last exchange without reply ended so.
enum class TLinkFailure {
    None,
    Timeout,         // no valid reply within any attempt
    PortUnavailable, // the port could not be opened
    PortDenied,      // the port could not be opened: this user has no right to it
    PortLost,        // the port failed while in use (adapter pulled, line hung up)
};

// The state the operator sees: normal while replies come; after three exchanges in a row
// without a valid reply the link counts as lost; a port that cannot be opened or that failed
// is shown as unavailable at once. The next valid reply makes it normal again.
class TLinkHealth {
public:
    enum class TCondition { Normal, NoReply, PortMissing };

    static constexpr int kFailuresForNoReply = 3;

    // An exchange ended: answered, or not for the given reason. `started` is when it began.
    void ExchangeEnded(bool answered, TLinkFailure cause, const QDateTime& started);
    // The port failed between exchanges.
    void PortLost();

    TCondition Condition() const { return condition_; }
    TLinkFailure LastFailure() const { return lastFailure_; }
    int FailuresInRow() const { return failuresInRow_; }
    // Since when no valid reply has come (the start of the first unanswered exchange).
    QDateTime LostSince() const { return lostSince_; }

    // The indicator's text for the port of the given name.
    QString Text(const QString& portName) const;

private:
    TCondition condition_ = TCondition::Normal;
    TLinkFailure lastFailure_ = TLinkFailure::None;
    int failuresInRow_ = 0;
    QDateTime lostSince_;
};

// The cause in words, for the indicator's tool tip and the soak's log.
QString LinkFailureText(TLinkFailure cause);
