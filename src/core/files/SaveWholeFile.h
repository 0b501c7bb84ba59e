#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file with new content as one step: the bytes go to a temporary file beside it that
// takes the file's place only when every byte is written, so a full disk or a crash during the
// save never costs the previous content. When the file could not be written the previous file
// stays as it was: NotOpened when the temporary file could not be opened, NotWritten when the
// bytes did not all reach it or it could not take the file's place.
enum class TWholeFileSave { Saved, NotOpened, NotWritten };
TWholeFileSave ReplaceWholeFile(const QString& path, const QByteArray& content);

// The same; false when the file could not be written.
inline bool SaveWholeFile(const QString& path, const QByteArray& content) {
    return ReplaceWholeFile(path, content) == TWholeFileSave::Saved;
}
