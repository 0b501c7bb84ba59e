#pragma once

#include <QString>

#include <functional>

class QCPAxis;
class QLocale;

// The text of a tick, in the chart's own format.
using TTickLabel = std::function<QString(double tick, const QLocale& locale)>;

// Makes the axis linear or logarithmic (ticks at the decades), its ticks labelled by `label`
// either way.
void SetAxisScale(QCPAxis* axis, bool logarithmic, const TTickLabel& label);
