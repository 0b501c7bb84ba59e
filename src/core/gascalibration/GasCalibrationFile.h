#pragma once

#include "core/gascalibration/GasCalibration.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The file GasCalibration.ini in the working folder: UTF-8 text, numbers with a decimal point
// whatever the locale, times in ISO 8601 with their offset; ";" or "#" begins a comment line.
//
//   [calibration]
//   time = 2026-12-17T00:30:00+03:00
//   [zero]
//   time = ...
//   gas = air                          ; or N2
//   background = 12:410.5, 13:395.1    ; m/z:height
//   ratios = 34/32:0.0042, 29/28:0.0075
//   [cylinder]                         ; one section per cylinder
//   name = Смесь А
//   number = 1234
//   date = 2026-11-01
//   balance = N2                       ; or air
//   gases = C1:10000, C2:1000          ; gas:ppm
//   [span]
//   time = ...
//   cylinder = Смесь А                 ; one of the cylinders
//   transmission = -0.3
//   heights = 12:..., 13:...
//   [pure iC4]                         ; one section per gas
//   time = ...
//   ppm = 10000
//   heights = ...
//   [response C1]                      ; one section per gas
//   source = span                      ; span, pure or library
//   perppm = 16:2.31, 15:1.98          ; m/z:peak height per ppm
//   [verification]
//   time = ...
//   cylinder = Смесь А
//   gases = C1:10000:10234.5           ; gas:certified ppm:measured ppm

inline const QString kGasCalibrationFileName = QStringLiteral("GasCalibration.ini");

QByteArray GasCalibrationText(const TGasCalibration& calibration);

// On a fault returns nothing and sets *error to one line naming the file (as given), the line
// and the fault.
std::optional<TGasCalibration> ParseGasCalibration(const QByteArray& text, const QString& fileName,
                                                   QString* error);

// Reads and parses a file; a file that cannot be opened is a fault naming it.
std::optional<TGasCalibration> LoadGasCalibrationFile(const QString& path, QString* error);
