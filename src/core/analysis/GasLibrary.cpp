#include "core/analysis/GasLibrary.h"

#include "core/text/PlainNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <set>

namespace {

// One fault of the file: the line (1-based) and what is wrong.
struct TFault {
    int Line = 0;
    QString Text;
};

std::optional<TFault> ParsePattern(const QString& value, int line,
                                   std::vector<std::pair<int, double>>* pattern) {
    std::set<int> masses;
    bool anyAboveZero = false;
    for (const QString& item : value.split(QLatin1Char(','))) {
        const QString pair = item.trimmed();
        const int colon = pair.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return TFault{
                line,
                QStringLiteral("неверная пара %1, нужна «m/z:интенсивность»").arg(Quoted(pair))};
        int mass = 0;
        if (!ParsePlainInt(pair.left(colon), &mass))
            return TFault{line, QStringLiteral("неверное m/z %1").arg(Quoted(pair.left(colon)))};
        if (mass < kLowestLibraryMass || mass > kHighestLibraryMass)
            return TFault{line, QStringLiteral("m/z %1 вне пределов %2…%3")
                                    .arg(mass)
                                    .arg(kLowestLibraryMass)
                                    .arg(kHighestLibraryMass)};
        double intensity = 0.0;
        if (!ParsePlainDouble(pair.mid(colon + 1), &intensity))
            return TFault{line,
                          QStringLiteral("неверное число %1").arg(Quoted(pair.mid(colon + 1)))};
        if (intensity < 0.0)
            return TFault{line, QStringLiteral("отрицательная интенсивность %1 у m/z %2")
                                    .arg(pair.mid(colon + 1).trimmed())
                                    .arg(mass)};
        if (!masses.insert(mass).second)
            return TFault{line, QStringLiteral("m/z %1 указано дважды").arg(mass)};
        anyAboveZero = anyAboveZero || intensity > 0.0;
        pattern->emplace_back(mass, intensity);
    }
    if (!anyAboveZero)
        return TFault{line, QStringLiteral("в спектре нет ни одной интенсивности больше 0")};
    return std::nullopt;
}

// The fields of one section as they are read, with the lines they were found on.
struct TSectionState {
    TLibraryGas Gas;
    int HeaderLine = 0;
    std::set<QString> Fields;
};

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
        if (!(gas.Sensitivity > 0.0))
            return TFault{line, QStringLiteral("чувствительность должна быть больше 0")};
    } else if (key == QLatin1String("pattern")) {
        return ParsePattern(value, line, &gas.Pattern);
    } else if (key == QLatin1String("las")) {
        gas.LasMnemonic = value;
    } else if (key == QLatin1String("wits")) {
        if (!ParsePlainInt(value, &gas.WitsItem) || gas.WitsItem < 0)
            return TFault{line, QStringLiteral("неверный номер WITS %1").arg(Quoted(value))};
    } else {
        return TFault{line, QStringLiteral("неизвестное поле %1").arg(Quoted(key))};
    }
    return std::nullopt;
}

std::optional<TFault> ParseLines(const QString& text, TGasLibrary* library) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::optional<TSectionState> section;
    std::set<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return TFault{lineNumber, QStringLiteral("нет закрывающей скобки «]»")};
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!IsGasShortName(name))
                return TFault{lineNumber,
                              QStringLiteral("недопустимое имя газа %1 (латинские буквы, "
                                             "цифры и «_»)")
                                  .arg(Quoted(name))};
            if (!names.insert(name).second)
                return TFault{lineNumber, QStringLiteral("раздел [%1] повторяется").arg(name)};
            if (section) {
                if (auto fault = FinishSection(*section))
                    return fault;
                library->Gases.push_back(section->Gas);
            }
            section.emplace();
            section->Gas.ShortName = name;
            section->HeaderLine = lineNumber;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return TFault{lineNumber, QStringLiteral("нет знака «=»")};
        if (!section)
            return TFault{lineNumber, QStringLiteral("поле до первого раздела газа")};
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (!section->Fields.insert(key).second)
            return TFault{lineNumber, QStringLiteral("поле %1 повторяется").arg(Quoted(key))};
        if (auto fault = ParseField(key, value, lineNumber, &*section))
            return fault;
    }
    if (!section)
        return TFault{1, QStringLiteral("в файле нет ни одного газа")};
    if (auto fault = FinishSection(*section))
        return fault;
    library->Gases.push_back(section->Gas);
    return std::nullopt;
}

} // namespace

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

const TLibraryGas* TGasLibrary::Find(const QString& shortName) const {
    for (const TLibraryGas& gas : Gases) {
        if (gas.ShortName == shortName)
            return &gas;
    }
    return nullptr;
}

std::optional<TGasLibrary> ParseGasLibrary(const QByteArray& text, const QString& fileName,
                                           QString* error) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(text);
    std::optional<TFault> fault;
    TGasLibrary library;
    // A sequence cut off at the end is not always reported as an error, only replaced.
    if (decoder.hasError() || decoded.contains(QChar::ReplacementCharacter)) {
        // The line of the first byte that is not UTF-8.
        int line = 1;
        for (const QByteArray& bytes : text.split('\n')) {
            QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = probe.decode(bytes);
            if (probe.hasError() || decoded.contains(QChar::ReplacementCharacter))
                break;
            ++line;
        }
        fault = TFault{line, QStringLiteral("текст не в кодировке UTF-8")};
    } else {
        if (decoded.startsWith(QChar(0xFEFF)))
            decoded.remove(0, 1);
        fault = ParseLines(decoded, &library);
    }
    if (fault) {
        if (error)
            *error =
                QStringLiteral("%1, строка %2: %3").arg(fileName).arg(fault->Line).arg(fault->Text);
        return std::nullopt;
    }
    return library;
}

std::optional<TGasLibrary> LoadGasLibraryFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: файл не открывается (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    return ParseGasLibrary(file.readAll(), path, error);
}
