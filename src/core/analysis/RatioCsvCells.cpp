#include "core/analysis/RatioCsvCells.h"

namespace {

QString Cell(const TRatioValue& ratio) {
    return ratio.Valid ? QString::number(ratio.Value, 'g', 6) : QString();
}

} // namespace

QStringList RatioCsvHeader() {
    return {QStringLiteral("Wh"),    QStringLiteral("Bh"),    QStringLiteral("Ch"),
            QStringLiteral("C1/C2"), QStringLiteral("C1/C3"), QStringLiteral("C1/C4"),
            QStringLiteral("C1/C5")};
}

QStringList RatioCsvCells(const TGasRatios& r) {
    return {Cell(r.Wh),   Cell(r.Bh),   Cell(r.Ch),  Cell(r.C1C2),
            Cell(r.C1C3), Cell(r.C1C4), Cell(r.C1C5)};
}
