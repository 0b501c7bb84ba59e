#pragma once

#include "core/analysis/GasLibrary.h"

class TCodePackage;

// A logging run scans only its logging ranges; the gas analysis needs the peak of every m/z of
// the library too. After the logging ranges' points are marked, this marks every second point of
// the top of each library m/z's span (m/z +- 0.2, where its height is read; counted from the
// span's start, as a range of the usual resolution is thinned) as a point to scan as well: the
// flanks are never read, and every point a pass sweeps is time on the board. It only adds points
// and never marks a code that a logging range's value reads (its own codes and the neighbours of
// the code past its end, five either way, which reach below a narrow range's start), for every
// range of the table whether the run scans it or not: the percentages, the chart and the .gaz
// records come out as they would without it, and a range a single-range run leaves unscanned reads
// 0. True (nothing to refuse); under PackageLock.
bool MarkAnalysisScanPoints(TCodePackage& package, const TGasLibrary& library);
