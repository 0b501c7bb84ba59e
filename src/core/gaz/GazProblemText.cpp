/*
 * Builds the texts on a .gaz file's rejected records and leftover bytes from one table of patterns
 * per language. Each message is a pattern with %N placeholders filled in by QString::arg; a
 * record's text is its number prefix followed by the wording of its kind.
 */
#include "core/gaz/GazProblemText.h"

#include "core/gaz/GazRecord.h"

namespace {

// Patterns in UTF-8, each with the placeholders its comment names.
struct TWording {
    const char* record;          // %1 the record number
    const char* notADate;        // %1 the field
    const char* notATime;        // %1 the field
    const char* notAPercentage;  // %1 the range, %2 the value
    const char* rangeNotANumber; // %1 the range, %2 the value
    const char* fieldNotANumber; // %1 the date or time field
    const char* moreProblems;    // %1 the count
    const char* trailingBytes;   // %1 the bytes left over, %2 the record size
};

const TWording kEnglish{
    "record %1: ",
    "the date field %1 is not a date",
    "the time field %1 is not a time of day",
    "range %1 holds %2, not a percentage",
    "range %1 holds %2, not a number",
    "the date or time field holds %1, not a number",
    "%1 more records left out that make no sense",
    "the last %1 bytes are not a whole record (%2 bytes) and were not read",
};

const TWording kRussian{
    "запись %1: ",
    "поле даты %1 не является датой",
    "поле времени %1 не является временем суток",
    "диапазон %1 содержит %2, это не процент",
    "диапазон %1 содержит %2, это не число",
    "поле даты или времени содержит %1, это не число",
    "ещё записей с ошибками: %1",
    "Последние %1 байт файла не составляют целой записи (%2 байт) и не прочитаны.",
};

// Any language other than Russian gets the English wording.
const TWording& Wording(TGazTextLanguage language) {
    return language == TGazTextLanguage::Russian ? kRussian : kEnglish;
}

QString Text(const char* pattern) {
    return QString::fromUtf8(pattern);
}

} // namespace

QString GazProblemText(const TGazProblem& problem, TGazTextLanguage language) {
    const TWording& wording = Wording(language);
    const QString where = Text(wording.record).arg(problem.Number);
    // Nine significant digits are enough to give back any float value in full.
    const QString value = QString::number(double(problem.Value), 'g', 9);
    switch (problem.Kind) {
    case TGazProblem::NotADate:
        return where + Text(wording.notADate).arg(value);
    case TGazProblem::NotATime:
        return where + Text(wording.notATime).arg(value);
    case TGazProblem::NotAPercentage:
        // Slots are counted from 0 in the record but named from 1 in the text.
        return where + Text(wording.notAPercentage).arg(problem.Slot + 1).arg(value);
    case TGazProblem::NotANumber:
        // A negative slot marks the date or time field rather than a range.
        if (problem.Slot >= 0)
            return where + Text(wording.rangeNotANumber).arg(problem.Slot + 1).arg(value);
        return where + Text(wording.fieldNotANumber).arg(value);
    }
    // A kind outside the switch gets the record prefix alone.
    return where;
}

QString GazProblemText(const QString& fileName, const TGazProblem& problem) {
    // The form naming the file is always English.
    return fileName + QStringLiteral(", ") + GazProblemText(problem, TGazTextLanguage::English);
}

QString GazMoreProblemsText(qint64 count, TGazTextLanguage language) {
    return Text(Wording(language).moreProblems).arg(count);
}

QString GazTrailingBytesText(qint64 bytes, TGazTextLanguage language) {
    // The record size in the text is kGazRecordSize itself.
    return Text(Wording(language).trailingBytes).arg(bytes).arg(kGazRecordSize);
}
