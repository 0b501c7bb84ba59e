#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251, the encoding of every text the program stores in its files. Characters that the
// code page cannot hold become '?'.
QByteArray ToCp1251(const QString& text);
QString FromCp1251(const QByteArray& bytes);
