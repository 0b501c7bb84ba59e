#pragma once

#include "core/cycle/CycleStage.h"
#include "core/depth/LagTracker.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

class TRigFeed;

// The step of the logging cycle that places the cycle in the well: the hole depth, the bit
// depth, the activity and the rate of penetration as the rig's feed last reported them, and the
// lagged depth, where the mud that reaches the analyser now was at the bit. The rig's every frame
// goes into the lag tracker (the hole depth against the pumps' stroke count); each cycle takes
// the tracker's answer into its record. Without a feed, or while it is silent, the context stays
// empty and the cycle is logged by time alone.
class TDepthStage : public TCycleStage {
public:
    explicit TDepthStage(double lagStrokes = 0.0);
    ~TDepthStage() override;
    TDepthStage(const TDepthStage&) = delete;
    TDepthStage& operator=(const TDepthStage&) = delete;

    // The feed the depths come from (null: none). The stage follows it until it is gone.
    void SetFeed(TRigFeed* feed);
    // The program's own lag in strokes, from the well's geometry and pumps.
    void SetLagStrokes(double strokes) { tracker_.SetLagStrokes(strokes); }
    const TLagTracker& Tracker() const { return tracker_; }

    void Complete(TCodePackage& package, TCycleRecord& record) override;

private:
    void TakeReading();

    QPointer<TRigFeed> feed_;
    QMetaObject::Connection changed_;
    QElapsedTimer clock_;
    TLagTracker tracker_;
};
