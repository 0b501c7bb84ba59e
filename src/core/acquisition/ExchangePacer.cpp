#include "core/acquisition/ExchangePacer.h"

#include "core/link/DeviceLink.h"

#include <QPointer>

#include <exception>

TExchangePacer::TExchangePacer(TDeviceLink& link, std::vector<TStep> cycle, QObject* parent)
    : QObject(parent), link_(link), cycle_(std::move(cycle)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TExchangePacer::RunStep);
    // Queued: a step that waits for the link begins from the event loop, never from inside the
    // end of another exchange (which may be a command of the operator about to be sent).
    connect(
        &link_, &TDeviceLink::ExchangeEnded, this,
        [this] {
            if (waitingForLink_)
                RunStep();
        },
        Qt::QueuedConnection);
}

TExchangePacer::~TExchangePacer() {
    timer_.stop();
}

void TExchangePacer::Start() {
    active_ = true;
    failed_ = false;
    nextStep_ = 0;
    waitingForLink_ = false;
    if (cycle_.empty())
        return;
    if (inRequest_) {
        // The running request arms the first step when it has ended, so the pause still counts
        // from the end of that request.
        restartAfterRequest_ = true;
        timer_.stop();
        return;
    }
    ArmStep(0);
}

void TExchangePacer::Stop() {
    active_ = false;
    failed_ = false;
    waitingForLink_ = false;
    restartAfterRequest_ = false;
    timer_.stop();
}

void TExchangePacer::ArmStep(int step) {
    nextStep_ = step;
    timer_.start(qMax(0, cycle_[size_t(step)].PauseMs));
}

void TExchangePacer::RunStep() {
    waitingForLink_ = false;
    if (!active_ || failed_ || inRequest_ || cycle_.empty())
        return;
    if (link_.ExchangeInProgress()) {
        waitingForLink_ = true;
        return;
    }

    const int step = nextStep_;
    const quint64 request = ++requests_;
    QString failure;
    inRequest_ = true;
    QPointer<TExchangePacer> self(this);
    try {
        if (cycle_[size_t(step)].Request)
            cycle_[size_t(step)].Request([self, request, step] {
                if (self)
                    self->RequestDone(request, step);
            });
        else
            RequestDone(request, step);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("exception");
    } catch (...) {
        failure = QStringLiteral("exception");
    }
    if (failure.isEmpty() || !self)
        return;
    if (request == requests_)
        inRequest_ = false;
    restartAfterRequest_ = false;
    ++requests_; // a late end of the failed request is ignored
    if (active_) {
        failed_ = true;
        timer_.stop();
        emit Failed(failure);
    }
}

void TExchangePacer::RequestDone(quint64 request, int step) {
    if (request != requests_ || !inRequest_)
        return;
    inRequest_ = false;
    const bool restart = restartAfterRequest_;
    restartAfterRequest_ = false;
    emit RequestFinished(step);
    // A handler of RequestFinished may have stopped or restarted the pacer.
    if (!active_ || failed_ || timer_.isActive() || inRequest_)
        return;
    ArmStep(restart ? 0 : (step + 1) % int(cycle_.size()));
}
