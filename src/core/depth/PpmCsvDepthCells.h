#pragma once

#include "core/depth/DepthUnits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rig's columns of a run's .ppm.csv, after the others of a line:
//   ...,depth_lag,depth_hole,depth_bit,activity,rop
// depth_lag is where the cycle's mud was at the bottom (the lagged depth), depth_hole and
// depth_bit the hole and bit depth when the cycle ended, activity the rig's activity code
// (2 drilling, 3 connection, 4 reaming, 7 circulating, 8/9 trip in/out) and rop the rate of
// penetration. Depths with two decimals in metres, rop in m/h, unless a note line before the
// header says "# depth unit: ft" (then feet and ft/h). An unknown value is an empty cell.
// Files without these columns (runs logged without the rig's feed) stay readable: readers find
// the columns by name.

struct TPpmDepthCells {
    std::optional<double> LaggedDepth;
    std::optional<double> HoleDepth;
    std::optional<double> BitDepth;
    std::optional<int> Activity;
    std::optional<double> Rop;
};

// ",depth_lag,depth_hole,depth_bit,activity,rop": appended to the header's line.
QByteArray PpmCsvDepthHeaderCells();
// The five cells, each with its leading comma; a value not given (or not finite) is empty.
void AppendPpmCsvDepthCells(QByteArray& line, const TPpmDepthCells& cells);
// A header line (with or without its line end) with the depth columns after its others.
QByteArray WithPpmCsvDepthColumns(const QByteArray& headerLine);
// A record line (with or without its line end) with the five cells after its others.
QByteArray WithPpmCsvDepthCells(const QByteArray& line, const TPpmDepthCells& cells);
// "# depth unit: ft\n" for a run in feet; nothing for metres, the unit of a file without the note.
QByteArray PpmCsvDepthUnitNote(TDepthUnit unit);
// The unit the notes before a header name (each note as it stands, "#" first); metres by default.
TDepthUnit PpmCsvDepthUnit(const QList<QByteArray>& notes);

// Where the depth columns stand in a header; -1 for each the file lacks.
struct TPpmDepthColumns {
    int LaggedDepth = -1;
    int HoleDepth = -1;
    int BitDepth = -1;
    int Activity = -1;
    int Rop = -1;

    bool Any() const {
        return LaggedDepth >= 0 || HoleDepth >= 0 || BitDepth >= 0 || Activity >= 0 || Rop >= 0;
    }
};
TPpmDepthColumns FindPpmDepthColumns(const QStringList& columns);

// The values of one line's cells (`fields` as split at the commas, as many as the header has).
// False when a cell is neither empty nor a number (an activity: a whole number); *error then
// names the column and the cell.
bool ReadPpmDepthCells(const QList<QByteArrayView>& fields, const TPpmDepthColumns& columns,
                       TPpmDepthCells* cells, QString* error);
