#pragma once

#include "core/export/LasExport.h"
#include "core/export/LasWriter.h"

#include <QIODevice>
#include <QString>

// A run's gas concentration records (.ppm.csv) as a mud log: LAS 2.0 indexed by depth. The
// first curve is DEPT in the file's depth unit (M, or F when a note before the header says
// "# depth unit: ft") on a regular step; each row holds the cycles whose lagged depth (the
// depth_lag column) lies at or below DEPT and above DEPT + STEP and whose mud came from new hole
// (TNewHoleCycles): the rate of penetration ROP (mean), then the mean and the maximum
// (mnemonic and _MAX) of every gas with a LAS mnemonic and of total gas TGAS. A row without
// such cycles, and a value no counted cycle has (not measured, below the detection limit), is
// NULL. Readings off bottom stay in the time log only.
struct TDepthLasOptions {
    // In the file's depth unit; 0 for the usual step, 0.1 m or 0.5 ft.
    double Step = 0.0;
    TLasWell Well;
};

// The steps the export takes: from kLeastDepthStep to kGreatestDepthStep.
inline constexpr double kLeastDepthStep = 0.001;
inline constexpr double kGreatestDepthStep = 100.0;
// More rows than this (a depth that jumps by kilometres) is taken for a fault of the file.
inline constexpr qint64 kMostDepthRows = 1000000;

// Whether the file is a .ppm.csv with the lagged depth (depth_lag), of which a depth log can be
// made.
bool PpmCsvHasLaggedDepth(const QString& csvFileName);

TLasExport ExportPpmCsvToDepthLas(const QString& csvFileName, QIODevice& out,
                                  const TDepthLasOptions& options,
                                  const TLasProgress& progress = {});
