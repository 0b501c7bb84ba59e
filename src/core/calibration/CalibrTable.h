#pragma once

#include "core/calibration/CalibrRange.h"

#include <QByteArray>
#include <QString>

// The program's one table of calibrated mass ranges, at most 30, in the order of the calibration
// grid's rows, of CalibrData.dat and of the coverage search (the first covering range wins).
// Used only from the user-interface thread.
//
// Index rules: insert takes an index below 0 as 0 and one above the count as the count (the
// count appends); change takes an index below 0 as 0 and does nothing at or past the count;
// delete and move do nothing for an index that names no record.

constexpr int kCalibrTableLimit = 30;

// CalibrData.dat in the working folder: int32 count, then the raw 56-byte records. Loading
// appends the file's records through InsertCalibr (so codes are recomputed from the masses, bad
// records are dropped and records past the thirtieth raise the limit box); false only when the
// file can neither be opened nor created. Saving replaces the file atomically: a failed save
// leaves the previous file as it was and returns false after its warning.
// A file that is there but cannot be read is kept: saving leaves it as it is (and succeeds)
// until an insert, change, delete or move has changed the table.
bool LoadCalibrTable();
bool SaveCalibrTable();

// The file's bytes without the file: appends their ranges as loading does (the same rules and
// boxes), and the bytes a save writes.
void ParseCalibrTable(const QByteArray& bytes);
QByteArray CalibrTableBytes();

unsigned CalibrCount();
// The record at i; i must name a record.
const TCalibrData& CalibrAt(int i);
// The record's codes and colour, 0 for an index that names no record.
unsigned CalibrStartCode(int i);
unsigned CalibrEndCode(int i);
unsigned CalibrColor(int i);

// Inserts a range before position index; StartCode and EndCode come from the masses and the
// scale. True when the range was inserted; false when the table is full (after the limit box),
// when StartMass or the start code is refused (silently) or on an unexpected failure (after
// its error box).
bool InsertCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor);

// Rewrites the range at index with the same rules; the first refused field stops the rewrite
// and leaves the fields written before it. True when every field was written; also true when
// index is past the count (nothing to change).
bool ChangeCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor);

// Removes the range at index; the later ranges move up. True also when nothing was removed,
// false only after the error box of an unexpected failure.
bool DeleteCalibr(int index);

// Exchanges the range at index with the one above (up) or below it. True when the ranges were
// exchanged; then *selectRow (if given) receives the neighbour's index, the row the grid's
// selection moves to so that it follows the moved range. Moving the first range up, the last
// one down or any range of an empty table does nothing, returns false and leaves *selectRow
// alone. Only the table in memory changes; the file follows with the next save.
bool MoveCalibr(int index, bool up, int* selectRow = nullptr);

// Empties the table in memory (the file is not touched).
void ClearCalibrTable();

// A range number as decimal text, as the report prints it.
QString CalibrNumberText(int number);
