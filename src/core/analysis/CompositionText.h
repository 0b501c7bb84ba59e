#pragma once

#include "core/analysis/GasComposition.h"

#include <QString>

#include <vector>

// The texts of the window "Состав газа" for one cycle's composition: one row per gas of the
// library that is measured or fitted, then the summary lines. Numbers in the locale's form.

inline const QString kGasBelowDetectionText = QStringLiteral("ниже предела обнаружения");
inline const QString kGasNotMeasuredText = QStringLiteral("не измеряется");

struct TCompositionRow {
    QString Gas;            // "Метан (C1)"
    QString Ppm;            // "10 234,5", "<3,2" or empty
    QString DetectionLimit; // "3,2" or empty
    QString Flag;           // empty, kGasBelowDetectionText or kGasNotMeasuredText
};

std::vector<TCompositionRow> CompositionRows(const TGasComposition& composition);
// "Суммарный газ: 1,2345 %", or with a dash when no hydrocarbon was measured.
QString TotalGasText(const TGasComposition& composition);
// "Невязка: 0,21 %   Обусловленность: 29"
QString FitQualityText(const TGasComposition& composition);
// "Цикл: 16.12.2026 20:50:27"
QString CycleTimeText(const TGasComposition& composition);
