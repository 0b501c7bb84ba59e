#pragma once

#include "core/report/ReportComposer.h"

// The report's gas bands, made from the composition of one logging cycle. Numbers in the
// locale's form, as the windows show them.

// "Состав газа. Цикл: <date time>": one line per gas that is measured or fitted (name, ppm or
// "<limit", detection limit, note), then "Суммарный газ" in %.
TReportBand GasCompositionBand(const TGasComposition& composition);
// "Отношения газов.": Wh, Bh and Ch with their bands, C1/C2 with Pixler's zone, C1/C3 ... C1/C5;
// a ratio without a value has empty cells.
TReportBand GasRatioBand(const TGasComposition& composition);

// Pixler's zone of a C1/C2 value: "нефть" 2 ... 15, "газ" 15 ... 65, "непродуктивный" outside.
QString PixlerZoneText(double c1c2);
