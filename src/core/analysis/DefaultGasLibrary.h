#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/analysis/GasLibrary.h"

// The gas library shipped with the program and its file in the working folder.

inline const QString kGasLibraryFileName = QStringLiteral("GasLibrary.ini");

// The text of the shipped GasLibrary.ini, with the sources of its values in its comments.
QByteArray DefaultGasLibraryText();

// Writes the shipped library to GasLibrary.ini in the folder (the working folder when none is
// named) unless a file of that name is there already (the operator's file is never replaced).
// True when the file exists afterwards.
bool WriteDefaultGasLibraryIfMissing(const QString& folder);
bool WriteDefaultGasLibraryIfMissing();

// Loads GasLibrary.ini from the folder (the working folder when none is named). On a fault one
// error box names the file, the line and the fault, and nothing is returned: the program then
// runs without concentrations.
std::optional<TGasLibrary> LoadWorkGasLibrary(const QString& folder);
std::optional<TGasLibrary> LoadWorkGasLibrary();
