#pragma once

#include "core/analysis/GasComposition.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

// The .ppm.csv record of a run: UTF-8, LF line ends, comma separator, decimal point whatever
// the locale. One header line, then one line per cycle:
//   time,<gas short names in library order>,TG,resid,<ratio columns>,h<mz>...
// time is ISO 8601 local time with offset; a gas cell is ppm with one decimal, "<" and the
// detection limit when below it, empty when the gas is not measured; TG is total gas in % with
// four decimals (empty when not valid); resid the relative residual norm (%.6g); the ratio
// columns Wh,Bh,Ch,C1/C2,C1/C3,C1/C4,C1/C5 (%.6g, empty when the ratio has no value) are there
// when the gases include all light hydrocarbons C1 ... nC5; h<mz> the peak height of each m/z
// (%.6g). Readers find columns by name and ignore those they do not know.
//
// Writing: the header and the lines are pure functions of the composition, so the same bytes
// go to the run's file and to diron-analyse's output. Reading: the heights, by column name.

// Whether a file of these gases carries the ratio columns: C1, C2, C3, iC4, nC4, iC5 and nC5 are
// all among them.
bool PpmCsvHasRatios(const std::vector<QString>& gasShortNames);

// "2026-12-16T20:50:27+03:00"; empty for an invalid time.
QByteArray PpmCsvTime(const QDateTime& time);

// The header line (with its line end) for these gases and height columns.
QByteArray PpmCsvHeader(const std::vector<QString>& gasShortNames, const std::vector<int>& masses);
// The same for a composition: its gases and the masses of its heights.
QByteArray PpmCsvHeader(const TGasComposition& composition);

// Appends every cell after the time (each with its leading comma) of one line, without the line
// end; the height cells follow `masses`, empty where the composition has no height.
void AppendPpmCsvCells(QByteArray& line, const TGasComposition& composition,
                       const std::vector<int>& masses);
// The cells after the time that come from the analysis (gases, TG, resid and, with `ratios`,
// the ratio columns), each with its leading comma.
void AppendPpmCsvResultCells(QByteArray& line, const TGasComposition& composition, bool ratios);
// The height cells, each with its leading comma: %.6g, empty for NaN.
void AppendPpmCsvHeightCells(QByteArray& line, const std::vector<double>& heights);
// A whole line with its line end, the time from the composition.
QByteArray PpmCsvLine(const TGasComposition& composition, const std::vector<int>& masses);
QByteArray PpmCsvLine(const TGasComposition& composition);

// The masses of a composition's heights, ascending: the height columns of its header.
std::vector<int> PpmCsvMasses(const TGasComposition& composition);

// Where a heights file keeps what the analysis needs.
struct TPpmCsvColumns {
    int ColumnCount = 0;
    int Time = -1; // the "time" column, -1 when there is none
    struct THeightColumn {
        int Column;
        int Mass;
    };
    std::vector<THeightColumn> Heights; // by column order
};

// Reads a header line (line end optional). False with *error set when the line has no h<mz>
// column, names a column or an m/z ("h16", "h016") twice or an m/z outside 1 ... 250.
bool ParsePpmCsvHeader(QByteArrayView line, TPpmCsvColumns* columns, QString* error);

// One line of heights: the time text as it stands and m/z -> height for every non-empty height
// cell (an empty cell is a mass not scanned in that cycle).
struct TPpmHeightsLine {
    QByteArrayView Time;
    std::map<int, double> Heights;
};

// Reads one line (line end optional). False with *error set when the line has another number of
// cells than the header or a height cell that is not a finite number. The time view points into
// `line`.
bool ParsePpmCsvHeights(QByteArrayView line, const TPpmCsvColumns& columns,
                        TPpmHeightsLine* heights, QString* error);

// The same without a map: *time as above, and heights->at(k) the height of columns.Heights[k],
// NaN where the cell is empty. The same faults.
bool ParsePpmCsvHeightCells(QByteArrayView line, const TPpmCsvColumns& columns,
                            QByteArrayView* time, std::vector<double>* heights, QString* error);
