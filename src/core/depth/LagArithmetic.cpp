/*
 * Turns well geometry and pumps into lag figures. AnnularVolume cuts each string piece where the
 * hole's diameter changes and adds capacity times length. PumpOutputPerStroke multiplies the
 * pump's dimensions, and the two divisions give strokes and minutes, each 0 when its divisor is
 * not positive.
 */
#include "core/depth/LagArithmetic.h"

#include <algorithm>
#include <numbers>

double AnnularCapacity(double holeDiameter, double pipeDiameter) {
    return std::numbers::pi / 4.0 * (holeDiameter * holeDiameter - pipeDiameter * pipeDiameter);
}

double AnnularVolume(const std::vector<THoleSection>& hole,
                     const std::vector<TStringSection>& string) {
    if (hole.empty())
        return 0.0;
    // A sorted copy; stable_sort keeps sections of equal bottom depth in their given order.
    std::vector<THoleSection> sections = hole;
    std::stable_sort(
        sections.begin(), sections.end(),
        [](const THoleSection& a, const THoleSection& b) { return a.BottomDepth < b.BottomDepth; });
    // With the string listed from the bit up, the first piece's bottom is the sum of all lengths.
    double bitDepth = 0.0;
    for (const TStringSection& part : string)
        bitDepth += part.Length;
    // Walk the string up from the bit; every piece of it is cut where the hole changes.
    double volume = 0.0;
    double bottom = bitDepth;
    for (const TStringSection& part : string) {
        const double top = bottom - part.Length;
        // Hole sections from the deepest up: section k spans (bottom of k−1, bottom of k].
        for (size_t k = sections.size(); k-- > 0;) {
            const double sectionTop = k == 0 ? 0.0 : sections[k - 1].BottomDepth;
            // The deepest section reaches the bit when the bit is below it. Example: sections
            // ending at 500 and 1000 m, bit at 1200 m: 500 m of the first diameter and 700 m of
            // the second.
            const double sectionBottom = k + 1 == sections.size()
                                             ? std::max(bitDepth, sections[k].BottomDepth)
                                             : sections[k].BottomDepth;
            const double from = std::max(top, sectionTop);
            const double to = std::min(bottom, sectionBottom);
            // Stretches outside a section add nothing. An empty string gives a bit depth of 0 and
            // a volume of 0.
            if (to > from)
                volume += AnnularCapacity(sections[k].Diameter, part.OuterDiameter) * (to - from);
        }
        bottom = top;
    }
    return volume;
}

double PumpOutputPerStroke(const TMudPump& pump) {
    // Example: a triplex with a 0.15 m liner, a 0.3 m stroke and efficiency 1 gives 3 × 0.01767 ×
    // 0.3 ≈ 0.0159 m³.
    return pump.Cylinders * std::numbers::pi / 4.0 * pump.Liner * pump.Liner * pump.Stroke *
           pump.Efficiency;
}

double LagStrokes(double annularVolume, double outputPerStroke) {
    return outputPerStroke > 0.0 ? annularVolume / outputPerStroke : 0.0;
}

double LagMinutes(double strokes, double strokesPerMinute) {
    return strokesPerMinute > 0.0 ? strokes / strokesPerMinute : 0.0;
}
