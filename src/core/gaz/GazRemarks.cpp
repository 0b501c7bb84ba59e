/*
 * Gathers a file's problems into one Russian text for the operator, headed by the file name in the
 * platform's separators, or returns an empty string when there is nothing to report.
 */
#include "core/gaz/GazRemarks.h"

#include "core/gaz/GazProblemText.h"

#include <QDir>
#include <QStringList>

QString GazRemarksText(const QString& fileName, const QList<TGazProblem>& problems,
                       qint64 badRecords, qint64 trailingBytes) {
    QStringList lines;
    for (const TGazProblem& problem : problems)
        lines.append(GazProblemText(problem, TGazTextLanguage::Russian));
    if (badRecords > problems.size())
        lines.append(GazMoreProblemsText(badRecords - problems.size(), TGazTextLanguage::Russian));
    // A closing line, only when at least one record was skipped, saying the bad records were left
    // out and the rest read.
    if (badRecords > 0)
        lines.append(QStringLiteral("Записи с ошибками пропущены, остальные прочитаны."));
    if (trailingBytes > 0)
        lines.append(GazTrailingBytesText(trailingBytes, TGazTextLanguage::Russian));
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Файл %1:\n").arg(QDir::toNativeSeparators(fileName)) +
           lines.join(QLatin1Char('\n'));
}
