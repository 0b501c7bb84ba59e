/*
 * Writes and reads the five depth cells of a .ppm.csv line. On write, the fixed two-decimal cells
 * go after a header's or record's others, with the line's own end put back after them. On read,
 * the columns are first found by name in the header, then each line's split fields become optional
 * values; a bad cell stops the line with a message naming its column. The foot unit is written as
 * a note line and found again among the notes before the header.
 */
#include "core/depth/PpmCsvDepthCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

void AppendFixed(QByteArray& line, const std::optional<double>& value) {
    // The comma always goes in, so an empty or non-finite value still keeps the column in its
    // place.
    line += ',';
    if (!value || !std::isfinite(*value))
        return;
    char buffer[64];
    // Negative zero becomes 0.0 so it prints as "0.00", not "-0.00"; 215.9 prints as "215.90".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value == 0.0 ? 0.0 : *value,
                                      std::chars_format::fixed, 2);
    line.append(buffer, result.ptr - buffer);
}

QString CellText(QByteArrayView cell) {
    // At most 40 bytes of the cell go into a message, so a long cell keeps it short.
    return QString::fromUtf8(cell.first(std::min<qsizetype>(cell.size(), 40)));
}

bool ReadNumber(const QList<QByteArrayView>& fields, int column, const char* name,
                std::optional<double>* value, QString* error) {
    // Cleared first, so a column the file lacks or an empty cell leaves the value empty rather
    // than holding an earlier line's.
    value->reset();
    if (column < 0)
        return true;
    // Relies on `fields` reaching `column`, as many as the header has.
    const QByteArrayView cell = fields[column].trimmed();
    if (cell.isEmpty())
        return true;
    double number = 0.0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
    // The whole trimmed cell must be the number: "12.5m" fails because the parse stops at 'm';
    // "inf" and "nan" parse but are refused as not finite.
    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(number)) {
        *error = QStringLiteral("%1 holds \"%2\", not a number")
                     .arg(QLatin1String(name), CellText(cell));
        return false;
    }
    *value = number;
    return true;
}

// The line without its end, and its end.
std::pair<QByteArray, QByteArray> SplitLineEnd(const QByteArray& line) {
    qsizetype end = line.size();
    // Any run of '\r' and '\n' at the end is the end, so "a,b\r\n" gives "a,b" and "\r\n".
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return {line.left(end), line.mid(end)};
}

} // namespace

QByteArray PpmCsvDepthHeaderCells() {
    return QByteArrayLiteral(",depth_lag,depth_hole,depth_bit,activity,rop");
}

void AppendPpmCsvDepthCells(QByteArray& line, const TPpmDepthCells& cells) {
    AppendFixed(line, cells.LaggedDepth);
    AppendFixed(line, cells.HoleDepth);
    AppendFixed(line, cells.BitDepth);
    line += ',';
    if (cells.Activity)
        line += QByteArray::number(*cells.Activity);
    AppendFixed(line, cells.Rop);
}

QByteArray WithPpmCsvDepthColumns(const QByteArray& headerLine) {
    const auto [text, end] = SplitLineEnd(headerLine);
    return text + PpmCsvDepthHeaderCells() + end;
}

QByteArray WithPpmCsvDepthCells(const QByteArray& line, const TPpmDepthCells& cells) {
    auto [text, end] = SplitLineEnd(line);
    AppendPpmCsvDepthCells(text, cells);
    return text + end;
}

QByteArray PpmCsvDepthUnitNote(TDepthUnit unit) {
    return unit == TDepthUnit::Foot ? QByteArrayLiteral("# depth unit: ft\n") : QByteArray();
}

TDepthUnit PpmCsvDepthUnit(const QList<QByteArray>& notes) {
    TDepthUnit unit = TDepthUnit::Metre;
    for (const QByteArray& note : notes) {
        // mid(1) drops the '#'; a later note naming a unit overrides an earlier one, and any value
        // but "ft" (case aside), such as "m" or "feet", gives metres.
        const QByteArray text = note.mid(1).trimmed();
        if (!text.startsWith("depth unit:"))
            continue;
        // sizeof counts the terminating zero, hence the minus one: the 11 characters of "depth
        // unit:" are skipped.
        const QByteArray value = text.mid(int(sizeof "depth unit:") - 1).trimmed().toLower();
        unit = value == "ft" ? TDepthUnit::Foot : TDepthUnit::Metre;
    }
    return unit;
}

TPpmDepthColumns FindPpmDepthColumns(const QStringList& columns) {
    TPpmDepthColumns found;
    // indexOf gives -1 for a name the header lacks, which ReadNumber takes as a column not there.
    found.LaggedDepth = int(columns.indexOf(QLatin1String("depth_lag")));
    found.HoleDepth = int(columns.indexOf(QLatin1String("depth_hole")));
    found.BitDepth = int(columns.indexOf(QLatin1String("depth_bit")));
    found.Activity = int(columns.indexOf(QLatin1String("activity")));
    found.Rop = int(columns.indexOf(QLatin1String("rop")));
    return found;
}

bool ReadPpmDepthCells(const QList<QByteArrayView>& fields, const TPpmDepthColumns& columns,
                       TPpmDepthCells* cells, QString* error) {
    // Stops at the first bad number: cells before it hold this line's values, those after it are
    // left as they were.
    if (!ReadNumber(fields, columns.LaggedDepth, "depth_lag", &cells->LaggedDepth, error) ||
        !ReadNumber(fields, columns.HoleDepth, "depth_hole", &cells->HoleDepth, error) ||
        !ReadNumber(fields, columns.BitDepth, "depth_bit", &cells->BitDepth, error) ||
        !ReadNumber(fields, columns.Rop, "rop", &cells->Rop, error))
        return false;
    cells->Activity.reset();
    if (columns.Activity >= 0) {
        const QByteArrayView cell = fields[columns.Activity].trimmed();
        if (!cell.isEmpty()) {
            int code = 0;
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), code);
            // A whole decimal number only: "2.0" fails because the parse stops at '.'.
            if (ec != std::errc() || end != cell.data() + cell.size()) {
                *error = QStringLiteral("activity holds \"%1\", not an activity code")
                             .arg(CellText(cell));
                return false;
            }
            cells->Activity = code;
        }
    }
    return true;
}
