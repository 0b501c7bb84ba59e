#pragma once

class QRecursiveMutex;

// The logging chart's axes as the settings window sets them: the time span shown (Yaxis) and
// the percentage axis. The caller holds KarotChartLock().
class TKarotChartAxes {
public:
    virtual ~TKarotChartAxes() = default;
    virtual QRecursiveMutex& KarotChartLock() = 0;
    virtual int KarotSpanIndex() const = 0;
    virtual void SetKarotSpan(int index) = 0;
    virtual void ApplyKarotPercentAxis(int span, bool logarithmic, float minimum,
                                       float maximum) = 0;
    virtual void SetPercentLogarithmic(bool on) = 0;
};
