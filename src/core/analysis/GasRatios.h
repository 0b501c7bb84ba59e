#pragma once

#include "core/analysis/GasComposition.h"

#include <QString>

// The light-hydrocarbon ratios a well-site geologist reads a gas show by (C4 = iC4 + nC4,
// C5 = iC5 + nC5):
//   wetness   Wh = 100 (C2 + C3 + C4 + C5) / (C1 + C2 + C3 + C4 + C5)
//   balance   Bh = (C1 + C2) / (C3 + C4 + C5)
//   character Ch = (C4 + C5) / C3
// and C1/C2, C1/C3, C1/C4, C1/C5. Bands after Haworth et al. (1985), AAPG Bulletin 69(8).
//
// A ratio has a value only when every gas it names was measured or fitted (a gas whose base
// peak is not scanned leaves it without one) and at least one gas of its denominator is above
// its detection limit; a gas below its detection limit counts as 0. So no ratio is ever
// infinite or a huge number made of noise.

struct TRatioValue {
    bool Valid = false;
    double Value = 0.0;
};

enum class TWetnessBand { None, VeryDryGas, Gas, Oil, ResidualOil };
enum class TBalanceBand { None, DryGas, ProductiveGas, WetGasOrOil };
enum class TCharacterBand { None, Gas, LightOil };

struct TGasRatios {
    TRatioValue Wh;
    TRatioValue Bh;
    TRatioValue Ch;
    TRatioValue C1C2;
    TRatioValue C1C3;
    TRatioValue C1C4;
    TRatioValue C1C5;
    TWetnessBand WetnessBand = TWetnessBand::None;
    TBalanceBand BalanceBand = TBalanceBand::None;
    TCharacterBand CharacterBand = TCharacterBand::None;
};

TGasRatios ComputeGasRatios(const TGasComposition& composition);

// Wh < 0.5 very dry gas; 0.5 <= Wh < 17.5 gas; 17.5 <= Wh <= 40 oil; Wh > 40 residual oil.
TWetnessBand WetnessBandOf(double wh);
// Bh > 100 dry gas; Wh < Bh <= 100 productive gas; Bh <= Wh wet gas, condensate or oil.
TBalanceBand BalanceBandOf(double bh, double wh);
// Ch < 0.5 gas; Ch >= 0.5 light oil.
TCharacterBand CharacterBandOf(double ch);

// "очень сухой газ", "газ", "нефть", "остаточная нефть"; empty for None.
QString WetnessBandText(TWetnessBand band);
QString BalanceBandText(TBalanceBand band);
QString CharacterBandText(TCharacterBand band);
