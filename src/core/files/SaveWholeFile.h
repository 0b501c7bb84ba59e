#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file with new content as one step: the bytes go to a temporary file beside it that
// takes the file's place only when every byte is written, so a full disk or a crash during the
// save never costs the previous content. False when the file could not be written; the previous
// file then stays as it was.
bool SaveWholeFile(const QString& path, const QByteArray& content);
