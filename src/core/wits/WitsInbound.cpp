/*
 * Counts the bytes a WITS receiver sends and renders the first batch once, as escaped text, for
 * the log.
 */
#include "core/wits/WitsInbound.h"

QString TWitsInbound::Take(QByteArrayView bytes) {
    count_ += bytes.size();
    // Every batch is counted, but an empty one does not use up the single logged sample.
    if (logged_ || bytes.isEmpty())
        return {};
    logged_ = true;
    return WitsInboundText(bytes.first(qMin<qsizetype>(bytes.size(), kLoggedBytes)));
}

QString WitsInboundText(QByteArrayView bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    QString text;
    text.reserve(bytes.size() * 4);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Doubling '\' keeps "\x" unambiguous: byte 0x0a becomes "\x0a", and a real backslash
        // becomes "\\".
        if (u == '\\') {
            text += QStringLiteral("\\\\");
        } else if (u >= 0x20 && u < 0x7f) {
            text += QLatin1Char(c);
        } else {
            text += QStringLiteral("\\x");
            text += QLatin1Char(kHex[u >> 4]);
            text += QLatin1Char(kHex[u & 0x0f]);
        }
    }
    return text;
}
