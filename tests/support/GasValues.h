#pragma once

#include "core/analysis/GasComposition.h"

// One gas of a composition as the analysis reports it, for tests that make their compositions
// by hand: the fields a test does not give stay as a fresh TGasValue has them.
TGasValue GasValue(const char* shortName, double ppm, TGasState state = TGasState::Measured,
                   double detectionLimit = 0.0, int witsItem = 0, const char* name = "");
