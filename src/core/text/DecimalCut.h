#pragma once

// Cuts a value to a fixed number of decimals by rounding downwards:
// floor(value * 10^decimals) * 10^-decimals. Values shown to the operator go through this.
long double CutDecimals(long double value, int decimals);
