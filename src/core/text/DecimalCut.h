#pragma once

// Cuts a value to a fixed number of decimals by rounding downwards:
// floor(value * 10^decimals) * 10^-decimals. Values shown to the operator go through this.
long double CutDecimals(long double value, int decimals);

// The same cut for a value stored as a 32-bit float, taken from the shortest decimal form that
// reads back as that float. A float cannot hold most decimals exactly (2.3 is kept as
// 2.29999995...), and cutting its binary value would show the operator 2.299 for the 2.3 typed.
long double CutFloatDecimals(float value, int decimals);
