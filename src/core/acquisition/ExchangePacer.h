#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class TDeviceLink;

// Paces a repeated cycle of exchanges with the board on the main thread without ever holding
// it: before each step of the cycle it waits the step's pause, counted from the end of the
// previous request, then begins the step's request and lets the event loop run until the
// request reports its end. The spectrum polling uses one step (a 50 ms pause, then the spectrum
// request); the power polling nine read queries with a pause of 250 ms before each.
//
// Never two exchanges at once: when the pause has passed while the link is busy (another
// pacer's request, or a command of the operator), the step waits for the link to be free and
// begins then.
//
// Stop() issues no further request; a request under way runs to its end (its retries
// included), and RequestFinished still comes for it. Start() during a request begins the cycle
// again after that request.
class TExchangePacer : public QObject {
    Q_OBJECT
public:
    // Called once when the request has ended, whatever its result; may be called before the
    // request function has returned.
    using TDone = std::function<void()>;
    struct TStep {
        int PauseMs = 0;
        // Begins one exchange and arranges for `done` to be called when it ends. An exception
        // ends the cycle.
        std::function<void(TDone done)> Request;
    };

    TExchangePacer(TDeviceLink& link, std::vector<TStep> cycle, QObject* parent = nullptr);
    ~TExchangePacer() override;

    // Begins the cycle at its first step, after that step's pause. Restarts a running cycle.
    void Start();
    // No further request is issued; a request under way finishes.
    void Stop();

    // Started and not stopped. Stays true after a request failed, until Stop().
    bool Active() const { return active_; }
    // Requests are still being issued: active and not ended by a failed request.
    bool Running() const { return active_ && !failed_; }
    // A request of this pacer is under way.
    bool RequestInProgress() const { return inRequest_; }

    int StepCount() const { return int(cycle_.size()); }

signals:
    // After every request that ended (the step's index in the cycle).
    void RequestFinished(int step);
    // A request threw: the cycle has ended. The pacer stays Active() until Stop().
    void Failed(const QString& reason);

private:
    void RunStep();
    void ArmStep(int step);
    void RequestDone(quint64 request, int step);

    TDeviceLink& link_;
    std::vector<TStep> cycle_;
    QTimer timer_;
    int nextStep_ = 0;
    quint64 requests_ = 0;
    bool active_ = false;
    bool failed_ = false;
    bool inRequest_ = false;
    bool waitingForLink_ = false;
    bool restartAfterRequest_ = false;
};
