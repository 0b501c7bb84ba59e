/*
 * Formats the seven gas ratios as concentration-file cells in a fixed column order, either
 * appended to a byte line or as strings. Both forms share one cell formatter, so they always
 * agree.
 */
#include "core/analysis/RatioCsvCells.h"

#include <charconv>

namespace {

void AppendCell(QByteArray& out, const TRatioValue& ratio) {
    if (!ratio.Valid)
        return;
    char buffer[64];
    // to_chars with six significant digits never depends on the locale. A ratio without a value
    // has already left the cell empty.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, ratio.Value, std::chars_format::general, 6);
    out.append(buffer, result.ptr - buffer);
}

} // namespace

QStringList RatioCsvHeader() {
    return {QStringLiteral("Wh"),    QStringLiteral("Bh"),    QStringLiteral("Ch"),
            QStringLiteral("C1/C2"), QStringLiteral("C1/C3"), QStringLiteral("C1/C4"),
            QStringLiteral("C1/C5")};
}

void AppendRatioCsvCells(QByteArray& line, const TGasRatios& r) {
    for (const TRatioValue* ratio : {&r.Wh, &r.Bh, &r.Ch, &r.C1C2, &r.C1C3, &r.C1C4, &r.C1C5}) {
        line += ',';
        AppendCell(line, *ratio);
    }
}

QStringList RatioCsvCells(const TGasRatios& r) {
    QStringList cells;
    for (const TRatioValue* ratio : {&r.Wh, &r.Bh, &r.Ch, &r.C1C2, &r.C1C3, &r.C1C4, &r.C1C5}) {
        QByteArray cell;
        AppendCell(cell, *ratio);
        cells.append(QString::fromLatin1(cell));
    }
    return cells;
}
