#pragma once

#include "core/analysis/GasRatios.h"

#include <QByteArray>
#include <QStringList>

// The ratio columns of the concentration file, after resid: Wh,Bh,Ch,C1/C2,C1/C3,C1/C4,C1/C5.
QStringList RatioCsvHeader();
// One cell per column of RatioCsvHeader, %.6g with a decimal point whatever the locale; empty
// when the ratio has no value.
QStringList RatioCsvCells(const TGasRatios& ratios);
// The same cells appended to a line, each with its leading comma.
void AppendRatioCsvCells(QByteArray& line, const TGasRatios& ratios);
