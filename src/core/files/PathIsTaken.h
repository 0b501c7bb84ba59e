#pragma once

#include <QString>

// Whether something stands at path: a file, a folder, or a link, also one that leads nowhere.
// A file that cannot be opened but is there is not missing, and must not be made anew.
bool PathIsTaken(const QString& path);
