/*
 * Turns a .ppm.csv gas record into a depth-indexed LAS in one pass over the file. The reader's
 * header gives the depth columns and the gas columns; each row's depth cells and gas cells are
 * parsed, and only the cycles TNewHoleCycles takes are counted. A counted cycle falls into the row
 * floor(depth / step). TDepthRow sums, counts and takes the maximum of ROP and every gas for the
 * open row, and when a deeper row starts, the finished one and NULL rows for any skipped steps go
 * to an in-memory body through TLasWriter. The header, which needs the first and last depth, is
 * written after all rows are read, followed by the body.
 */
#include "core/export/PpmCsvDepthLas.h"

#include "core/depth/NewHoleCycles.h"
#include "core/depth/PpmCsvDepthCells.h"
#include "core/export/PpmCsvReader.h"
#include "core/export/PpmLasCurves.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A gas column of the reader and its entry in kPpmLasCurves, from which the LAS mnemonic, unit,
// description and decimals are taken.
struct TGasColumn {
    int Column;
    const TPpmLasCurve* Curve;
};

// The gases and total gas: the curves of the time log without the ratios, which mean nothing
// averaged.
bool GasOrTotal(const TPpmLasCurve& curve) {
    // Gases are the curves with unit "PPM"; total gas is taken by its mnemonic "TGAS".
    return std::strcmp(curve.Unit, "PPM") == 0 || std::strcmp(curve.Mnemonic, "TGAS") == 0;
}

// Digits after the point that show the step: 0.1 gives 1, 0.25 gives 2; at least 1.
int StepDecimals(double step) {
    for (int decimals = 1; decimals < 6; ++decimals) {
        // The 1e-6 tolerance absorbs binary error: 0.1 × 10 is 1 within it, giving 1 decimal; 0.25
        // fails at 1 (2.5) and passes at 2 (25); a step of 1 or more gives 1.
        const double scaled = step * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6)
            return decimals;
    }
    return 6;
}

// The sums of the row being filled: per value (ROP, then every gas) its sum, count and maximum.
class TDepthRow {
public:
    // Slot 0 is ROP and slots 1...n the gases, in the order of `gases`. Maxima start at minus
    // infinity, so the first number added becomes the maximum.
    explicit TDepthRow(int values)
        : sums_(values, 0.0), counts_(values, 0),
          maxima_(values, -std::numeric_limits<double>::infinity()) {}

    void Add(int value, double number) {
        // A NaN is skipped without being counted, so the mean and maximum cover only the cycles
        // that have a number for that value.
        if (std::isnan(number))
            return;
        sums_[value] += number;
        ++counts_[value];
        maxima_[value] = std::max(maxima_[value], number);
    }
    double Mean(int value) const {
        // No counted number gives NaN, which AppendRow writes as NULL.
        return counts_[value] > 0 ? sums_[value] / counts_[value]
                                  : std::numeric_limits<double>::quiet_NaN();
    }
    double Maximum(int value) const {
        return counts_[value] > 0 ? maxima_[value] : std::numeric_limits<double>::quiet_NaN();
    }
    void Clear() {
        std::fill(sums_.begin(), sums_.end(), 0.0);
        std::fill(counts_.begin(), counts_.end(), 0);
        std::fill(maxima_.begin(), maxima_.end(), -std::numeric_limits<double>::infinity());
    }

private:
    std::vector<double> sums_;
    std::vector<int> counts_;
    std::vector<double> maxima_;
};

} // namespace

