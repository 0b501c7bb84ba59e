/*
 * Parses comma-separated m/z:value pairs into out, checking each pair in turn and returning the
 * first fault with the caller's line. Only the wording for a pair without a colon and for a
 * negative value comes from the caller's TMassValueTexts.
 */
#include "core/analysis/MassValueList.h"

#include "core/analysis/GasLibrary.h"
#include "core/text/PlainNumbers.h"

#include <QStringList>

#include <set>

std::optional<TIniFault> ParseMassValueList(const QString& value, int line,
                                            const TMassValueTexts& texts,
                                            std::vector<std::pair<int, double>>* out) {
    // Cleared first, so after a fault out holds only the pairs before the faulty one.
    out->clear();
    std::set<int> masses;
    // An empty value or a trailing comma yields an empty item, which has no colon and faults.
    for (const QString& item : value.split(QLatin1Char(','))) {
        const QString pair = item.trimmed();
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return TIniFault{
                line,
                QStringLiteral("неверная пара %1, нужна «%2»").arg(Quoted(pair), texts.PairForm)};
        int mass = 0;
        if (!ParsePlainInt(pair.left(colon), &mass))
            return TIniFault{line, QStringLiteral("неверное m/z %1").arg(Quoted(pair.left(colon)))};
        if (mass < kLowestLibraryMass || mass > kHighestLibraryMass)
            return TIniFault{line, QStringLiteral("m/z %1 вне пределов %2…%3")
                                       .arg(mass)
                                       .arg(kLowestLibraryMass)
                                       .arg(kHighestLibraryMass)};
        const QString written = pair.mid(colon + 1);
        double number = 0.0;
        if (!ParsePlainDouble(written, &number))
            return TIniFault{line, QStringLiteral("неверное число %1").arg(Quoted(written))};
        if (number < 0.0)
            return TIniFault{line, texts.Negative(written.trimmed(), mass)};
        // Checked after the value, so "16:100, 16:90" fails at the second pair with the duplicate
        // fault naming 16.
        if (!masses.insert(mass).second)
            return TIniFault{line, QStringLiteral("m/z %1 указано дважды").arg(mass)};
        out->emplace_back(mass, number);
    }
    return std::nullopt;
}
