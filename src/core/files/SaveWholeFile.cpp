#include "core/files/SaveWholeFile.h"

#include <QSaveFile>

bool SaveWholeFile(const QString& path, const QByteArray& content) {
    // Unbuffered, so that the result of the write is what reached the disk: a buffered short
    // write would only surface (or not) when the buffer is flushed.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written)
        written = file.write(content) == content.size();
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    return written;
}
