#pragma once

#include "core/gaz/GazReader.h"

#include <QList>
#include <QString>

// The operator's text of what was wrong in a .gaz file that the program opened or exported:
// one line per kept problem record, one for the problem records beyond those, one for an
// incomplete last record. Empty when the file was read whole.
QString GazRemarksText(const QString& fileName, const QList<TGazProblem>& problems,
                       qint64 badRecords, qint64 trailingBytes);
