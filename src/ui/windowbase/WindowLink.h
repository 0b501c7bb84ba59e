#pragma once

#include <QObject>
#include <QPointer>

// A window reached through one of its interfaces (a chart sink, the chart's axes) by a window
// that may outlive it: null once the window is destroyed. An implementation that is no QObject
// is held as given; its owner keeps it alive.
template <class Interface> class TWindowLink {
public:
    TWindowLink() = default;
    TWindowLink(Interface* target) // NOLINT: converts like the pointer it replaces
        : object_(dynamic_cast<QObject*>(target)), target_(target), guarded_(object_ != nullptr) {}

    Interface* get() const { return guarded_ && !object_ ? nullptr : target_; }
    operator Interface*() const { return get(); }
    Interface* operator->() const { return get(); }
    Interface& operator*() const { return *get(); }

private:
    QPointer<QObject> object_;
    Interface* target_ = nullptr;
    bool guarded_ = false;
};