// Only the header is read: false when the file cannot be opened, its header cannot be read, or it
// has no depth_lag column.
bool PpmCsvHasLaggedDepth(const QString& csvFileName) {
    QFile file(csvFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TPpmCsvReader reader(file, csvFileName);
    return reader.ReadHeader() && FindPpmDepthColumns(reader.Columns()).LaggedDepth >= 0;
}

TLasExport ExportPpmCsvToDepthLas(const QString& csvFileName, QIODevice& out,
                                  const TDepthLasOptions& options, const TLasProgress& progress) {
    TLasExport result;
    QFile file(csvFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error =
            QStringLiteral("%1: cannot be opened (%2)").arg(csvFileName, file.errorString());
        return result;
    }
    TPpmCsvReader reader(file, csvFileName);
    if (!reader.ReadHeader()) {
        result.BadRecord = 1;
        result.Error = reader.ErrorText();
        return result;
    }
    const TPpmDepthColumns depthColumns = FindPpmDepthColumns(reader.Columns());
    if (depthColumns.LaggedDepth < 0) {
        result.BadRecord = reader.LineNumber();
        result.Error = QStringLiteral("%1, line %2: no depth_lag column; the run was logged "
                                      "without the rig's depth")
                           .arg(csvFileName)
                           .arg(reader.LineNumber());
        return result;
    }
    const TDepthUnit unit = PpmCsvDepthUnit(reader.HeaderNotes());
    // A step of 0 or below takes the unit's usual step: 0.5 for feet, 0.1 for metres.
    const double step = options.Step > 0.0 ? options.Step : (unit == TDepthUnit::Foot ? 0.5 : 0.1);
    std::vector<TGasColumn> gases;
    for (const TPpmLasCurve& curve : kPpmLasCurves) {
        const int column = reader.Column(QLatin1String(curve.Column));
        // A curve is kept when reader.Column gives an index above 0 for it and it is a gas or
        // total gas; the ratios are left out.
        if (column > 0 && GasOrTotal(curve))
            gases.push_back({column, &curve});
    }
    const bool rop = depthColumns.Rop >= 0;

    // The curves: DEPT, ROP, then the mean and the maximum of every gas.
    TLasHeader header;
    header.Well = options.Well;
    const QString depthUnit = unit == TDepthUnit::Foot ? QStringLiteral("F") : QStringLiteral("M");
    // DEPT shows as many decimals as the step needs, so 0.25 m rows are written as 12.25, not
    // 12.3.
    header.Curves.append({QStringLiteral("DEPT"), depthUnit,
                          QStringLiteral("Глубина по отставанию"), StepDecimals(step)});
    if (rop)
        header.Curves.append({QStringLiteral("ROP"), depthUnit + QStringLiteral("/H"),
                              QStringLiteral("Скорость проходки, среднее за интервал"), 2});
    for (const TGasColumn& gas : gases) {
        const QString description = QString::fromUtf8(gas.Curve->Description);
        header.Curves.append({QLatin1String(gas.Curve->Mnemonic), QLatin1String(gas.Curve->Unit),
                              description + QStringLiteral(", среднее за интервал"),
                              gas.Curve->Decimals});
        header.Curves.append({QLatin1String(gas.Curve->Mnemonic) + QStringLiteral("_MAX"),
                              QLatin1String(gas.Curve->Unit),
                              description + QStringLiteral(", максимум за интервал"),
                              gas.Curve->Decimals});
    }

    // One pass: the counted cycles come deeper and deeper, so each row is complete when a cycle
    // of a deeper one comes. The rows go to `body` and the header, which names the first and
    // last, before them at the end.
    const int values = int(gases.size()) + 1; // ROP first
    TDepthRow row(values);
    // This writer only formats rows: its header has no span yet. The final header is written by a
    // second writer built from the same curves, which renames the mnemonics the same way.
    const TLasWriter writer(header);
    TLasIndexSpan span;
    QByteArray body;
    std::vector<double> cells(size_t(header.Curves.size()));
    std::vector<double> numbers(static_cast<size_t>(values));
    qint64 rowIndex = 0;
    bool rowOpen = false;
    qint64 firstIndex = 0;
    auto writeRow = [&](qint64 index, bool empty) {
        // Cells follow the curve order: DEPT, ROP when present, then mean and maximum of each gas.
        // With ROP and two gases that is six cells, the size of `cells`; DEPT is index × step, so
        // row 1234 at 0.1 is 123.4.
        cells[0] = double(index) * step;
        size_t at = 1;
        const double nothing = std::numeric_limits<double>::quiet_NaN();
        if (rop)
            cells[at++] = empty ? nothing : row.Mean(0);
        for (int g = 1; g < values; ++g) {
            cells[at++] = empty ? nothing : row.Mean(g);
            cells[at++] = empty ? nothing : row.Maximum(g);
        }
        writer.AppendRow(body, cells.data());
        // Rows are written at rising indexes, so Add accepts each one.
        span.Add(cells[0]);
        ++result.Rows;
    };

    TNewHoleCycles newHole;
    TPpmDepthCells depth;
    QString startText;
    QString error;
    while (reader.ReadRow()) {
        // The start time is that of the first row read, counted or not.
        if (startText.isEmpty())
            startText = QString::fromLatin1(reader.TimeText());
        if (!ReadPpmDepthCells(reader.Fields(), depthColumns, &depth, &error)) {
            reader.Fail(error);
            break;
        }
        for (size_t g = 0; g < gases.size(); ++g) {
            const QByteArrayView cell = reader.Field(gases[g].Column);
            if (!PpmCellValue(cell, numbers[g + 1])) {
                reader.Fail(
                    QStringLiteral("%1 holds \"%2\", not a number")
                        .arg(QLatin1String(gases[g].Curve->Column),
                             QString::fromUtf8(cell.first(std::min<qsizetype>(cell.size(), 40)))));
                // This only leaves the gas loop; the failure is seen by the check after it.
                break;
            }
        }
        if (!reader.ErrorText().isEmpty())
            break;
        if (depth.LaggedDepth && *depth.LaggedDepth < 0.0) {
            reader.Fail(
                QStringLiteral("depth_lag holds %1, above the surface").arg(*depth.LaggedDepth));
            break;
        }
        // Progress is reported every 8192 lines, by bytes read of the file's size.
        if (progress && reader.LineNumber() % 8192 == 0)
            progress(file.pos(), file.size());
        if (!newHole.Take(depth.LaggedDepth, depth.Activity))
            continue;
        // The 1e-6 keeps a quotient that binary rounding leaves just below a whole number
        // (122.9999999 for 123) in its intended row; a depth of exactly 12.3 at 0.1 falls in row
        // 123, the row starting at 12.3.
        const qint64 index = qint64(std::floor(*depth.LaggedDepth / step + 1e-6));
        if (!rowOpen) {
            rowIndex = firstIndex = index;
            rowOpen = true;
        } else if (index != rowIndex) {
            // The limit is counted from the first row: at a 0.1 m step, 1,000,000 rows is 100 km.
            if (index - firstIndex >= kMostDepthRows) {
                reader.Fail(QStringLiteral("depth_lag %1 is more than %2 rows of %3 below the "
                                           "first depth of the log")
                                .arg(*depth.LaggedDepth)
                                .arg(kMostDepthRows)
                                .arg(step));
                break;
            }
            // The finished row is written with its numbers, then each skipped step as a NULL row:
            // going from row 100 to 103 writes 100, then empty 101 and 102.
            writeRow(rowIndex, false);
            for (qint64 gap = rowIndex + 1; gap < index; ++gap)
                writeRow(gap, true);
            row.Clear();
            rowIndex = index;
        }
        numbers[0] = depth.Rop ? *depth.Rop : std::numeric_limits<double>::quiet_NaN();
        for (int v = 0; v < values; ++v)
            row.Add(v, numbers[size_t(v)]);
    }
    // Any failure above stops the read before its end; the body is dropped, so no rows are
    // reported.
    if (!reader.AtEnd()) {
        result.BadRecord = reader.LineNumber();
        result.Error = reader.ErrorText();
        result.Rows = 0;
        return result;
    }
    // Rows were read but none was counted.
    if (!rowOpen) {
        result.NothingToWrite = true;
        result.Error = QStringLiteral("%1: no cycle drilling new hole (no depth_lag going deeper "
                                      "while drilling)")
                           .arg(csvFileName);
        result.Rows = 0;
        return result;
    }
    // The row still open when the file ends has not been written yet.
    writeRow(rowIndex, false);
    // A torn line is reported in the notes; the rows before it are still written.
    if (reader.TornLine() > 0) {
        result.TornRecord = reader.TornLine();
        result.Notes.append(reader.TornLineText());
    }

    TLasHeader withSpan = header;
    withSpan.Span = span;
    const QDateTime start = QDateTime::fromString(startText, Qt::ISODate);
    // DATE is empty when the first time does not parse as ISO 8601, as the string of an invalid
    // QDateTime is empty.
    withSpan.Date = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    withSpan.Parameters.append(
        {QStringLiteral("STIM"), {}, startText, QStringLiteral("Время первой записи файла")});
    withSpan.Parameters.append({QStringLiteral("SRC"),
                                {},
                                QFileInfo(csvFileName).fileName(),
                                QStringLiteral("Файл концентраций газов")});
    const QByteArray head = TLasWriter(withSpan).Header();
    // Header then body; a short write of either reports the device's error.
    if (out.write(head) != head.size() || out.write(body) != body.size())
        result.Error = QStringLiteral("the LAS cannot be written (%1)").arg(out.errorString());
    if (progress)
        progress(file.size(), file.size());
    return result;
}
