/*
 * Writes and reads a CSV of gas results. Each line holds a time, then one cell per gas (ppm, '<'
 * with the detection limit, or empty), the total gas percent and the relative residual, then the
 * ratio cells when all the gases C1 to nC5 named in PpmCsvHasRatios are present, then one h<m/z>
 * height cell per mass. The header and the lines use the same gas order and mass list, so their
 * cells line up. Reading goes once through ParsePpmCsvHeader to find the time and height columns.
 * Then each data line is split, checked against the header's cell count, and its height cells are
 * turned into numbers, an empty cell meaning no height.
 */
#include "core/analysis/PpmCsv.h"

#include "core/analysis/GasLibrary.h"
#include "core/analysis/GasRatios.h"
#include "core/analysis/RatioCsvCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace {

// to_chars writes with '.' whatever the locale; 12.345 in fixed with precision 1 gives "12.3".
void AppendNumber(QByteArray& out, double value, std::chars_format format, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    out.append(buffer, result.ptr - buffer);
}

// The cells of a line, split at every comma, without a trailing CR/LF.
void SplitCells(QByteArrayView line, std::vector<QByteArrayView>* cells) {
    // Chops any number of trailing CR and LF characters.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    cells->clear();
    // No comma is treated as quoted: a trailing comma gives a final empty cell, and an empty line
    // gives one empty cell.
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            cells->push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    cells->push_back(line.sliced(start));
}

QByteArrayView Trimmed(QByteArrayView cell) {
    return cell.trimmed();
}

std::vector<QString> GasNames(const TGasComposition& composition) {
    std::vector<QString> names;
    for (const TGasValue& gas : composition.Gases)
        names.push_back(gas.ShortName);
    return names;
}

} // namespace

