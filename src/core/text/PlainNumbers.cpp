/*
 * Strict parsers for the number fields of the program's own files, plus the gas-name check and the
 * quoting helper its messages use.
 */
#include "core/text/PlainNumbers.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

namespace {

template <typename T> bool ParseWhole(const QString& text, T* value) {
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return false;
    const char* end = bytes.constData() + bytes.size();
    // std::from_chars ignores the locale and takes no leading '+'. An out-of-range value fails
    // with an error code, and a tail such as "12abc" leaves ptr short of end.
    const auto result = std::from_chars(bytes.constData(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

bool ParsePlainDouble(const QString& text, double* value) {
    // from_chars accepts "inf" and "nan", which the finiteness test then refuses.
    return ParseWhole(text, value) && std::isfinite(*value);
}

bool ParsePlainInt(const QString& text, int* value) {
    return ParseWhole(text, value);
}

bool IsGasShortName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const bool latin = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!latin && !digit && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QString Quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}
