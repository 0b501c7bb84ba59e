#pragma once

#include "core/wits/RigFeed.h"
#include "core/wits/WitsInputSettings.h"

#include <QObject>

class TWitsSerialInput;
class TWitsTcpInput;

// The rig's feed from its drilling recorder, over TCP, a serial line or both, as the settings
// say: the connections feed one TRigFeed, whose Reading() is the rig's state for a logging
// cycle. Nothing here ever stops or waits: a broken or hostile feed is read as far as it makes
// sense, and a silent one leaves the depth unknown.
class TRigInput : public QObject {
    Q_OBJECT
public:
    explicit TRigInput(QObject* parent = nullptr);
    ~TRigInput() override;

    // Opens, reopens or closes the connections and applies the units, items and null value.
    void Apply(const TWitsInputSettings& settings);
    const TWitsInputSettings& Settings() const { return settings_; }
    void Stop();

    TRigFeed& Feed() { return *feed_; }
    const TRigFeed& Feed() const { return *feed_; }
    TRigReading Reading() const { return feed_->Reading(); }
    TWitsTcpInput& Tcp() { return *tcp_; }

    // "Буровая: 1503,2 м, 12:34:56" with the connection's trouble, if any; empty when the input
    // is off.
    QString StatusText() const;

signals:
    // The reading or a connection's state changed.
    void StatusChanged();

private:
    TWitsInputSettings settings_;
    TRigFeed* feed_;
    TWitsTcpInput* tcp_;
    TWitsSerialInput* serial_;
    bool applied_ = false;
};
