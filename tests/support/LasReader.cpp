/*
 * Reads LAS 2.0 bytes into a TLasFile and checks them strictly, stopping at the first fault with
 * its line in Error. ReadLas walks line views, tracking the current section and those seen: ~V,
 * ~W, ~C and ~P lines go through SplitLasLine into their lists, ~O lines are kept whole, and ~A
 * rows are split into cells and parsed by CNumber. Opening ~A checks the header, and the end
 * checks STRT, STOP and STEP against the index column.
 */
#include "LasReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Returns the first line's value for this mnemonic, or a null QString when no line has it; the ~A
// checks test for that null.
QString ValueOf(const QList<TLasLine>& lines, const QString& mnemonic) {
    for (const TLasLine& line : lines) {
        if (line.Mnemonic == mnemonic)
            return line.Value;
    }
    return QString();
}

// A comma, or "nan" and "inf", are no number: no reader takes them.
bool CNumber(QByteArrayView text, double& value);

// toLatin1 turns a character outside Latin-1 into '?', which the byte check then refuses.
bool CNumber(const QString& text, double& value) {
    return CNumber(QByteArrayView(text.toLatin1()), value);
}

// Only digits, '.', signs and e pass the scan, and from_chars must use every byte; it takes no
// leading '+', so "+1", "1.5-2" and an empty text are refused.
bool CNumber(QByteArrayView text, double& value) {
    for (const char c : text) {
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Picks the path ReadLas reads an ~A line by: as bytes, or as decoded text.
bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The cells of a ~A row: what lies between the spaces.
void SplitCells(QByteArrayView row, QList<QByteArrayView>& cells) {
    // Splits on single spaces and drops empty runs: "1  2 " gives two cells; a tab stays in a
    // cell, where CNumber refuses it.
    cells.clear();
    for (qsizetype from = 0; from < row.size();) {
        qsizetype space = row.indexOf(' ', from);
        if (space < 0)
            space = row.size();
        if (space > from)
            cells.append(row.sliced(from, space - from));
        from = space + 1;
    }
}

} // namespace

QString TLasFile::WellValue(const QString& mnemonic) const {
    return ValueOf(Well, mnemonic);
}

QString TLasFile::ParameterValue(const QString& mnemonic) const {
    return ValueOf(Parameters, mnemonic);
}

// -1 when no curve has this mnemonic, else its column in each of Rows, as rows keep the order of
// ~C.
int TLasFile::Curve(const QString& mnemonic) const {
    return int(CurveMnemonics().indexOf(mnemonic));
}

QStringList TLasFile::CurveMnemonics() const {
    QStringList names;
    for (const TLasLine& curve : Curves)
        names.append(curve.Mnemonic);
    return names;
}

// The mnemonic lies before the first dot, the unit from there to the next space, the value up to
// the last colon, the description after: "DEPT.M 1500.0 : depth" gives DEPT, M, 1500.0, depth.
// False without a dot, or with the last colon before it.
bool SplitLasLine(const QString& line, TLasLine& parts) {
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    if (dot < 0 || colon < dot)
        return false;
    // Through views: one string made for each part.
    const QStringView view(line);
    parts.Mnemonic = view.left(dot).trimmed().toString();
    qsizetype space = line.indexOf(QLatin1Char(' '), dot);
    // With no space before the colon the unit runs to the colon: "STRT.M:x" gives unit M and an
    // empty value.
    if (space < 0 || space > colon)
        space = colon;
    parts.Unit = view.mid(dot + 1, space - dot - 1).toString();
    parts.Value = view.mid(space, colon - space).trimmed().toString();
    parts.Description = view.mid(colon + 1).trimmed().toString();
    return true;
}

TLasFile ReadLas(const QByteArray& bytes) {
    TLasFile las;
    // The lines as views into the bytes, without a copy of each.
    QList<QByteArrayView> lines;
    lines.reserve(bytes.count('\n') + 1);
    for (qsizetype from = 0;;) {
        const qsizetype end = bytes.indexOf('\n', from);
        lines.append(QByteArrayView(bytes).sliced(from, (end < 0 ? bytes.size() : end) - from));
        if (end < 0)
            break;
        from = end + 1;
    }
    // Section ranks: V, W and C (below 3) must come in this order, while P and O only need ~C
    // before them and ~A needs all three.
    const QString order = QStringLiteral("VWCPOA");
    QString seen;
    QChar section;
    // NaN until ~A parses NULL from ~W, which it must have seen, so every row is read with the
    // file's null value.
    double nullValue = std::numeric_limits<double>::quiet_NaN();
    // Sets Error with a 1-based line number and returns las, so the loop can return fail(...);
    // readRow drops the returned copy.
    auto fail = [&](qsizetype index, const QString& why) {
        las.Error = QStringLiteral("line %1: %2").arg(index + 1).arg(why);
        return las;
    };
    // A data row: false after its fault.
    auto readRow = [&](qsizetype n, const QList<QByteArrayView>& cells) {
        // Each row needs one value per ~C curve: three cells under four curves stop the read.
        if (cells.size() != las.Curves.size()) {
            fail(
                n,
                QStringLiteral("%1 values for %2 curves").arg(cells.size()).arg(las.Curves.size()));
            return false;
        }
        std::vector<double> row;
        row.reserve(size_t(cells.size()));
        for (const QByteArrayView cell : cells) {
            double value = 0.0;
            if (!CNumber(cell, value)) {
                fail(n, QStringLiteral("\"%1\" is not a C number").arg(QString::fromUtf8(cell)));
                return false;
            }
            // A value equal to NULL is kept as NaN, so tests see missing samples as NaN.
            row.push_back(value == nullValue ? std::numeric_limits<double>::quiet_NaN() : value);
        }
        // The index may repeat but never go down; NaN compares false here, so a NULL index is
        // caught by the next check instead.
        if (!las.Rows.empty() && row[0] < las.Rows.back()[0]) {
            fail(n, QStringLiteral("the index goes back"));
            return false;
        }
        if (std::isnan(row[0])) {
            fail(n, QStringLiteral("the index is NULL"));
            return false;
        }
        las.Rows.push_back(std::move(row));
        return true;
    };
    QList<QByteArrayView> cells;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // CRLF lines lose the carriage return here, so they read like LF lines.
        QByteArrayView bytes = lines[n];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // The rows of ~A in ASCII, as a writer makes them, are read as bytes, without a string
        // for each line and cell; a line of other characters as text, in which a space that is
        // not ASCII can make it blank.
        if (section == QLatin1Char('A') && !bytes.startsWith('~') && IsAscii(bytes)) {
            const QByteArrayView trimmed = bytes.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith('#'))
                continue;
            // The untrimmed bytes are split, as SplitCells drops the outer spaces itself.
            SplitCells(bytes, cells);
            if (!readRow(n, cells))
                return las;
            continue;
        }
        // Other lines are decoded as UTF-8, so trimming also removes non-ASCII spaces and a line
        // of only those counts as blank.
        const QString line = QString::fromUtf8(bytes);
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('~'))) {
            // The letter after ~ is upper-cased, so ~a and ~Ascii both open ~A; a lone ~ gives a
            // null letter, an unknown section.
            section = line.size() > 1 ? line[1].toUpper() : QChar();
            const qsizetype rank = order.indexOf(section);
            if (rank < 0)
                return fail(n, QStringLiteral("unknown section ~%1").arg(section));
            if (seen.contains(section))
                return fail(n, QStringLiteral("section ~%1 comes twice").arg(section));
            if (section == QLatin1Char('A') &&
                (!seen.contains(QLatin1Char('V')) || !seen.contains(QLatin1Char('W')) ||
                 !seen.contains(QLatin1Char('C'))))
                return fail(n, QStringLiteral("~A before ~V, ~W and ~C"));
            // A V, W or C section after one of equal or later rank fails: ~V ~C ~W stops at ~W.
            if (!seen.isEmpty() && rank < 3 && order.indexOf(seen.back()) >= rank)
                return fail(n, QStringLiteral("~%1 out of order").arg(section));
            if (seen.isEmpty() && section != QLatin1Char('V'))
                return fail(n, QStringLiteral("the first section is not ~V"));
            if (rank >= 3 && !seen.contains(QLatin1Char('C')))
                return fail(n, QStringLiteral("~%1 before ~C").arg(section));
            seen += section;
            if (section == QLatin1Char('A')) {
                if (las.Curves.isEmpty())
                    return fail(n, QStringLiteral("no curves"));
                // The first ~C curve is the index column and must carry one of these four names.
                const QString index = las.Curves.first().Mnemonic;
                if (!QStringList{"DEPT", "DEPTH", "TIME", "INDEX"}.contains(index))
                    return fail(n, QStringLiteral("the first curve %1 is no index").arg(index));
                const QStringList wanted = {"STRT", "STOP", "STEP", "NULL", "COMP",
                                            "WELL", "FLD",  "LOC",  "SRVC", "DATE"};
                for (const QString& mnemonic : wanted) {
                    if (las.WellValue(mnemonic).isNull())
                        return fail(n, QStringLiteral("~W has no %1").arg(mnemonic));
                }
                if (las.WellValue("UWI").isNull() && las.WellValue("API").isNull())
                    return fail(n, QStringLiteral("~W has neither UWI nor API"));
                if (las.WellValue("PROV").isNull() && las.WellValue("CTRY").isNull() &&
                    las.WellValue("CNTY").isNull() && las.WellValue("STAT").isNull())
                    return fail(n, QStringLiteral("~W has no PROV, CNTY, STAT or CTRY"));
                // The versions are compared as text, so VERS 2.00 is refused as well.
                if (ValueOf(las.Version, "VERS") != QLatin1String("2.0") ||
                    ValueOf(las.Version, "WRAP") != QLatin1String("NO"))
                    return fail(n, QStringLiteral("~V is not VERS 2.0, WRAP NO"));
                if (!CNumber(las.WellValue("NULL"), nullValue))
                    return fail(n, QStringLiteral("NULL is not a number"));
            }
            continue;
        }
        if (section.isNull())
            return fail(n, QStringLiteral("text before the first section"));
        if (section == QLatin1Char('O')) {
            las.Other.append(line);
            continue;
        }
        if (section == QLatin1Char('A')) {
            // An ~A row with non-ASCII bytes is split on ASCII spaces only, so a non-ASCII space
            // between values stays in a cell and fails CNumber.
            const QByteArray utf8 = line.toUtf8();
            SplitCells(utf8, cells);
            if (!readRow(n, cells))
                return las;
            continue;
        }
        TLasLine parts;
        if (!SplitLasLine(line, parts))
            return fail(n, QStringLiteral("no dot or no colon: %1").arg(line));
        // Names with an inner space, as in "DEPT X.M", are refused; outer spaces were already
        // trimmed.
        if (parts.Mnemonic.isEmpty() || parts.Mnemonic.contains(QLatin1Char(' ')))
            return fail(n, QStringLiteral("bad mnemonic \"%1\"").arg(parts.Mnemonic));
        // A section is read once, so a mnemonic comes twice when its section's lines have it.
        QList<TLasLine>& items = section == QLatin1Char('V')   ? las.Version
                                 : section == QLatin1Char('W') ? las.Well
                                 : section == QLatin1Char('C') ? las.Curves
                                                               : las.Parameters;
        if (items.isEmpty())
            items.reserve(16); // the lines of a section, without growing the list line by line
        if (std::any_of(items.begin(), items.end(),
                        [&](const TLasLine& item) { return item.Mnemonic == parts.Mnemonic; }))
            return fail(n, QStringLiteral("mnemonic %1 comes twice").arg(parts.Mnemonic));
        items.append(std::move(parts));
    }
    // A section opened after ~A, such as ~P or ~O, passes the order checks but fails here.
    if (!seen.endsWith(QLatin1Char('A')))
        return fail(lines.size() - 1, QStringLiteral("no ~A at the end"));
    if (las.Rows.empty())
        return fail(lines.size() - 1, QStringLiteral("no data"));

    double start = 0, stop = 0, step = 0;
    if (!CNumber(las.WellValue("STRT"), start) || !CNumber(las.WellValue("STOP"), stop) ||
        !CNumber(las.WellValue("STEP"), step))
        return fail(0, QStringLiteral("STRT, STOP or STEP is not a number"));
    // Compared exactly as doubles: STRT 1500.0 matches a first index of 1500.00, not one of
    // 1500.05.
    if (start != las.Rows.front()[0] || stop != las.Rows.back()[0])
        return fail(0, QStringLiteral("STRT/STOP %1/%2 are not the first and last index %3/%4")
                           .arg(start)
                           .arg(stop)
                           .arg(las.Rows.front()[0])
                           .arg(las.Rows.back()[0]));
    // Indexes are decimal text: 1500.1 - 1500.0 is not 0.1 in binary, so steps are the same when
    // they differ by less than a millionth of the step, as viewers take them.
    bool regular = las.Rows.size() > 1;
    // A single row has no step, so STEP must then be 0.
    const double firstStep = regular ? las.Rows[1][0] - las.Rows[0][0] : 0.0;
    // Relative tolerance: a first step of 0.1 allows 1e-7 of drift, a first step of 0 allows none;
    // steps of 0.1 then 0.2 make the index irregular.
    const double tolerance = 1e-6 * std::fabs(firstStep);
    for (size_t k = 1; k < las.Rows.size(); ++k) {
        if (std::fabs((las.Rows[k][0] - las.Rows[k - 1][0]) - firstStep) > tolerance)
            regular = false;
    }
    const double expectedStep = regular ? firstStep : 0.0;
    // STEP must be within tolerance of the expected one and zero exactly when it is: STEP 0.1 over
    // an irregular index fails, as does STEP 0 over a regular one.
    if (std::fabs(step - expectedStep) > tolerance || (step == 0.0) != (expectedStep == 0.0))
        return fail(0,
                    QStringLiteral("STEP %1 where the index gives %2").arg(step).arg(expectedStep));
    return las;
}
