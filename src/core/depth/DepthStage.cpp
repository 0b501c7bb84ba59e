/*
 * Places each logging cycle in the well from a rig feed. SetFeed ties the feed's Changed signal to
 * TakeReading, which stamps every reading with seconds since construction and adds it to the lag
 * tracker. Complete copies the feed's current reading and the tracker's lagged depth into the
 * cycle's context. The connection is dropped before a new feed is taken and on destruction.
 */
#include "core/depth/DepthStage.h"

#include "core/wits/RigFeed.h"

TDepthStage::TDepthStage(double lagStrokes) {
    tracker_.SetLagStrokes(lagStrokes);
    clock_.start();
}

TDepthStage::~TDepthStage() {
    QObject::disconnect(changed_);
}

void TDepthStage::SetFeed(TRigFeed* feed) {
    // Dropping the old connection first keeps a single one: a second SetFeed would otherwise run
    // TakeReading twice per frame.
    QObject::disconnect(changed_);
    feed_ = feed;
    if (feed)
        changed_ = QObject::connect(feed, &TRigFeed::Changed, feed, [this] { TakeReading(); });
}

void TDepthStage::TakeReading() {
    // feed_ is a QPointer, so it reads null once the feed object is destroyed.
    if (!feed_)
        return;
    const TRigReading reading = feed_->Reading();
    TRigSample sample;
    // Milliseconds since the constructor started the clock, as seconds: 1500 ms gives 1.5.
    sample.Seconds = double(clock_.elapsed()) / 1000.0;
    sample.CumulativeStrokes = reading.CumStrokes;
    sample.HoleDepth = reading.HoleDepth;
    sample.BitDepth = reading.BitDepth;
    sample.Activity = reading.Activity;
    sample.RigLagStrokes = reading.LagStrokes;
    sample.RigReturnsDepth = reading.ReturnsDepth;
    tracker_.Add(sample);
}

void TDepthStage::Complete(TCodePackage&, TCycleRecord& record) {
    if (!feed_)
        return;
    // A silent feed reads empty: the cycle's place in the well is unknown, not the last one.
    const TRigReading reading = feed_->Reading();
    // A feed that is not alive leaves every field of the context empty.
    if (!reading.Alive)
        return;
    TCycleContext& context = record.Context;
    context.holeDepth = reading.HoleDepth;
    context.bitDepth = reading.BitDepth;
    context.rop = reading.Rop;
    context.activity = reading.Activity;
    context.laggedDepth = tracker_.LaggedDepth();
}
