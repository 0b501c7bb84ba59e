/*
 * Turns a .ppm.csv gas record into a LAS indexed by seconds from its first record, reading the
 * file twice. The first pass checks each row (every curve cell a number, times not going back) and
 * records the span of times and the start time, which the header needs before any row is written.
 * The header is then built from the curves found in the file, and the second pass formats each row
 * with TLasWriter into a buffer that is written out each time it passes 1 MiB. Progress runs over
 * twice the file size, the first pass filling the first half. LooksLikePpmCsv recognises such a
 * file by its first bytes.
 */
#include "core/export/PpmCsvLas.h"

#include "core/export/PpmCsvReader.h"
#include "core/export/PpmLasCurves.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

struct TCurveColumn {
    int Column;
    const TPpmLasCurve* Curve;
};

bool OpenReader(QFile& file, TPpmCsvReader& reader, TLasExport& result) {
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error =
            QStringLiteral("%1: cannot be opened (%2)").arg(file.fileName(), file.errorString());
        return false;
    }
    if (!reader.ReadHeader()) {
        result.BadRecord = 1;
        result.Error = reader.ErrorText();
        return false;
    }
    return true;
}

// The values of a row in curve order after the index; false (and the reader's error set) when
// a cell is not a number.
bool RowValues(TPpmCsvReader& reader, const QList<TCurveColumn>& columns, double* values) {
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const QByteArrayView cell = reader.Field(columns[k].Column);
        // Stops at the first cell that is not a number, quoting at most 40 of its bytes.
        if (!PpmCellValue(cell, values[k])) {
            reader.Fail(
                QStringLiteral("%1 holds \"%2\", not a number")
                    .arg(QLatin1String(columns[k].Curve->Column),
                         QString::fromUtf8(cell.first(std::min<qsizetype>(cell.size(), 40)))));
            return false;
        }
    }
    return true;
}

} // namespace

bool LooksLikePpmCsv(const QByteArray& firstBytes) {
    QByteArray start = firstBytes;
    // A UTF-8 byte order mark is skipped before the header is looked at.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    // The file must start with a "time" column, alone on its line or followed by a comma, or with
    // a "# calibration" note.
    return start.startsWith("time,") || start == "time" || start.startsWith("time\n") ||
           start.startsWith("time\r") || start.startsWith("# calibration");
}

TLasExport ExportPpmCsvToLas(const QString& csvFileName, QIODevice& out, const TLasWell& well,
                             const TLasProgress& progress) {
    TLasExport result;
    QList<TCurveColumn> columns;
    TLasIndexSpan span;
    qint64 startSeconds = 0;
    QString startText;
    qint64 total = 0;
    {
        QFile file(csvFileName);
        TPpmCsvReader reader(file, csvFileName);
        if (!OpenReader(file, reader, result))
            return result;
        for (const TPpmLasCurve& curve : kPpmLasCurves) {
            const int column = reader.Column(QLatin1String(curve.Column));
            if (column > 0)
                columns.append({column, &curve});
        }
        total = 2 * file.size();
        std::vector<double> values(columns.size());
        qint64 lastLine = 0;
        while (reader.ReadRow()) {
            // The first row sets the start; every TIME value is seconds after it.
            if (span.Count() == 0) {
                startSeconds = reader.Seconds();
                startText = QString::fromLatin1(reader.TimeText());
            }
            if (!RowValues(reader, columns, values.data()))
                break;
            // Equal times are accepted; a time before the row before stops the export, naming that
            // row's line.
            if (!span.Add(double(reader.Seconds() - startSeconds))) {
                reader.Fail(QStringLiteral("its time %1 is before that of line %2")
                                .arg(QString::fromLatin1(reader.TimeText()))
                                .arg(lastLine));
                break;
            }
            lastLine = reader.LineNumber();
            if (progress && reader.LineNumber() % 8192 == 0)
                progress(file.pos(), total);
        }
        if (!reader.AtEnd()) {
            result.BadRecord = reader.LineNumber();
            result.Error = reader.ErrorText();
            return result;
        }
        if (span.Count() == 0) {
            result.Error = QStringLiteral("%1: no records").arg(csvFileName);
            return result;
        }
        if (reader.TornLine() > 0) {
            result.TornRecord = reader.TornLine();
            result.Notes.append(reader.TornLineText());
        }
    }

    TLasHeader header;
    header.Well = well;
    const QDateTime start = QDateTime::fromString(startText, Qt::ISODate);
    header.Date = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    header.Span = span;
    header.Curves.append(
        {QStringLiteral("TIME"), QStringLiteral("S"), QStringLiteral("Время от первой записи"), 0});
    for (const TCurveColumn& column : columns)
        header.Curves.append(
            {QLatin1String(column.Curve->Mnemonic), QLatin1String(column.Curve->Unit),
             QString::fromUtf8(column.Curve->Description), column.Curve->Decimals});
    header.Parameters.append(
        {QStringLiteral("STIM"), {}, startText, QStringLiteral("Время первой записи (TIME = 0)")});
    header.Parameters.append({QStringLiteral("SRC"),
                              {},
                              QFileInfo(csvFileName).fileName(),
                              QStringLiteral("Файл концентраций газов")});
    const TLasWriter writer(header);

    QFile file(csvFileName);
    TPpmCsvReader reader(file, csvFileName);
    if (!OpenReader(file, reader, result))
        return result;
    QByteArray text = writer.Header();
    std::vector<double> row(columns.size() + 1);
    // The second pass writes no more rows than the first counted, so the rows written end where
    // the ~W STOP says.
    while (result.Rows < span.Count() && reader.ReadRow()) {
        row[0] = double(reader.Seconds() - startSeconds);
        if (!RowValues(reader, columns, row.data() + 1)) {
            result.Error = reader.ErrorText();
            return result;
        }
        writer.AppendRow(text, row.data());
        ++result.Rows;
        // The text is written out each time it passes 1 MiB (1,048,576 bytes), so memory stays
        // bounded whatever the file's length.
        if (text.size() > (1 << 20)) {
            if (out.write(text) != text.size()) {
                result.Error =
                    QStringLiteral("the LAS cannot be written (%1)").arg(out.errorString());
                return result;
            }
            text.clear();
            if (progress)
                progress(total / 2 + file.pos(), total);
        }
    }
    // An error found only in the second pass, such as a row that no longer parses, is reported.
    if (!reader.ErrorText().isEmpty()) {
        result.Error = reader.ErrorText();
        return result;
    }
    // What is left after the last flush.
    if (out.write(text) != text.size())
        result.Error = QStringLiteral("the LAS cannot be written (%1)").arg(out.errorString());
    return result;
}
