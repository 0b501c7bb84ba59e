#pragma once

#include "HeightsSelection.h"

#include "core/gascalibration/CycleAverage.h"

#include <QDateTime>
#include <QString>

#include <map>

// A calibration step's heights read from a heights file (the .ppm.csv format): the lines the
// selection takes (notes, the header and blank lines aside), of them the last `cycles` (0: all),
// averaged as the window averages a step's cycles.
struct TStepHeights {
    TCycleAverage Average;
    qint64 FirstLine = 0; // the first and last line averaged
    qint64 LastLine = 0;
    QDateTime Time; // of the last line averaged; invalid when it has none
};

// False with *error ("FILE, строка N: fault", or "FILE: fault") when the file cannot be read, a
// line is malformed or no line is left to average.
bool ReadStepHeights(const QString& path, const THeightsSelection& selection, int cycles,
                     TStepHeights* heights, QString* error);
