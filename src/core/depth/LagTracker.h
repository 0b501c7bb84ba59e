#pragma once

#include <deque>
#include <optional>

// What the rig says at one moment (WITS record 1), in metres; a value the feed did not carry is
// empty.
struct TRigSample {
    double Seconds = 0.0; // when it was received, on any clock that never goes back
    std::optional<double> CumulativeStrokes; // 0137
    std::optional<double> HoleDepth;         // 0110
    std::optional<double> BitDepth;          // 0108
    std::optional<int> Activity;             // 0107
    std::optional<double> RigLagStrokes;     // 0138
    std::optional<double> RigReturnsDepth;   // 0139
};

// Where the mud reaching the surface now was at the bottom: the lagged depth. A reading taken
// when the cumulative stroke count is S belongs to the hole depth recorded when the count was
// S − lag strokes; with the pumps off the count stops, and so does the lagged depth.
//
// The lag in strokes is the program's own (SetLagStrokes, from the well's geometry) unless the
// rig sends its own (0138); a returns depth the rig computes (0139) is taken as it stands. A
// value of the rig counts while it is at most kRigValueSeconds old; the program's own figures
// stay available beside it, so the difference can be shown.
//
// The tracker keeps the hole depth against the stroke count for as far back as the longest lag
// in use needs (and no more than kMaxPoints points): memory stays bounded over days of samples.
class TLagTracker {
public:
    static constexpr double kRigValueSeconds = 120.0;
    static constexpr std::size_t kMaxPoints = 200000;

    void SetLagStrokes(double strokes);
    double OwnLagStrokes() const { return ownLag_; }

    void Add(const TRigSample& sample);

    // The lagged depth by the best source at hand: the rig's returns depth, else the depth by
    // the rig's lag strokes, else by the program's own; empty while the record does not reach
    // back one lag (the first lag of a run) or no depth has come.
    std::optional<double> LaggedDepth() const;
    // By the program's own lag strokes only.
    std::optional<double> OwnLaggedDepth() const;
    // The rig's lag strokes and returns depth while they are fresh.
    std::optional<double> RigLagStrokes() const;
    std::optional<double> RigReturnsDepth() const;
    // The rig's lagged depth minus the program's own: by 0139 when the rig sends it, else by the
    // depth found with 0138; empty when either is unknown.
    std::optional<double> LaggedDepthDifference() const;

    // The count since the first sample, going on across a reset of the rig's counter.
    std::optional<double> Strokes() const;
    std::optional<double> HoleDepth() const { return holeDepth_; }
    std::optional<double> BitDepth() const { return bitDepth_; }
    std::optional<int> Activity() const { return activity_; }
    // Strokes per minute over the last minute or so; empty before two samples a few seconds apart.
    std::optional<double> StrokeRate() const;

    // The hole depth recorded when the count was `strokes` (linear between two records); empty
    // before the first one kept.
    std::optional<double> HoleDepthAtStrokes(double strokes) const;
    std::size_t PointCount() const { return points_.size(); }

private:
    struct TPoint {
        double Strokes;
        double HoleDepth;
    };
    struct TRatePoint {
        double Seconds;
        double Strokes;
    };
    bool Fresh(double seconds) const { return now_ - seconds <= kRigValueSeconds; }
    void DropOldPoints();

    double ownLag_ = 0.0;
    double now_ = 0.0;
    std::optional<double> lastRawStrokes_;
    double strokeOffset_ = 0.0; // added to the rig's count after a reset of it
    std::optional<double> strokes_;
    std::optional<double> holeDepth_;
    std::optional<double> bitDepth_;
    std::optional<int> activity_;
    std::optional<double> rigLag_;
    double rigLagSeconds_ = 0.0;
    std::optional<double> rigReturns_;
    double rigReturnsSeconds_ = 0.0;
    double longestLag_ = 0.0; // the longest lag asked for: how far back the record reaches
    std::deque<TPoint> points_;
    std::deque<TRatePoint> rate_;
};