// All seven names must appear among the short names, in any order; one missing gives false.
bool PpmCsvHasRatios(const std::vector<QString>& gasShortNames) {
    for (const char* name : {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5"}) {
        if (std::find(gasShortNames.begin(), gasShortNames.end(), QLatin1String(name)) ==
            gasShortNames.end())
            return false;
    }
    return true;
}

QByteArray PpmCsvTime(const QDateTime& time) {
    if (!time.isValid())
        return QByteArray();
    // A UTC offset of -19800 s gives 330 minutes and the suffix "-05:30".
    QByteArray text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text + zone;
}

// The cell order here must match AppendPpmCsvCells: gases, TG, resid, ratios under the same
// PpmCsvHasRatios test, then one h<mass> per mass.
QByteArray PpmCsvHeader(const std::vector<QString>& gasShortNames, const std::vector<int>& masses) {
    QByteArray header("time");
    for (const QString& name : gasShortNames)
        header += ',' + name.toUtf8();
    header += ",TG,resid";
    if (PpmCsvHasRatios(gasShortNames)) {
        for (const QString& name : RatioCsvHeader())
            header += ',' + name.toUtf8();
    }
    for (int mass : masses)
        header += ",h" + QByteArray::number(mass);
    return header + '\n';
}

std::vector<int> PpmCsvMasses(const TGasComposition& composition) {
    std::vector<int> masses;
    for (const auto& entry : composition.Heights)
        masses.push_back(entry.first);
    return masses;
}

QByteArray PpmCsvHeader(const TGasComposition& composition) {
    return PpmCsvHeader(GasNames(composition), PpmCsvMasses(composition));
}

void AppendPpmCsvResultCells(QByteArray& line, const TGasComposition& composition, bool ratios) {
    for (const TGasValue& gas : composition.Gases) {
        line += ',';
        switch (gas.State) {
        case TGasState::Measured:
            // A non-finite ppm is written as 0.0; NotMeasured leaves the cell empty, but its comma
            // keeps the column.
            AppendNumber(line, std::isfinite(gas.Ppm) ? gas.Ppm : 0.0, std::chars_format::fixed, 1);
            break;
        case TGasState::BelowDetection:
            line += '<';
            AppendNumber(line, std::isfinite(gas.DetectionLimit) ? gas.DetectionLimit : 0.0,
                         std::chars_format::fixed, 1);
            break;
        case TGasState::NotMeasured:
            break;
        }
    }
    line += ',';
    // TG is left empty when invalid or not finite, while resid is always written, as 0 when not
    // finite.
    if (composition.TotalGasValid && std::isfinite(composition.TotalGasPercent))
        AppendNumber(line, composition.TotalGasPercent, std::chars_format::fixed, 4);
    line += ',';
    AppendNumber(line,
                 std::isfinite(composition.RelativeResidual) ? composition.RelativeResidual : 0.0,
                 std::chars_format::general, 6);
    // `ratios` must agree with the header's PpmCsvHasRatios, or every later cell sits under the
    // wrong column.
    if (ratios) {
        AppendRatioCsvCells(line, ComputeGasRatios(composition));
    }
}

// One cell per height in the given order; a non-finite height leaves its cell empty.
void AppendPpmCsvHeightCells(QByteArray& line, const std::vector<double>& heights) {
    for (double height : heights) {
        line += ',';
        if (std::isfinite(height))
            AppendNumber(line, height, std::chars_format::general, 6);
    }
}

void AppendPpmCsvCells(QByteArray& line, const TGasComposition& composition,
                       const std::vector<int>& masses) {
    AppendPpmCsvResultCells(line, composition, PpmCsvHasRatios(GasNames(composition)));
    for (int mass : masses) {
        line += ',';
        // A listed mass missing from Heights gives an empty cell, so the line keeps the header's
        // column count.
        const auto height = composition.Heights.find(mass);
        if (height != composition.Heights.end() && std::isfinite(height->second))
            AppendNumber(line, height->second, std::chars_format::general, 6);
    }
}

// PpmCsvTime gives nothing for an invalid time, so the line then starts with an empty time cell.
QByteArray PpmCsvLine(const TGasComposition& composition, const std::vector<int>& masses) {
    QByteArray line = PpmCsvTime(composition.Time);
    AppendPpmCsvCells(line, composition, masses);
    return line + '\n';
}

QByteArray PpmCsvLine(const TGasComposition& composition) {
    return PpmCsvLine(composition, PpmCsvMasses(composition));
}

bool ParsePpmCsvHeader(QByteArrayView line, TPpmCsvColumns* columns, QString* error) {
    std::vector<QByteArrayView> cells;
    SplitCells(line, &cells);
    *columns = TPpmCsvColumns();
    // Every cell is counted, named or not; each data line must have exactly this many.
    columns->ColumnCount = int(cells.size());
    std::set<QByteArray> names;
    std::set<int> masses;
    for (int c = 0; c < int(cells.size()); ++c) {
        const QByteArrayView name = Trimmed(cells[size_t(c)]);
        // Empty names may repeat; a repeated non-empty name fails the whole header.
        if (!name.isEmpty() && !names.insert(name.toByteArray()).second) {
            *error = QStringLiteral("столбец «%1» повторяется").arg(QString::fromUtf8(name));
            return false;
        }
        if (name == "time") {
            columns->Time = c;
            continue;
        }
        if (name.size() < 2 || name[0] != 'h')
            continue;
        int mass = 0;
        const char* end = name.data() + name.size();
        const auto result = std::from_chars(name.data() + 1, end, mass);
        // The digit check rejects a sign that from_chars would accept, so "h-16" is ignored rather
        // than read as -16.
        if (result.ec != std::errc() || result.ptr != end || name[1] < '0' || name[1] > '9')
            continue; // not a height column: some other column, ignored
        if (mass < kLowestLibraryMass || mass > kHighestLibraryMass) {
            *error = QStringLiteral("столбец «%1»: m/z вне пределов %2…%3")
                         .arg(QString::fromUtf8(name))
                         .arg(kLowestLibraryMass)
                         .arg(kHighestLibraryMass);
            return false;
        }
        // "h16" and "h016" name the same m/z: its height would go in twice.
        if (!masses.insert(mass).second) {
            *error = QStringLiteral("столбец «%1»: m/z %2 указано дважды")
                         .arg(QString::fromUtf8(name))
                         .arg(mass);
            return false;
        }
        columns->Heights.push_back({c, mass});
    }
    // A header with no height column is refused, since its lines would hold nothing to fit.
    if (columns->Heights.empty()) {
        *error = QStringLiteral("нет ни одного столбца высот пиков (h<m/z>)");
        return false;
    }
    return true;
}

bool ParsePpmCsvHeightCells(QByteArrayView line, const TPpmCsvColumns& columns,
                            QByteArrayView* time, std::vector<double>* heights, QString* error) {
    // The buffer is reused per thread; its views point into `line` and stay valid only while
    // `line` does.
    thread_local std::vector<QByteArrayView> cells;
    SplitCells(line, &cells);
    if (int(cells.size()) != columns.ColumnCount) {
        *error = QStringLiteral("%1 столбцов вместо %2 по заголовку")
                     .arg(cells.size())
                     .arg(columns.ColumnCount);
        return false;
    }
    *time = columns.Time >= 0 ? Trimmed(cells[size_t(columns.Time)]) : QByteArrayView();
    heights->resize(columns.Heights.size());
    for (size_t k = 0; k < columns.Heights.size(); ++k) {
        const TPpmCsvColumns::THeightColumn& column = columns.Heights[k];
        const QByteArrayView cell = Trimmed(cells[size_t(column.Column)]);
        if (cell.isEmpty()) {
            (*heights)[k] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        double value = 0.0;
        const char* end = cell.data() + cell.size();
        const auto result = std::from_chars(cell.data(), end, value);
        // A partly read cell such as "1.5x" fails, and so do "inf" and "nan", which from_chars
        // reads as non-finite.
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
            *error = QStringLiteral("неверное число «%1» в столбце h%2")
                         .arg(QString::fromUtf8(cell))
                         .arg(column.Mass);
            return false;
        }
        (*heights)[k] = value;
    }
    return true;
}

bool ParsePpmCsvHeights(QByteArrayView line, const TPpmCsvColumns& columns,
                        TPpmHeightsLine* heights, QString* error) {
    thread_local std::vector<double> values;
    if (!ParsePpmCsvHeightCells(line, columns, &heights->Time, &values, error))
        return false;
    // Cells that were empty (NaN) are dropped, so the map holds only masses with a number; Time
    // still views into `line`.
    heights->Heights.clear();
    for (size_t k = 0; k < values.size(); ++k) {
        if (!std::isnan(values[k]))
            heights->Heights.emplace(columns.Heights[k].Mass, values[k]);
    }
    return true;
}
