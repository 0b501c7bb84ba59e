// A .ppm.csv (or a hand-made heights file) with any content, read by both of its readers.
// The heights reader of the offline analysis: a header it takes has at least one height column,
// each on its own column and mass (1 ... 250); a line it takes has the header's cells, and its
// heights are finite, of the header's masses, and the same when the line is written again. The
// records reader of the LAS export: a row has as many fields as the header has columns, a time
// that is a real moment written again to the same seconds, and cells that are numbers, "<" limits
// or empty, or refused.

#include "FuzzTarget.h"

#include "core/analysis/GasLibrary.h"
#include "core/analysis/PpmCsv.h"
#include "core/export/PpmCsvReader.h"

#include <QBuffer>

#include <cmath>
#include <set>

namespace {

QList<QByteArrayView> Lines(const QByteArray& text) {
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        lines.append(QByteArrayView(text).sliced(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The line written again from what was read: the time, each height with all its digits, every
// other cell empty.
QByteArray LineAgain(const TPpmCsvColumns& columns, const TPpmHeightsLine& heights) {
    std::vector<QByteArray> cells(size_t(columns.ColumnCount));
    if (columns.Time >= 0)
        cells[size_t(columns.Time)] = heights.Time.toByteArray();
    for (const TPpmCsvColumns::THeightColumn& column : columns.Heights) {
        const auto found = heights.Heights.find(column.Mass);
        if (found != heights.Heights.end())
            cells[size_t(column.Column)] = QByteArray::number(found->second, 'g', 17);
    }
    QByteArray line;
    for (size_t k = 0; k < cells.size(); ++k)
        line += (k > 0 ? "," : "") + cells[k];
    return line;
}

void CheckHeightsReader(const QList<QByteArrayView>& lines) {
    TPpmCsvColumns columns;
    QString error;
    if (!ParsePpmCsvHeader(lines.first(), &columns, &error)) {
        FuzzCheck(!error.isEmpty(), "a refused header has no reason");
        return;
    }
    FuzzCheck(!columns.Heights.empty(), "a header without height columns was taken");
    FuzzCheck(columns.Time >= -1 && columns.Time < columns.ColumnCount,
              "the time column is not a column");
    std::set<int> masses;
    std::set<int> used;
    for (const TPpmCsvColumns::THeightColumn& column : columns.Heights) {
        FuzzCheck(column.Column >= 0 && column.Column < columns.ColumnCount &&
                      column.Column != columns.Time && used.insert(column.Column).second,
                  "a height column is not a column of its own");
        FuzzCheck(column.Mass >= kLowestLibraryMass && column.Mass <= kHighestLibraryMass,
                  "a height column's m/z is outside 1 ... 250");
        FuzzCheck(masses.insert(column.Mass).second, "two height columns have the same m/z");
    }
    for (qsizetype n = 1; n < lines.size(); ++n) {
        TPpmHeightsLine heights;
        if (!ParsePpmCsvHeights(lines[n], columns, &heights, &error)) {
            FuzzCheck(!error.isEmpty(), "a refused line has no reason");
            continue;
        }
        FuzzCheck(heights.Time.isNull() || (heights.Time.data() >= lines[n].data() &&
                                            heights.Time.data() + heights.Time.size() <=
                                                lines[n].data() + lines[n].size()),
                  "the time does not point into its line");
        for (const auto& [mass, value] : heights.Heights) {
            FuzzCheck(masses.count(mass) == 1, "a height of an m/z the header does not have");
            FuzzCheck(std::isfinite(value), "a height is not finite");
        }
        const QByteArray again = LineAgain(columns, heights);
        TPpmHeightsLine back;
        FuzzCheck(ParsePpmCsvHeights(again, columns, &back, &error) &&
                      back.Heights == heights.Heights && back.Time == heights.Time,
                  "a line written again reads back different");
    }
}

QByteArray TimeText(qint64 seconds) {
    // Seconds since 1970 as UTC: the inverse of the civil-date arithmetic.
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const qint64 rest = seconds - days * 86400;
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(two(month), two(day), two(rest / 3600), two(rest / 60 % 60), two(rest % 60))
        .toLatin1();
}

void CheckRecordsReader(const QByteArray& text) {
    // One device for every input: a QObject made for each would cost more than the reading.
    static QBuffer buffer;
    buffer.close();
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    TPpmCsvReader reader(buffer, QStringLiteral("RUN.ppm.csv"));
    if (!reader.ReadHeader()) {
        FuzzCheck(!reader.ErrorText().isEmpty(), "a refused header has no reason");
        return;
    }
    FuzzCheck(!reader.Columns().isEmpty() && reader.Columns().first() == QLatin1String("time") &&
                  reader.Column(QStringLiteral("time")) == 0,
              "a header without \"time\" first was taken");
    qint64 lastLine = reader.LineNumber();
    while (reader.ReadRow()) {
        FuzzCheck(reader.LineNumber() > lastLine, "the line number did not go on");
        lastLine = reader.LineNumber();
        qint64 seconds = 0;
        FuzzCheck(PpmTimeSeconds(TimeText(reader.Seconds()), seconds) &&
                      seconds == reader.Seconds(),
                  "a row's time written again is another moment");
        for (int c = 1; c < int(reader.Columns().size()); ++c) {
            const QByteArrayView cell = reader.Field(c);
            double value = 0.0;
            if (PpmCellValue(cell, value)) {
                FuzzCheck(std::isfinite(value) == (!cell.isEmpty() && cell.front() != '<'),
                          "a cell's value does not match its kind");
            }
        }
    }
    FuzzCheck(reader.AtEnd() == reader.ErrorText().isEmpty(),
              "a row ended the reading without the end or a reason");
}

} // namespace

DIRON_FUZZ_TARGET(ppm_csv) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckHeightsReader(Lines(text));
    CheckRecordsReader(text);
}
