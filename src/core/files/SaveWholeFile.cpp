#include "core/files/SaveWholeFile.h"

#include <QSaveFile>

TWholeFileSave ReplaceWholeFile(const QString& path, const QByteArray& content) {
    // Unbuffered, so that the result of the write is what reached the disk: a buffered short
    // write would only surface (or not) when the buffer is flushed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return TWholeFileSave::NotOpened;
    if (file.write(content) != content.size() || !file.commit()) {
        file.cancelWriting();
        return TWholeFileSave::NotWritten;
    }
    return TWholeFileSave::Saved;
}
