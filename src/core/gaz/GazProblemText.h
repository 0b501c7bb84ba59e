#pragma once

#include "core/gaz/GazReader.h"

#include <QString>

// The texts on what was wrong in a .gaz file, written once in both languages the program speaks:
// English for diron-gaz, whose every message is English, Russian for the operator's windows.
enum class TGazTextLanguage { English, Russian };

// One record left out, without the file: "record 7: the date field 91331 is not a date",
// "запись 7: поле даты 91331 не является датой".
QString GazProblemText(const TGazProblem& problem, TGazTextLanguage language);
// "RUN.gaz, record 7: the date field 91331 is not a date", naming the file as given.
QString GazProblemText(const QString& fileName, const TGazProblem& problem);
// The records left out beyond the ones kept in full: "3 more records left out that make no sense".
QString GazMoreProblemsText(qint64 count, TGazTextLanguage language);
// An incomplete last record: "the last 40 bytes are not a whole record (80 bytes) and were not
// read".
QString GazTrailingBytesText(qint64 bytes, TGazTextLanguage language);
