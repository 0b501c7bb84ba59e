/*
 * Reads a step's heights file in one go and splits it on '\n' itself, so each line number matches
 * a text editor's count, with notes, blank lines and the header included. The first line that is
 * neither blank nor a note is parsed as the header. Later lines are filtered by the selection's
 * line range before they are parsed and by its time range after. Of the lines taken, the last
 * `cycles` are averaged into heights->Average, and the first and last averaged line numbers and
 * the last time are kept.
 */
#include "StepHeights.h"

#include "core/analysis/PpmCsv.h"

#include <QFile>

#include <vector>

bool ReadStepHeights(const QString& path, const THeightsSelection& selection, int cycles,
                     TStepHeights* heights, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: файл не открывается (%2)").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    auto fail = [&](qint64 line, const QString& fault) {
        *error = QStringLiteral("%1, строка %2: %3").arg(path).arg(line).arg(fault);
        return false;
    };
    struct TLine {
        qint64 Number;
        TPpmHeightsLine Heights;
    };
    std::vector<TLine> taken;
    TPpmCsvColumns columns;
    bool header = false;
    qint64 number = 0;
    QString fault;
    const QByteArrayView all(text);
    // When the text ends in '\n', start reaches the size and no empty last line is counted.
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        ++number;
        // Drops the '\r' of CRLF files so the last cell parses.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || IsPpmCsvNote(line))
            continue;
        if (!header) {
            if (!ParsePpmCsvHeader(line, &columns, &fault))
                return fail(number, fault);
            header = true;
            continue;
        }
        // The line range is checked before parsing, so malformed lines outside it are never
        // reported.
        if (!selection.TakesLine(number))
            continue;
        TPpmHeightsLine cells;
        if (!ParsePpmCsvHeights(line, columns, &cells, &fault))
            return fail(number, fault);
        // The time test needs the parsed cells, so lines outside a time range are still parsed and
        // can fail.
        if (!selection.TakesTime(cells.Time))
            continue;
        taken.push_back({number, cells});
    }
    if (!header)
        return fail(1, QStringLiteral("файл пуст"));
    if (taken.empty()) {
        *error = QStringLiteral("%1: нет строк высот для шага (%2)").arg(path, selection.Text());
        return false;
    }
    const size_t first =
        cycles > 0 && taken.size() > size_t(cycles) ? taken.size() - size_t(cycles) : 0;
    heights->Average.Clear();
    for (size_t k = first; k < taken.size(); ++k)
        heights->Average.Add(taken[k].Heights.Heights);
    heights->FirstLine = taken[first].Number;
    heights->LastLine = taken.back().Number;
    heights->Time =
        QDateTime::fromString(QString::fromLatin1(taken.back().Heights.Time), Qt::ISODate);
    return true;
}
