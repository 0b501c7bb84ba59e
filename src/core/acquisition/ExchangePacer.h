#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

// Paces a repeated cycle of exchanges with the board on the main thread: before each step of the
// cycle it waits the step's pause, counted from the end of the previous request, then runs the
// step's request (which calls the blocking SendCommand) and, when it has returned, arms the pause
// of the next step. The spectrum polling uses one step (a 50 ms pause, then the spectrum
// request); the power polling nine read queries with a pause of 250 ms before each.
//
// Requests never overlap: a request runs only from the pacer's own timer, never from inside
// another paced request. Should window events be processed while a request runs and the timer
// of another pacer fire then, that pacer waits one more pause instead of nesting its exchange.
//
// Stop() from the main loop simply stops the timer (no request can be under way then, since
// every request runs to its end on the main thread). Stop() from inside a running request
// (from an event processed during it, or from a handler of RequestFinished) marks the pacer
// stopped: the running request finishes and no further one is issued.
class TExchangePacer : public QObject {
    Q_OBJECT
public:
    struct TStep {
        int PauseMs = 0;
        // Runs one exchange; its result is not looked at. An exception ends the cycle.
        std::function<void()> Request;
    };

    explicit TExchangePacer(std::vector<TStep> cycle, QObject* parent = nullptr);
    ~TExchangePacer() override;

    // Begins the cycle at its first step, after that step's pause. Restarts a running cycle.
    void Start();
    // No further request is issued; a request under way (further up the stack) finishes.
    void Stop();

    // Started and not stopped. Stays true after a request failed, until Stop().
    bool Active() const { return active_; }
    // Requests are still being issued: active and not ended by a failed request.
    bool Running() const { return active_ && !failed_; }
    // A request of this pacer is under way (the caller is inside it).
    bool RequestInProgress() const { return inRequest_; }
    // A request of any pacer is under way.
    static bool AnyRequestInProgress();

    int StepCount() const { return int(cycle_.size()); }

signals:
    // After every request that returned (the step's index in the cycle).
    void RequestFinished(int step);
    // A request threw: the cycle has ended. The pacer stays Active() until Stop().
    void Failed(const QString& reason);

private:
    void RunStep();
    void ArmStep(int step);

    std::vector<TStep> cycle_;
    QTimer timer_;
    int nextStep_ = 0;
    bool active_ = false;
    bool failed_ = false;
    bool inRequest_ = false;
    bool restartAfterRequest_ = false;
};
