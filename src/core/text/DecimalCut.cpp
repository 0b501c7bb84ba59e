#include "core/text/DecimalCut.h"

#include <charconv>
#include <cmath>
#include <string>

long double CutDecimals(long double value, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    return std::floor(value * scale) / scale;
}

long double CutFloatDecimals(float value, int decimals) {
    if (!std::isfinite(value) || decimals < 0)
        return CutDecimals(value, decimals < 0 ? 0 : decimals);

    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return CutDecimals(value, decimals);
    std::string text(buffer, result.ptr);

    // Drop the digits past the kept decimals; for a negative value with a non-zero dropped digit
    // the cut goes one unit further down, as floor does.
    bool droppedNonZero = false;
    const auto point = text.find('.');
    if (point != std::string::npos) {
        const auto keepEnd = point + 1 + static_cast<std::size_t>(decimals);
        if (keepEnd < text.size()) {
            droppedNonZero = text.find_first_not_of('0', keepEnd) != std::string::npos;
            text.erase(keepEnd);
        }
    }
    long double cut = 0;
    std::from_chars(text.data(), text.data() + text.size(), cut);
    if (value < 0 && droppedNonZero)
        cut -= std::pow(10.0L, -decimals);
    return cut;
}
