/*
 * Installs on a QCustomPlot axis either a logarithmic or a linear ticker, and makes that ticker
 * take its label text from a function the caller supplies. The template wraps whichever stock
 * ticker is chosen, so the library still decides where the ticks go.
 */
#include "ui/widgets/AxisTicker.h"

#include <qcustomplot.h>

namespace {

template <typename Ticker> class LabelledTicker : public Ticker {
public:
    explicit LabelledTicker(TTickLabel label) : label_(std::move(label)) {}

protected:
    // The format character and precision are ignored, so the label function alone decides the
    // text.
    QString getTickLabel(double tick, const QLocale& locale, QChar, int) override {
        return label_(tick, locale);
    }

private:
    TTickLabel label_;
};

} // namespace

void SetAxisScale(QCPAxis* axis, bool logarithmic, const TTickLabel& label) {
    if (logarithmic) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new LabelledTicker<QCPAxisTickerLog>(label)));
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new LabelledTicker<QCPAxisTicker>(label)));
    }
}
