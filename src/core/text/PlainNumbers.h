#pragma once

#include <QString>

// Numbers of the program's own text files: a decimal point whatever the locale, the whole text
// (blanks round it aside) and nothing else, a double also finite.
bool ParsePlainDouble(const QString& text, double* value);
bool ParsePlainInt(const QString& text, int* value);

// A gas short name as the files write it: Latin letters, digits and '_', not empty.
bool IsGasShortName(const QString& name);

// A text as a message names it: «text».
QString Quoted(const QString& text);
