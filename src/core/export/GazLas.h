#pragma once

#include "core/export/LasExport.h"
#include "core/export/LasWriter.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

// A logging run's .gaz file as LAS: the index TIME in seconds since the run's first record
// (whose local date and time are ~W DATE and the ~P parameter STIM), then one curve per
// percentage slot, R01 ... R18, in %, described by the name of its logging range.
struct TGazLasOptions {
    // The names of the logging ranges in table order: slot n is written when n is a position of
    // the table. Without a table (empty list) every slot is written.
    QStringList RangeNames;
    bool FromTable = false;
    TLasWell Well;
    // A last record cut short (the program stopped while writing it) is left out with a note;
    // for a run still being written it is the record under way, left out without one.
    bool AcceptCutEnd = false;
};

TLasExport ExportGazToLas(const QString& gazFileName, QIODevice& out, const TGazLasOptions& options,
                          const TLasProgress& progress = {});
