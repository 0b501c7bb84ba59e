/*
 * Turns one gas composition into the strings shown in the gas-composition window. Numbers are
 * formatted with the default QLocale, so the decimal separator follows the system locale. The
 * cycle time, by contrast, uses a fixed pattern.
 */
#include "core/analysis/CompositionText.h"

#include <QLocale>

#include <cmath>

namespace {

// A NaN or infinite value gives an empty cell instead of locale text for "nan" or "inf".
QString Number(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

std::vector<TCompositionRow> CompositionRows(const TGasComposition& composition) {
    std::vector<TCompositionRow> rows;
    rows.reserve(composition.Gases.size());
    for (const TGasValue& gas : composition.Gases) {
        TCompositionRow row;
        // A gas without a full name shows its short name alone.
        row.Gas = gas.Name.isEmpty() ? gas.ShortName
                                     : QStringLiteral("%1 (%2)").arg(gas.Name, gas.ShortName);
        switch (gas.State) {
        case TGasState::Measured:
            row.Ppm = Number(gas.Ppm, 1);
            row.DetectionLimit = Number(gas.DetectionLimit, 1);
            break;
        case TGasState::BelowDetection:
            // With a limit of 3.2 in a comma locale, this gives "<3,2".
            row.Ppm = QLatin1Char('<') + Number(gas.DetectionLimit, 1);
            row.DetectionLimit = Number(gas.DetectionLimit, 1);
            row.Flag = kGasBelowDetectionText;
            break;
        // A gas that is not measured shows only the flag; its value and limit cells stay empty.
        case TGasState::NotMeasured:
            row.Flag = kGasNotMeasuredText;
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

QString TotalGasText(const TGasComposition& composition) {
    // When no valid total is available, a dash is shown instead of a number.
    const QString value = composition.TotalGasValid
                              ? Number(composition.TotalGasPercent, 4) + QStringLiteral(" %")
                              : QStringLiteral("—");
    return QStringLiteral("Суммарный газ: ") + value;
}

QString FitQualityText(const TGasComposition& composition) {
    // RelativeResidual is a fraction, so 0.0021 is shown as "0,21". The condition number is shown
    // with no decimals.
    return QStringLiteral("Невязка: %1 %   Обусловленность: %2")
        .arg(Number(composition.RelativeResidual * 100.0, 2),
             Number(composition.ConditionNumber, 0));
}

QString CycleTimeText(const TGasComposition& composition) {
    return QStringLiteral("Цикл: ") +
           composition.Time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
