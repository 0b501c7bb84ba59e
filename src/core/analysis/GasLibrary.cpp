/*
 * Turns the INI text of a gas library into a TGasLibrary through the two handlers given to
 * ReadIniSections, which share the current TSectionState and the set of section names seen so far.
 * A section's gas is appended only when the next header or the end of the text closes it and
 * FinishSection finds both required fields. The first fault stops the read, and ParseGasLibrary
 * turns it into one line of text, so a caller gets either the whole library or none. BaseMass and
 * Find answer lookups on the parsed gases.
 */
#include "core/analysis/GasLibrary.h"

#include "core/analysis/MassValueList.h"
#include "core/text/IniSections.h"
#include "core/text/PlainNumbers.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace {

using TFault = TIniFault;

std::optional<TFault> ParsePattern(const QString& value, int line,
                                   std::vector<std::pair<int, double>>* pattern) {
    const TMassValueTexts texts{
        QStringLiteral("m/z:интенсивность"), [](const QString& written, int mass) {
            return QStringLiteral("отрицательная интенсивность %1 у m/z %2").arg(written).arg(mass);
        }};
    // ParseMassValueList already checks range, duplicates and negatives; this adds only that the
    // pattern is not all zeros, so "16:0, 15:0" passes the list check but fails here.
    if (std::optional<TFault> fault = ParseMassValueList(value, line, texts, pattern))
        return fault;
    const bool anyAboveZero = std::any_of(pattern->begin(), pattern->end(),
                                          [](const auto& peak) { return peak.second > 0.0; });
    if (!anyAboveZero)
        return TFault{line, QStringLiteral("в спектре нет ни одной интенсивности больше 0")};
    return std::nullopt;
}

// The fields of one section as they are read, with the lines they were found on.
struct TSectionState {
    TLibraryGas Gas;
    // A missing required field has no line of its own, so it is reported at this header line.
    int HeaderLine = 0;
    // Keys seen in this section: used both to refuse a repeated key and by FinishSection to check
    // the required ones.
    std::set<QString> Fields;
};

// Only sensitivity and pattern are required; Name, Formula, LasMnemonic and WitsItem keep their
// defaults when absent.
std::optional<TFault> FinishSection(const TSectionState& section) {
    for (const char* required : {"sensitivity", "pattern"}) {
        if (section.Fields.count(QString::fromLatin1(required)) == 0)
            return TFault{section.HeaderLine,
                          QStringLiteral("в разделе [%1] нет поля %2")
                              .arg(section.Gas.ShortName, Quoted(QString::fromLatin1(required)))};
    }
    return std::nullopt;
}

std::optional<TFault> ParseField(const QString& key, const QString& value, int line,
                                 TSectionState* section) {
    TLibraryGas& gas = section->Gas;
    if (key == QLatin1String("name")) {
        gas.Name = value;
    } else if (key == QLatin1String("formula")) {
        gas.Formula = value;
    } else if (key == QLatin1String("sensitivity")) {
        if (!ParsePlainDouble(value, &gas.Sensitivity))
            return TFault{line, QStringLiteral("неверное число %1").arg(Quoted(value))};
        // Written as a negated comparison so that NaN is refused along with 0 and negative values.
        if (!(gas.Sensitivity > 0.0))
            return TFault{line, QStringLiteral("чувствительность должна быть больше 0")};
    } else if (key == QLatin1String("pattern")) {
        return ParsePattern(value, line, &gas.Pattern);
    } else if (key == QLatin1String("las")) {
        gas.LasMnemonic = value;
    } else if (key == QLatin1String("wits")) {
        // 0 is accepted and equals the default, which the header gives as "no WITS item".
        if (!ParsePlainInt(value, &gas.WitsItem) || gas.WitsItem < 0)
            return TFault{line, QStringLiteral("неверный номер WITS %1").arg(Quoted(value))};
    } else {
        return TFault{line, QStringLiteral("неизвестное поле %1").arg(Quoted(key))};
    }
    return std::nullopt;
}

std::optional<TFault> ParseLines(const QByteArray& text, TGasLibrary* library) {
    std::optional<TSectionState> section;
    std::set<QString> names;
    TIniHandlers handlers;
    handlers.Section = [&](const QString& name, int line) -> std::optional<TFault> {
        if (!IsGasShortName(name))
            return TFault{line, QStringLiteral("недопустимое имя газа %1 (латинские буквы, "
                                               "цифры и «_»)")
                                    .arg(Quoted(name))};
        // names holds every header so far, so a repeat is found even when it is not adjacent, and
        // before the previous section is closed.
        if (!names.insert(name).second)
            return TFault{line, QStringLiteral("раздел [%1] повторяется").arg(name)};
        // The first header has no earlier section to close.
        if (section) {
            if (auto fault = FinishSection(*section))
                return fault;
            library->Gases.push_back(section->Gas);
        }
        section.emplace();
        section->Gas.ShortName = name;
        section->HeaderLine = line;
        return std::nullopt;
    };
    handlers.Field = [&](const QString& key, const QString& value,
                         int line) -> std::optional<TFault> {
        // A repeated key is refused before its value is parsed, so a second "pattern" faults even
        // when both values are valid.
        if (!section->Fields.insert(key).second)
            return TFault{line, QStringLiteral("поле %1 повторяется").arg(Quoted(key))};
        return ParseField(key, value, line, &*section);
    };
    if (auto fault =
            ReadIniSections(text, QStringLiteral("поле до первого раздела газа"), handlers))
        return fault;
    if (!section)
        return TFault{1, QStringLiteral("в файле нет ни одного газа")};
    // The last section has no following header to close it, so it is checked and appended here.
    if (auto fault = FinishSection(*section))
        return fault;
    library->Gases.push_back(section->Gas);
    return std::nullopt;
}

} // namespace

// A strict comparison keeps the first of equal intensities, and the -1 start takes the first peak
// even at intensity 0. For example, 16:100, 15:86, 14:100 gives 16; an empty pattern gives 0.
int TLibraryGas::BaseMass() const {
    int base = 0;
    double largest = -1.0;
    for (const auto& [mass, intensity] : Pattern) {
        if (intensity > largest) {
            largest = intensity;
            base = mass;
        }
    }
    return base;
}

// Linear search returning the first match; parsing refuses repeated names. The pointer points into
// Gases.
const TLibraryGas* TGasLibrary::Find(const QString& shortName) const {
    for (const TLibraryGas& gas : Gases) {
        if (gas.ShortName == shortName)
            return &gas;
    }
    return nullptr;
}

std::optional<TGasLibrary> ParseGasLibrary(const QByteArray& text, const QString& fileName,
                                           QString* error) {
    TGasLibrary library;
    if (const std::optional<TFault> fault = ParseLines(text, &library)) {
        if (error)
            *error = IniFaultText(fileName, *fault);
        return std::nullopt;
    }
    return library;
}

std::optional<TGasLibrary> LoadGasLibraryFile(const QString& path, QString* error) {
    QByteArray text;
    // ReadIniFile fills error itself on failure.
    if (!ReadIniFile(path, &text, error))
        return std::nullopt;
    return ParseGasLibrary(text, path, error);
}
