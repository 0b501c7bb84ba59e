#pragma once

// The axes of the spectrum chart as one value: what a report draws its spectrum with.
struct TSpectrumAxisState {
    bool IntensityAutoScale = false;
    double IntensityMinimum = 0.0;
    double IntensityMaximum = 0.0;
    bool MassAutoScale = false;
    double MassMinimum = 0.0;
    double MassMaximum = 0.0;
};

// The spectrum chart's axes and smoothing as the settings window sets them; AxisState() is the
// value the report reads. The caller holds the chart lock.
class TSpectrumAxes {
public:
    virtual ~TSpectrumAxes() = default;
    virtual TSpectrumAxisState AxisState() const = 0;

    virtual void SetSmoothing(bool on) = 0;
    virtual void SetIntensityAutoScale(bool on) = 0;
    virtual void SetIntensityLogarithmic(bool on) = 0;
    // Both bounds at once (the caller has checked minimum <= maximum).
    virtual void SetIntensityBounds(double minimum, double maximum) = 0;
    virtual double IntensityMinimum() const = 0;
    virtual double IntensityMaximum() const = 0;
    virtual void SetMassAutoScale(bool on) = 0;
    virtual void SetMassBounds(double minimum, double maximum) = 0;
};
