#pragma once

#include "core/analysis/GasLibrary.h"

class TCodePackage;

// A logging run scans only its logging ranges; the gas analysis needs the peak of every m/z of
// the library too. After the logging ranges' points are marked, this marks every second point of
// each library m/z's span (as a range of the usual resolution is thinned) as a point to scan as
// well. It only adds points and never marks a code that a logging range's value reads (its own
// codes and the neighbours of the code past its end, five either way, which reach below a
// narrow range's start), for every range of the table whether the run scans it or not: the
// percentages, the chart and the .gaz records come out as they would without it, and a range a
// single-range run leaves unscanned reads 0. True (nothing to refuse); under PackageLock.
bool MarkAnalysisScanPoints(TCodePackage& package, const TGasLibrary& library);
