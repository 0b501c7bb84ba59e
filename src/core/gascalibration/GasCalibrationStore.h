#pragma once

#include "core/gascalibration/GasCalibration.h"

#include <QString>
#include <QStringList>

#include <optional>

// The calibration file of the working folder and the earlier calibrations kept beside it, each as
// GasCalibration-YYYY-MM-DD_HH-MM-SS.ini named after the time of the calibration it holds.

// The dated name a calibration of this time is kept under.
QString PreviousCalibrationFileName(const QDateTime& time);

// Writes `calibration` to `path` in one step (the file takes the new content only when every byte
// is written). When `keepPrevious`, an existing file at `path` is first kept as a dated file beside
// it (after the calibration it holds, else the file's modification time; a second file of the same
// name gets "_2", "_3"...). False with *error when either cannot be written; the file is then as
// it was.
bool SaveGasCalibration(const QString& path, const TGasCalibration& calibration, bool keepPrevious,
                        QString* error);

// The dated files beside `path`, newest first (file names only).
QStringList PreviousCalibrationFiles(const QString& path);

// Makes the kept calibration `previousName` (a name from PreviousCalibrationFiles) the current one:
// the current file is kept as a dated file first. Returns the calibration, or nothing with *error
// when the kept file cannot be read or is malformed (the current file is then as it was).
std::optional<TGasCalibration>
RestorePreviousCalibration(const QString& path, const QString& previousName, QString* error);

// GasCalibration.ini of the working folder: nothing when there is none (*present false). A file
// that cannot be read or parsed is reported in one box naming the file and the line, is left as it
// is, and gives nothing (*present true): the analysis then runs on the library.
std::optional<TGasCalibration> LoadWorkGasCalibration(bool* present);
