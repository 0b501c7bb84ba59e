#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/GasCalibration.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A cylinder's certificate as a small UTF-8 text file, one "key=value" a line (blanks round the
// key and the value aside; blank lines and lines beginning with "#" or ";" skipped):
//
//   name=Смесь А
//   number=12-345
//   date=2026-11-02        ; YYYY-MM-DD
//   balance=N2             ; or air
//   C1=10000               ; one line per gas, in ppm
//   C2=1000
//
// name and balance are needed, number and date may be left out. The gases are checked as the
// window checks a typed certificate (CheckCertificate).

// On a fault returns nothing and sets *error to "FILE, строка N: fault" (the line left out for a
// fault of the whole certificate).
std::optional<TCylinder> ParseCertificateFile(const QByteArray& text, const QString& fileName,
                                              const TGasLibrary& library, QString* error);
