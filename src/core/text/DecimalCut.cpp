#include "text/DecimalCut.h"

#include <cmath>

long double CutDecimals(long double value, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    return std::floor(value * scale) / scale;
}
