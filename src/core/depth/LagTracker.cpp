#include "core/depth/LagTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// Strokes kept beyond the longest lag, so that a lag made a little longer still finds its depth.
constexpr double kSpareStrokes = 2000.0;
// Two counts nearer than this are one point of the record.
constexpr double kStrokeResolution = 0.5;
// The stroke rate is measured over this much time.
constexpr double kRateSeconds = 60.0;

bool Usable(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

} // namespace

void TLagTracker::SetLagStrokes(double strokes) {
    ownLag_ = std::isfinite(strokes) && strokes > 0.0 ? strokes : 0.0;
    longestLag_ = std::max(longestLag_, ownLag_);
}

void TLagTracker::Add(const TRigSample& sample) {
    now_ = std::max(now_, sample.Seconds);
    if (sample.Activity)
        activity_ = sample.Activity;
    if (Usable(sample.BitDepth))
        bitDepth_ = sample.BitDepth;
    if (Usable(sample.HoleDepth))
        holeDepth_ = sample.HoleDepth;
    if (Usable(sample.RigLagStrokes) && *sample.RigLagStrokes > 0.0) {
        rigLag_ = sample.RigLagStrokes;
        rigLagSeconds_ = sample.Seconds;
        longestLag_ = std::max(longestLag_, *rigLag_);
    }
    if (Usable(sample.RigReturnsDepth)) {
        rigReturns_ = sample.RigReturnsDepth;
        rigReturnsSeconds_ = sample.Seconds;
    }
    if (Usable(sample.CumulativeStrokes)) {
        const double raw = *sample.CumulativeStrokes;
        // The rig's counter started again from zero (a restart of the recorder, or its wrap):
        // the count goes on from where it stood.
        if (lastRawStrokes_ && raw < *lastRawStrokes_)
            strokeOffset_ += *lastRawStrokes_;
        lastRawStrokes_ = raw;
        strokes_ = raw + strokeOffset_;
        rate_.push_back({sample.Seconds, *strokes_});
        while (rate_.size() > 2 && rate_.back().Seconds - rate_[1].Seconds >= kRateSeconds)
            rate_.pop_front();
    }
    if (!strokes_ || !holeDepth_)
        return;
    // The record: hole depth against the count. Pumps off leave the count where it is, and a
    // later depth at the same count replaces the earlier one.
    if (points_.empty() || *strokes_ - points_.back().Strokes >= kStrokeResolution)
        points_.push_back({*strokes_, *holeDepth_});
    else if (*strokes_ == points_.back().Strokes)
        points_.back().HoleDepth = *holeDepth_;
    else if (*holeDepth_ != points_.back().HoleDepth)
        points_.push_back({*strokes_, *holeDepth_});
    DropOldPoints();
}

void TLagTracker::DropOldPoints() {
    const double keepFrom = *strokes_ - longestLag_ - kSpareStrokes;
    // The point at or before keepFrom stays: the depth between it and the next is interpolated.
    while (points_.size() > 2 && points_[1].Strokes <= keepFrom)
        points_.pop_front();
    while (points_.size() > kMaxPoints)
        points_.pop_front();
}

std::optional<double> TLagTracker::Strokes() const {
    return strokes_;
}

std::optional<double> TLagTracker::HoleDepthAtStrokes(double strokes) const {
    if (points_.empty() || strokes < points_.front().Strokes)
        return std::nullopt;
    // The last point at or before `strokes`.
    const auto after =
        std::upper_bound(points_.begin(), points_.end(), strokes,
                         [](double s, const TPoint& point) { return s < point.Strokes; });
    const TPoint& before = *(after - 1);
    if (after == points_.end() || after->Strokes <= before.Strokes)
        return before.HoleDepth;
    const double share = (strokes - before.Strokes) / (after->Strokes - before.Strokes);
    return before.HoleDepth + share * (after->HoleDepth - before.HoleDepth);
}

std::optional<double> TLagTracker::OwnLaggedDepth() const {
    if (!strokes_ || ownLag_ <= 0.0)
        return std::nullopt;
    return HoleDepthAtStrokes(*strokes_ - ownLag_);
}

std::optional<double> TLagTracker::RigLagStrokes() const {
    return rigLag_ && Fresh(rigLagSeconds_) ? rigLag_ : std::nullopt;
}

std::optional<double> TLagTracker::RigReturnsDepth() const {
    return rigReturns_ && Fresh(rigReturnsSeconds_) ? rigReturns_ : std::nullopt;
}

std::optional<double> TLagTracker::LaggedDepth() const {
    if (const auto returns = RigReturnsDepth())
        return returns;
    if (const auto lag = RigLagStrokes(); lag && strokes_)
        return HoleDepthAtStrokes(*strokes_ - *lag);
    return OwnLaggedDepth();
}

std::optional<double> TLagTracker::LaggedDepthDifference() const {
    const auto own = OwnLaggedDepth();
    if (!own)
        return std::nullopt;
    std::optional<double> rig = RigReturnsDepth();
    if (!rig && RigLagStrokes() && strokes_)
        rig = HoleDepthAtStrokes(*strokes_ - *RigLagStrokes());
    if (!rig)
        return std::nullopt;
    return *rig - *own;
}

std::optional<double> TLagTracker::StrokeRate() const {
    if (rate_.size() < 2)
        return std::nullopt;
    const double seconds = rate_.back().Seconds - rate_.front().Seconds;
    if (seconds < 5.0)
        return std::nullopt;
    return (rate_.back().Strokes - rate_.front().Strokes) * 60.0 / seconds;
}
