// GasLibrary.ini with any content: the parser gives a whole library or one fault naming the file
// and a line of the text, never both; every gas of a library has a unique short name of Latin
// letters, digits and '_', a sensitivity above 0 and a pattern of distinct m/z in 1 ... 250 with
// intensities not below 0 and one above it; and the library written out as a file reads back as
// the same library.

#include "FuzzTarget.h"

#include "core/analysis/GasLibrary.h"

#include <cmath>
#include <set>

namespace {

// Passed to the parser and to FuzzCheckFault, so the fault prefix is checked against the same
// name.
const QString kFileName = QStringLiteral("GasLibrary.ini");

// Compares UTF-16 code units with ASCII ranges, so a Cyrillic letter or a space fails, and an
// empty name fails before the loop.
bool IsShortName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
              u == '_'))
            return false;
    }
    return true;
}

QByteArray Number(double value) {
    // Seventeen significant digits are enough for every double to read back to the same bits,
    // which SameGas's == on Sensitivity relies on.
    return QByteArray::number(value, 'g', 17);
}

// The library as a file, every field written.
QByteArray LibraryText(const TGasLibrary& library) {
    // A comment line comes first, so the parser has to skip it before the first section.
    QByteArray text = "; written again\n";
    for (const TLibraryGas& gas : library.Gases) {
        text += '[' + gas.ShortName.toUtf8() + "]\n";
        text += "name = " + gas.Name.toUtf8() + '\n';
        text += "formula = " + gas.Formula.toUtf8() + '\n';
        text += "sensitivity = " + Number(gas.Sensitivity) + '\n';
        text += "pattern = ";
        for (size_t k = 0; k < gas.Pattern.size(); ++k) {
            // Pairs are written "m/z:intensity" and separated by ", ": a pattern {{28, 100}, {14,
            // 7.5}} gives "28:100, 14:7.5".
            text += (k > 0 ? ", " : "") + QByteArray::number(gas.Pattern[k].first) + ':' +
                    Number(gas.Pattern[k].second);
        }
        // The leading '\n' ends the pattern line, which the loop leaves open.
        text += "\nlas = " + gas.LasMnemonic.toUtf8() + '\n';
        text += "wits = " + QByteArray::number(gas.WitsItem) + "\n\n";
    }
    return text;
}

bool SameGas(const TLibraryGas& a, const TLibraryGas& b) {
    // Pattern is compared as a whole, so its pairs must come back in the same order.
    return a.ShortName == b.ShortName && a.Name == b.Name && a.Formula == b.Formula &&
           a.Sensitivity == b.Sensitivity && a.Pattern == b.Pattern &&
           a.LasMnemonic == b.LasMnemonic && a.WitsItem == b.WitsItem;
}

void CheckGas(const TLibraryGas& gas) {
    FuzzCheck(IsShortName(gas.ShortName), "a short name is not Latin letters, digits and '_'");
    FuzzCheck(std::isfinite(gas.Sensitivity) && gas.Sensitivity > 0.0,
              "a sensitivity is not a finite number above 0");
    FuzzCheck(!gas.Pattern.empty(), "a gas has no pattern");
    std::set<int> masses;
    bool aboveZero = false;
    for (const auto& [mass, intensity] : gas.Pattern) {
        FuzzCheck(mass >= kLowestLibraryMass && mass <= kHighestLibraryMass,
                  "a pattern's m/z is outside 1 ... 250");
        FuzzCheck(masses.insert(mass).second, "a pattern names an m/z twice");
        FuzzCheck(std::isfinite(intensity) && intensity >= 0.0,
                  "a pattern's intensity is below 0 or not finite");
        aboveZero = aboveZero || intensity > 0.0;
    }
    FuzzCheck(aboveZero, "a pattern has no intensity above 0");
    // BaseMass() has to be one of the pattern's own masses.
    FuzzCheck(masses.count(gas.BaseMass()) == 1, "the base peak is not in the pattern");
    FuzzCheck(gas.WitsItem >= 0, "a WITS item is negative");
    // A line break in Name or LasMnemonic would split its written line, and LibraryText could not
    // read back as the same gas.
    FuzzCheck(!gas.Name.contains(QLatin1Char('\n')) && !gas.LasMnemonic.contains(QLatin1Char('\n')),
              "a text field holds a line break");
}

} // namespace

DIRON_FUZZ_TARGET(gas_library) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<TGasLibrary> library = ParseGasLibrary(text, kFileName, &error);
    if (!library) {
        FuzzCheckFault(error, kFileName, text);
        return;
    }
    // A text with no sections must give a fault, not an empty library.
    FuzzCheck(!library->Gases.empty(), "a library without gases was accepted");
    std::set<QString> names;
    for (const TLibraryGas& gas : library->Gases) {
        CheckGas(gas);
        FuzzCheck(names.insert(gas.ShortName).second, "two gases have the same short name");
        // Find has to return the address of this very element, not a copy or another gas of the
        // same name.
        FuzzCheck(library->Find(gas.ShortName) == &gas, "a gas is not found by its short name");
    }

    QString againError;
    const std::optional<TGasLibrary> again =
        ParseGasLibrary(LibraryText(*library), kFileName, &againError);
    FuzzCheck(again.has_value(),
              QStringLiteral("the library written out does not read back: ") + againError);
    // again is dereferenced only after the check above, which throws when the reparse failed.
    FuzzCheck(again->Gases.size() == library->Gases.size(),
              "the library written out reads back with other gases");
    for (size_t k = 0; k < again->Gases.size(); ++k)
        FuzzCheck(SameGas(again->Gases[k], library->Gases[k]),
                  "a gas written out reads back different");
}
