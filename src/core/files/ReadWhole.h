#pragma once

#include <QtGlobal>

class QIODevice;

// Reads exactly size bytes of a table file. Returns 1 when read, 0 at the end of the file (also
// when only part of the bytes were left: a short file is not an error), -1 on a read error.
int ReadWhole(QIODevice& file, char* into, qint64 size);
