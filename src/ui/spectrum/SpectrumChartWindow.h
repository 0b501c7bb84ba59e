#pragma once

#include "core/spectrum/SpectrumAxes.h"
#include "core/spectrum/SpectrumSeriesSink.h"
#include "ui/windowbase/MidiChildForm.h"

#include <QRect>
#include <QString>

class QCPLayer;
class QCPRange;
class QCustomPlot;
class QLabel;
class QStatusBar;
class QTimer;
class TChartZoom;
class MainStatusPanels;
class TCodePackage;
struct TInstrument;

// The spectrum chart "График спектра": intensity over mass, one line per calibration or logging
// range, and a marker at the point the board is measuring. The calibration and logging windows
// fill its series by index (TSpectrumSeriesSink); the settings window sets its axes and a report
// reads them (TSpectrumAxes); spectrum polling switches the marker timer.
// The series are those of core/spectrum/SpectrumSeries.h (kMainSpectrSeries ...).
class TChartMidiChildForm : public TMidiChildForm,
                            public TSpectrumSeriesSink,
                            public TSpectrumAxes {
    Q_OBJECT

public:
    // The settings window's page that follows this window's activation ("График спектра").
    static constexpr int kSettingsPage = 5;

    TChartMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                        QWidget* parent = nullptr);
    // The window draws only from the code package; this form serves where no whole instrument
    // is at hand.
    TChartMidiChildForm(TCodePackage& package, MainStatusPanels& status, QWidget* parent = nullptr);
    ~TChartMidiChildForm() override;

    TCodePackage& Package() { return package_; }
    QCustomPlot* Chart() const { return chart_; }
    QTimer* SpectrUpdateTimer() const { return spectrUpdateTimer_; }

    // Drawing into the chart. Callers that draw several series in a row hold the chart lock
    // around the whole drawing; each operation takes it too (it is recursive).
    void LockChart() override;
    void UnlockChart() override;
    // Removes all points of series n (0 ... kSpectrumSeriesCount - 1; others are ignored).
    void ClearSeries(int n) override;
    // Appends the scanned points of codes first ... last to series n, drawn in the colour given
    // with red in the low byte. Does not clear the series first.
    void ShowPointsInSeries(int n, int first, int last, quint32 colour) override;
    // Range searches over the scan flags (without the package lock).
    unsigned FirstScannedInRange(unsigned start, unsigned end) const;
    unsigned LastScannedInRange(unsigned top, unsigned bottom) const;

    // Settings that the drawing reads: smoothing of the drawn spectrum (off at start).
    void SetSmoothing(bool on) override;
    bool Smoothing() const { return smoothing_; }

    // The intensity (left) axis: fixed bounds 0 ... 1000000 at start, linear.
    void SetIntensityAutoScale(bool on) override;
    bool IntensityAutoScale() const { return intensityAuto_; }
    void SetIntensityLogarithmic(bool on) override;
    bool IntensityLogarithmic() const;
    // Both bounds at once (the caller has checked minimum <= maximum); equal bounds are not
    // drawable and leave the axis as it is.
    void SetIntensityBounds(double minimum, double maximum) override;
    double IntensityMaximum() const override;
    double IntensityMinimum() const override;

    // The mass (bottom) axis: fixed bounds 1 ... 200 at start.
    void SetMassAutoScale(bool on) override;
    bool MassAutoScale() const { return massAuto_; }
    void SetMassBounds(double minimum, double maximum) override;
    double MassMaximum() const;
    double MassMinimum() const;
    TSpectrumAxisState AxisState() const override;

    // Zoom: a rectangle dragged to the lower right zooms into it, one dragged to the left or
    // upwards restores the bounds from before the zoom.
    void ZoomToRect(const QRect& pixels);
    void UndoZoom();
    bool IsZoomed() const;

    // Texts of the window's status panels: 0 intensity readout, 1 mass readout.
    QString StatusPanelText(int panel) const;

    // The marker timer stops.
    void StopPeriodicWork() override { SetSpectrUpdateEnabled(false); }

public slots:
    // Spectrum polling switches the marker timer on when it starts and off when it stops.
    void SetSpectrUpdateEnabled(bool enabled);
    // One tick of the marker timer: the marker, the progress bar and the scan text.
    void SpectrUpdateTimerTimer();
    // The mouse readout for a point of the chart, in the chart's pixels.
    void ChartMouseMove(const QPoint& pixel);

signals:
    // The operator closed the window: spectrum polling is to stop (the board goes on scanning
    // and the window stays, minimised).
    void StopPollingRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildChart();
    void RequestReplot();
    void ReplotMarker();
    void AutoScaleAxes();

    TCodePackage& package_;
    MainStatusPanels& status_;
    QCustomPlot* chart_ = nullptr;
    QCPLayer* markerLayer_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panels_[2] = {nullptr, nullptr};
    QTimer* spectrUpdateTimer_ = nullptr;
    TChartZoom* zoom_ = nullptr;

    bool smoothing_ = false;
    bool intensityAuto_ = false;
    bool massAuto_ = false;
    bool replotQueued_ = false;
};
