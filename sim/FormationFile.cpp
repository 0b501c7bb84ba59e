/*
 * Parses a formation description in which each non-blank line, once its '#' comment is stripped,
 * is either "background: GAS=PPM, ..." or "TOP-BOTTOM: GAS=PPM, ...". The first bad line stops
 * parsing and returns its 1-based number and message with no value. Otherwise the layers keep file
 * order and are neither sorted nor checked for overlap.
 */
#include "FormationFile.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace sim {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<double> Depth(std::string_view text) {
    text = Trim(text);
    double value = 0.0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be the number. !(value >= 0.0) rejects negatives and also NaN.
    if (error != std::errc() || at != text.data() + text.size() || !(value >= 0.0))
        return std::nullopt;
    return value;
}

// The mixture of "C1=50000, C2=4000": ParseMixture reads it one statement a line.
std::optional<Mixture> Gas(std::string_view text, std::string& error) {
    std::string lines(text);
    for (char& c : lines)
        if (c == ',' || c == ';')
            c = '\n';
    const MixtureParse parse = ParseMixture(lines);
    if (!parse.Value)
        error = parse.Error;
    return parse.Value;
}

} // namespace

int Formation::LayerAt(double depth) const {
    // Ranges are half-open, so 1503.0 lies in 1503.0-1506.0 and not in 1500.0-1503.0. With
    // overlapping layers the first in file order wins, and a depth in no layer gives -1.
    for (std::size_t i = 0; i < Layers.size(); ++i)
        if (depth >= Layers[i].Top && depth < Layers[i].Bottom)
            return int(i);
    return -1;
}

FormationParse ParseFormation(std::string_view text) {
    FormationParse result;
    Formation formation;
    int number = 0;
    while (!text.empty()) {
        // Counts every line, blank and comment lines too, so an error names the line as it stands
        // in the file.
        ++number;
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            continue;
        auto fail = [&](std::string error) {
            result.Line = number;
            result.Error = std::move(error);
            return result;
        };
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return fail("expected TOP-BOTTOM: GAS=PPM, ... or background: GAS=PPM, ...");
        const std::string_view where = Trim(line.substr(0, colon));
        std::string error;
        // The mixture is parsed before the place, so a line bad in both reports the mixture's
        // error.
        const std::optional<Mixture> gas = Gas(line.substr(colon + 1), error);
        if (!gas)
            return fail(error);
        if (where == "background") {
            // A later background line replaces an earlier one.
            formation.Background = *gas;
            continue;
        }
        // Searching from index 1 keeps a leading minus with the top, so "-5-10" splits into "-5"
        // and "10", and Depth then rejects the top.
        const std::size_t dash = where.find('-', 1);
        const std::optional<double> top =
            dash == std::string_view::npos ? std::nullopt : Depth(where.substr(0, dash));
        const std::optional<double> bottom =
            dash == std::string_view::npos ? std::nullopt : Depth(where.substr(dash + 1));
        if (!top || !bottom)
            return fail("expected a depth range in metres, e.g. 1500.0-1503.0");
        if (!(*bottom > *top))
            return fail("the range's bottom must be deeper than its top");
        char range[64];
        std::snprintf(range, sizeof range, "%.1f-%.1f m", *top, *bottom);
        // For "1500.0-1503.0" the layer is named "1500.0-1503.0 m".
        formation.Layers.push_back({*top, *bottom, *gas, range});
    }
    result.Value = std::move(formation);
    return result;
}

} // namespace sim
