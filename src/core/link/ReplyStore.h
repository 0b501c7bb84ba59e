#pragma once

#include "core/link/FrameReader.h"

class TCodePackage;
class TSupplyReadingSink;

// Acts on a whole reply frame: spectrum values go into the code package at the scan position,
// a cycle mark files the pass and starts the next, supply readings go to
// their sink (the power model).
class TReplyStore {
public:
    TReplyStore(TCodePackage& package, TSupplyReadingSink& readings)
        : package_(package), readings_(readings) {}

    // Stores what the frame carries; the number of spectrum values stored.
    int Store(const TFrameRead& frame);

    // The board begins a pass at the first scanned point: the next value belongs there.
    void FollowNewPass();
    // The scan position at which the next spectrum value is stored.
    quint16 WritePosition() const { return writePosition_; }

private:
    TCodePackage& package_;
    TSupplyReadingSink& readings_;
    quint16 writePosition_ = 0;
};
