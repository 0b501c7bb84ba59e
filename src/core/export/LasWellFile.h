#pragma once

#include "core/export/LasWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The well header of LAS files as a small UTF-8 text of key=value lines, one per value:
//   company=...  well=...  field=...  location=...  service=...  uwi=...  country=...
// Blank lines and lines beginning with '#' are skipped; spaces around keys and values are not
// part of them. The program keeps the operator's values in such a file and diron-gaz reads one
// with --header.

// The keys in the order above.
QStringList LasWellKeys();

// Sets the field of `key` (one of LasWellKeys()); false for any other key.
bool SetLasWellValue(TLasWell& well, const QString& key, const QString& value);

// False for an unknown key or a line without '=': *error then names the line by its number.
bool ParseLasWellText(const QByteArray& text, TLasWell& well, QString* error);
QByteArray LasWellText(const TLasWell& well);

// The file's values over `well`; false when it cannot be read or is malformed (*error says why,
// naming the file).
bool ReadLasWellFile(const QString& path, TLasWell& well, QString* error);
