#pragma once

#include "core/export/LasExport.h"
#include "core/export/LasWriter.h"

#include <QIODevice>
#include <QString>

// A run's gas concentration records (.ppm.csv) as LAS: the index TIME in seconds since the first
// record (whose time is ~W DATE and the ~P parameter STIM), then the gases that have a LAS
// mnemonic (C1 C2 C3 IC4 NC4 IC5 NC5 CO2 H2S N2 O2 AR, in PPM), total gas TGAS in % and the
// ratios WH, BH, CH when the file has them. A gas not measured or below its detection limit is
// NULL; so is an undefined ratio.
TLasExport ExportPpmCsvToLas(const QString& csvFileName, QIODevice& out, const TLasWell& well,
                             const TLasProgress& progress = {});

// True when the first bytes are those of a .ppm.csv header.
bool LooksLikePpmCsv(const QByteArray& firstBytes);
