#pragma once

#include <QString>

// The folder of the table, settings and data files: the current directory unless the program
// was started with another (--workdir).
void SetWorkDir(const QString& directory);
QString WorkDir();
// The path of a file in the working folder, e.g. WorkFilePath("CalibrData.dat").
QString WorkFilePath(const QString& fileName);
