#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// For the benchmarks of the .gaz readers: writes a run of `records` records to path, one every
// stepMs milliseconds from start, of five gases of a mud-gas log drifting about (the other slots
// empty), in chunks of a megabyte. False when the file could not be written whole.
bool WriteDriftingGazRun(const QString& path, qint64 records, const QDateTime& start,
                         qint64 stepMs);
