#include "core/acquisition/ExchangePacer.h"

#include <exception>

namespace {

// Requests of all pacers under way on the main thread (at most one unless window events are
// processed inside a request).
int gRequestsInProgress = 0;

} // namespace

TExchangePacer::TExchangePacer(std::vector<TStep> cycle, QObject* parent)
    : QObject(parent), cycle_(std::move(cycle)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TExchangePacer::RunStep);
}

TExchangePacer::~TExchangePacer() {
    timer_.stop();
}

bool TExchangePacer::AnyRequestInProgress() {
    return gRequestsInProgress > 0;
}

void TExchangePacer::Start() {
    active_ = true;
    failed_ = false;
    nextStep_ = 0;
    if (cycle_.empty())
        return;
    if (inRequest_) {
        // The running request arms the first step when it has returned, so the pause still
        // counts from the end of that request.
        restartAfterRequest_ = true;
        timer_.stop();
        return;
    }
    ArmStep(0);
}

void TExchangePacer::Stop() {
    active_ = false;
    failed_ = false;
    restartAfterRequest_ = false;
    timer_.stop();
}

void TExchangePacer::ArmStep(int step) {
    nextStep_ = step;
    timer_.start(qMax(0, cycle_[size_t(step)].PauseMs));
}

void TExchangePacer::RunStep() {
    if (!active_ || failed_ || cycle_.empty())
        return;
    if (gRequestsInProgress > 0) {
        // Window events are being processed inside another exchange: never nest one.
        ArmStep(nextStep_);
        return;
    }

    const int step = nextStep_;
    QString failure;
    inRequest_ = true;
    ++gRequestsInProgress;
    try {
        if (cycle_[size_t(step)].Request)
            cycle_[size_t(step)].Request();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("exception");
    } catch (...) {
        failure = QStringLiteral("exception");
    }
    --gRequestsInProgress;
    inRequest_ = false;

    if (!failure.isEmpty()) {
        restartAfterRequest_ = false;
        if (active_) {
            failed_ = true;
            emit Failed(failure);
        }
        return;
    }

    const bool restart = restartAfterRequest_;
    restartAfterRequest_ = false;
    emit RequestFinished(step);
    // A handler of RequestFinished may have stopped or restarted the pacer.
    if (!active_ || failed_ || timer_.isActive())
        return;
    ArmStep(restart ? 0 : (step + 1) % int(cycle_.size()));
}
