/*
 * Loops until size bytes arrive, because one read may return fewer; a read of zero bytes means the
 * end of the file.
 */
#include "core/files/ReadWhole.h"

#include <QIODevice>

int ReadWhole(QIODevice& file, char* into, qint64 size) {
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(into + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        got += n;
    }
    return 1;
}
