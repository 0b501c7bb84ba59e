#pragma once

#include "core/text/IniSections.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// How a list of "m/z:value" pairs is worded in its faults: the form a pair must have (shown
// when a pair has no colon) and the fault of a value below 0 (given the value as written and
// its m/z).
struct TMassValueTexts {
    QString PairForm;
    std::function<QString(const QString& written, int mass)> Negative;
};

// Reads "m/z:value, m/z:value, ..." as the gas library and the calibration file write spectra
// and heights: each m/z an integer within the library's m/z range and given once, each value a
// plain number (decimal point) not below 0. The pairs go to `out` in the order written; the
// first fault found ends the reading.
std::optional<TIniFault> ParseMassValueList(const QString& value, int line,
                                            const TMassValueTexts& texts,
                                            std::vector<std::pair<int, double>>* out);
