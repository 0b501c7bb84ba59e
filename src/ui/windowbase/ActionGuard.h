#pragma once

#include <QAction>
#include <QPointer>

// Disables an action while its handler runs and enables it again on every way out, a failure or
// an exception included. A handler that leaves its action in another state says so with
// LeaveEnabled.
class TActionGuard {
public:
    explicit TActionGuard(QAction* action) : action_(action) { action_->setEnabled(false); }
    ~TActionGuard() {
        if (action_)
            action_->setEnabled(enabledAfter_);
    }
    TActionGuard(const TActionGuard&) = delete;
    TActionGuard& operator=(const TActionGuard&) = delete;

    void LeaveEnabled(bool enabled) { enabledAfter_ = enabled; }

private:
    QPointer<QAction> action_;
    bool enabledAfter_ = true;
};
