#pragma once

#include "core/analysis/GasLibrary.h"

class TCodePackage;

// A logging run scans only its logging ranges; the gas analysis needs the peak of every m/z of
// the library too. After the logging ranges' points are marked, this marks every second point of
// each library m/z's span (as a range of the usual resolution is thinned) as a point to scan as
// well. It only adds points and never touches a logging range's own points nor the few codes
// just past its end whose intensity enters that range's value, so the percentages, the chart and
// the .gaz records come out as they would without it. True (nothing to refuse); under PackageLock.
bool MarkAnalysisScanPoints(TCodePackage& package, const TGasLibrary& library);
