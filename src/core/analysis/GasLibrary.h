#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The gas library: for every gas its names, its sensitivity relative to nitrogen and its fragment
// pattern, from which the analysis models the peak heights of a mixture.
//
// The file GasLibrary.ini is UTF-8 text, one section per gas, named by its short name:
//
//   ; a comment
//   [C1]
//   name = Метан
//   formula = CH4
//   sensitivity = 1.6
//   pattern = 16:100, 15:86, 14:16, 13:8
//   las = C1
//   wits = 1212
//
// Numbers take a decimal point whatever the locale. sensitivity and pattern are required; las
// and wits may be left out (no LAS curve, WITS item 0). A pattern lists m/z (1 ... 250) with
// its relative intensity (not negative, at least one above 0; any scale, the largest is the
// base peak).

inline constexpr int kLowestLibraryMass = 1;
inline constexpr int kHighestLibraryMass = 250;

struct TLibraryGas {
    QString ShortName; // the section's name: "C1", "iC4", "CO2"
    QString Name;      // "Метан"
    QString Formula;   // "CH4"
    double Sensitivity = 1.0;
    // (m/z, relative intensity) in the file's order.
    std::vector<std::pair<int, double>> Pattern;
    QString LasMnemonic; // empty when the gas has none
    int WitsItem = 0;    // 0 when the gas has none

    // The m/z of the largest intensity (the first of equal ones).
    int BaseMass() const;
};

struct TGasLibrary {
    std::vector<TLibraryGas> Gases; // in the file's order

    const TLibraryGas* Find(const QString& shortName) const;
};

// Parses the text of a library. On a fault returns nothing and sets *error to one line naming
// the file (fileName as given), the line and the fault; never half a library.
std::optional<TGasLibrary> ParseGasLibrary(const QByteArray& text, const QString& fileName,
                                           QString* error);

// Reads and parses a library file; a file that cannot be opened is a fault naming the file.
std::optional<TGasLibrary> LoadGasLibraryFile(const QString& path, QString* error);
