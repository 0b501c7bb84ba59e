#pragma once

#include "core/acquisition/ExchangePacer.h"
#include "core/link/DeviceLink.h"
#include "core/link/ReplyTypes.h"

#include <QObject>
#include <QString>

#include <array>

// Pause before each read query of the power polling.
constexpr int kPowerPollPauseMs = 250;
// The read queries of one cycle, in order: one for every reading reply the board sends. The
// filament step and period have no reading and are never queried.
constexpr auto kPowerPollCommands = ReadingQueries();

// Keeps the readings of the power model fresh: a fixed cycle of nine read queries, each sent
// 250 ms after the previous one has ended, on the main thread through the same pacer as the
// spectrum polling, so no two exchanges with the board ever overlap; the replies are awaited
// from the event loop. The reply parser of the
// link stores each reading into the power model. A query without reply is neither retried nor
// reported; the next cycle asks again. An exception ends the polling with a message.
class TPowerPolling : public QObject {
    Q_OBJECT
public:
    explicit TPowerPolling(TDeviceLink& link, QObject* parent = nullptr);
    ~TPowerPolling() override;

    // Begins the cycle at its first query, after the first pause.
    void Start();
    // No query is started after this; a query waiting for its reply finishes first.
    void Stop();
    bool Active() const { return pacer_.Active(); }
    // Queries are still being issued (not stopped, not ended by an exception).
    bool Running() const { return pacer_.Running(); }

    // The pacer of the queries, for observers of its RequestFinished.
    TExchangePacer& Pacer() { return pacer_; }

private:
    void ReportFailure(const QString& reason);

    TExchangePacer pacer_;
};
