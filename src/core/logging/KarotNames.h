#pragma once

#include <QString>
#include <QStringList>

// The names of the logging ranges in a logging table file (ktd.dat), in table order, for the
// column names of exported logging data: position n of the table is slot n of every data record.
//
// Reads only the names, without the calibration: a record that the table itself would refuse
// for its stored values (percentage outside 0 ... < 101, negative intensity) is skipped as the
// table's loading skips it, so the positions stay those of the table. A range whose masses the
// current calibration does not cover is dropped by the table's loading and is not by this
// reader; a program that has the logging table loaded names the columns from the table instead.
//
// A file that cannot be opened gives an empty list and *error (when given) names it and the
// reason; an empty file, or a count below 1, gives an empty list and no error. A count larger
// than the records that follow gives the whole records.
QStringList KarotRangeNames(const QString& ktdPath, QString* error = nullptr);
