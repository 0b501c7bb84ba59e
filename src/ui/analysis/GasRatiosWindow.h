#pragma once

#include "core/analysis/CompositionOutput.h"
#include "core/analysis/RatioCurves.h"
#include "ui/windowbase/MidiChildForm.h"

#include <functional>

class QCPAxisRect;
class QCPGraph;
class QCustomPlot;
class QLabel;

inline const QString kGasRatiosCaption = QStringLiteral("Отношения газов");

// "Отношения газов": Wh, Bh and Ch of every cycle drawn down a time axis like the logging chart
// (time growing downwards, the same visible span), on a logarithmic axis with the band boundaries
// as dashed lines; the current bands in words; and the Pixler panel: C1/C2 ... C1/C5 of the last
// cycle on a logarithmic axis over C1/C2's productive zones. A ratio without a value leaves a gap.
class TGasRatiosForm : public TMidiChildForm, public TCompositionOutput {
    Q_OBJECT
public:
    // At most this many cycles per curve; older ones leave the chart (about eight hours).
    static constexpr int kMaxPoints = 20000;

    // spanIndex: the logging chart's span setting (an index of KarotSpanItems), read at every
    // cycle; without it the time axis follows all points.
    explicit TGasRatiosForm(std::function<int()> spanIndex = {}, QWidget* parent = nullptr);

    void TakeComposition(const TGasComposition& composition) override;
    // Empties the curves and the panel.
    void Clear();

    QCustomPlot* Chart() const { return chart_; }
    QCPGraph* Curve(int curve) const { return curves_[curve]; }
    QCPGraph* PixlerGraph() const { return pixler_; }
    QLabel* BandLabel() const { return bands_; }
    double TimeMinimum() const;
    double TimeMaximum() const;

private:
    void BuildCurves();
    void BuildPixler();
    void FollowTime(double latest);

    std::function<int()> spanIndex_;
    QCustomPlot* chart_;
    QLabel* bands_;
    QCPAxisRect* curveRect_ = nullptr;
    QCPAxisRect* pixlerRect_ = nullptr;
    QCPGraph* curves_[kRatioCurveCount] = {};
    QCPGraph* pixler_ = nullptr;
};
