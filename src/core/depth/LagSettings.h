#pragma once

#include "core/depth/LagArithmetic.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The well's geometry and pumps the program computes its lag from, as the settings page
// "Отставание" edits them, kept in Lag.cfg of the working folder: UTF-8 lines
//   hole=DIAMETER_MM BOTTOM_M          a part of the hole, down to its bottom depth
//   string=OUTER_DIAMETER_MM LENGTH_M  a part of the string, from the bit upward
//   pump=LINER_MM STROKE_MM EFFICIENCY_PERCENT [CYLINDERS]
//   rate=STROKES_PER_MINUTE            the pumps' rate while the rig does not send it
// Blank lines and lines beginning with '#' are skipped; numbers take a decimal point or comma.
// In memory everything is in metres (TLagSettings), as the arithmetic takes it.
struct TLagSettings {
    std::vector<THoleSection> Hole;
    std::vector<TStringSection> String;
    std::vector<TMudPump> Pumps;
    double StrokesPerMinute = 0.0;

    bool operator==(const TLagSettings& other) const;
};

inline QString LagSettingsFileName() {
    return QStringLiteral("Lag.cfg");
}

QByteArray LagSettingsText(const TLagSettings& settings);
// False for a line that is not one of the above (*error names the line by its number and says
// what is wrong); a number that is not positive (an efficiency over 100 %) is wrong too.
bool ParseLagSettingsText(const QByteArray& text, TLagSettings* settings, QString* error);
// The three tables of the page, each row a line of the file.
enum class TLagTable { Hole, String, Pumps };
// The cells of a table: each row's numbers as the file writes them (millimetres, metres, %;
// a pump's cylinders only when not 3).
QList<QStringList> LagTableCells(const TLagSettings& settings, TLagTable table);
// The file's line of a table's row: "hole=215.9 2438.4".
QByteArray LagTableLine(TLagTable table, const QStringList& cells);
// One line ("pump=152.4 304.8 97") added to *settings; false with *what said otherwise.
bool ParseLagSettingsLine(const QByteArray& line, TLagSettings* settings, QString* what);
// A missing file gives empty settings and true; false when it cannot be read or is malformed
// (*error names the file).
bool ReadLagSettingsFile(const QString& path, TLagSettings* settings, QString* error);
bool SaveLagSettingsFile(const QString& path, const TLagSettings& settings);

// What the page shows: the annulus volume (m³), the output per stroke (m³, the mean over the
// pumps, which run together), the lag in strokes and, at the rate given (else the settings'
// rate), in minutes.
struct TLagFigures {
    double AnnularVolume = 0.0;
    double OutputPerStroke = 0.0;
    double LagStrokes = 0.0;
    std::optional<double> LagMinutes;
};
TLagFigures ComputeLagFigures(const TLagSettings& settings,
                              std::optional<double> strokesPerMinute = std::nullopt);
