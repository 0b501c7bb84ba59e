#include "core/gaz/GazRemarks.h"

#include "core/gaz/GazRecord.h"

#include <QDir>
#include <QStringList>

namespace {

QString ValueText(float value) {
    return QString::number(double(value), 'g', 9);
}

QString ProblemLine(const TGazProblem& problem) {
    const QString where = QStringLiteral("запись %1: ").arg(problem.Number);
    const QString value = ValueText(problem.Value);
    switch (problem.Kind) {
    case TGazProblem::NotADate:
        return where + QStringLiteral("поле даты %1 не является датой").arg(value);
    case TGazProblem::NotATime:
        return where + QStringLiteral("поле времени %1 не является временем суток").arg(value);
    case TGazProblem::NotAPercentage:
        return where + QStringLiteral("диапазон %1 содержит %2, это не процент")
                           .arg(problem.Slot + 1)
                           .arg(value);
    case TGazProblem::NotANumber:
        if (problem.Slot >= 0)
            return where + QStringLiteral("диапазон %1 содержит %2, это не число")
                               .arg(problem.Slot + 1)
                               .arg(value);
        return where + QStringLiteral("поле даты или времени содержит %1, это не число").arg(value);
    }
    return where;
}

} // namespace

QString GazRemarksText(const QString& fileName, const QList<TGazProblem>& problems,
                       qint64 badRecords, qint64 trailingBytes) {
    QStringList lines;
    for (const TGazProblem& problem : problems)
        lines.append(ProblemLine(problem));
    if (badRecords > problems.size())
        lines.append(
            QStringLiteral("ещё записей с ошибками: %1").arg(badRecords - problems.size()));
    if (badRecords > 0)
        lines.append(QStringLiteral("Записи с ошибками пропущены, остальные прочитаны."));
    if (trailingBytes > 0)
        lines.append(QStringLiteral("Последние %1 байт файла не составляют целой записи (%2 байт) "
                                    "и не прочитаны.")
                         .arg(trailingBytes)
                         .arg(kGazRecordSize));
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Файл %1:\n").arg(QDir::toNativeSeparators(fileName)) +
           lines.join(QLatin1Char('\n'));
}
