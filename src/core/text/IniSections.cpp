/*
 * Decodes a sectioned text file as UTF-8 and walks it line by line, handing each section header
 * and each key-value line to the caller's handlers. The first fault, from the text itself or from
 * a handler, stops the walk and comes back with its line number. ReadIniFile loads the bytes, and
 * IniFaultText words a fault for the operator.
 */
#include "core/text/IniSections.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

bool IsUtf8(const QByteArray& bytes, QString* decoded) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *decoded = decoder.decode(bytes);
    // A sequence cut off at the end is not always reported as an error, only replaced.
    return !decoder.hasError() && !decoded->contains(QChar::ReplacementCharacter);
}

// The line of the first byte that is not UTF-8.
int FirstLineNotUtf8(const QByteArray& text) {
    int line = 1;
    QString ignored;
    // In UTF-8 a '\n' byte never occurs inside a multi-byte sequence, so each piece can be checked
    // alone, and the number of the first bad piece is the fault's line.
    for (const QByteArray& bytes : text.split('\n')) {
        if (!IsUtf8(bytes, &ignored))
            break;
        ++line;
    }
    return line;
}

} // namespace

std::optional<TIniFault> ReadIniSections(const QByteArray& text, const QString& fieldBeforeSection,
                                         const TIniHandlers& handlers) {
    QString decoded;
    if (!IsUtf8(text, &decoded))
        return TIniFault{FirstLineNotUtf8(text), QStringLiteral("текст не в кодировке UTF-8")};
    // The byte order mark is removed after decoding, so it never becomes part of the first line's
    // text.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        // Trimming also drops the '\r' of CR LF line ends.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return TIniFault{number, QStringLiteral("нет закрывающей скобки «]»")};
            // "[ Gases ]" passes the name "Gases", while "[]" passes an empty name and leaves it
            // to the handler to judge.
            if (auto fault = handlers.Section(line.mid(1, line.size() - 2).trimmed(), number))
                return fault;
            inSection = true;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return TIniFault{number, QStringLiteral("нет знака «=»")};
        if (!inSection)
            return TIniFault{number, fieldBeforeSection};
        // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
        if (auto fault =
                handlers.Field(line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), number))
            return fault;
    }
    return std::nullopt;
}

QString IniFaultText(const QString& fileName, const TIniFault& fault) {
    return QStringLiteral("%1, строка %2: %3").arg(fileName).arg(fault.Line).arg(fault.Text);
}

bool ReadIniFile(const QString& path, QByteArray* text, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: файл не открывается (%2)").arg(path, file.errorString());
        return false;
    }
    *text = file.readAll();
    return true;
}
