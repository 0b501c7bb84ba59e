/*
 * QFileInfo::exists follows links, so isSymLink also counts a link whose target is missing.
 */
#include "core/files/PathIsTaken.h"

#include <QFileInfo>

bool PathIsTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
