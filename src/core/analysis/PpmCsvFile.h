#pragma once

#include <QByteArray>
#include <QString>

// The run's concentration file (NAME.ppm.csv beside NAME.gaz): one line per cycle, appended and
// pushed to the disk before the cycle ends.

enum class TPpmAppendResult {
    Written,    // the line is in the file and on the disk
    NotSynced,  // the line is in the file, but the system could not confirm it reached the disk
    CannotOpen, // the file cannot be opened or created
    Failed,     // the line could not be written; the file is as it was
};

// Appends `line` (without its line end) to the file at `path`. A new or empty file first gets
// `header`. A last line without its line end (the program stopped while writing it) is cut off
// first, so every line of the file stays whole; when nothing whole is left the header is written
// anew.
TPpmAppendResult AppendPpmCsvLine(const QString& path, const QByteArray& header,
                                  const QByteArray& line);

// The name of the concentration file of a run's data file: "1-1-10_10_0_0.gaz" gives
// "1-1-10_10_0_0.ppm.csv".
QString PpmCsvFileName(const QString& gazFileName);
