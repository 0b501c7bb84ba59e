/*
 * Parses the line-based mixture file format into a Mixture, and turns a Mixture into mole
 * fractions and a readable summary. ParseMixture splits the lines, strips comments and spaces with
 * Trim, matches keys without regard to letter case using SameWord, and converts amounts with
 * ParseAmount. The first fault ends parsing at once, returning its line number and no Value.
 */
#include "MixtureFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

// Amounts are held in ppm, so one whole sample is a million.
constexpr double kWhole = 1.0e6; // ppm

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An amount in ppm: a decimal number, optionally followed by "ppm" or "%".
std::optional<double> ParseAmount(std::string_view text) {
    double scale = 1.0;
    // The suffix test ignores case, so "300 PPM" is 300 too. A suffix with nothing before it
    // leaves an empty text, which fails below.
    if (text.size() >= 3 && SameWord(text.substr(text.size() - 3), "ppm")) {
        text = Trim(text.substr(0, text.size() - 3));
    } else if (!text.empty() && text.back() == '%') {
        text = Trim(text.substr(0, text.size() - 1));
        // A percent is 10000 ppm: "1.5%" gives 15000.
        scale = kWhole / 100.0;
    }
    // from_chars takes no leading '+', so it is dropped here. A '-' is kept, and the caller
    // rejects negative amounts.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole remaining text must be the number, so "12abc" fails; infinities and NaN fail the
    // finiteness check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value * scale;
}

MixtureParse Fault(int line, std::string error) {
    MixtureParse parse;
    parse.Line = line;
    parse.Error = std::move(error);
    return parse;
}

} // namespace

std::array<double, kMixGasCount> Mixture::Fractions() const {
    std::array<double, kMixGasCount> fractions{};
    double stated = 0.0;
    for (int g = 0; g < kMixGasCount; ++g) {
        fractions[g] = Ppm[g] / kWhole;
        stated += fractions[g];
    }
    // Stated gases that exceed the whole leave a balance of zero rather than a negative one.
    const double rest = std::max(0.0, 1.0 - stated);
    if (AirBalance) {
        // Air's fractions add up to 1. So C1=10000 with balance air gives C1 0.01 and N2 0.99 *
        // 78.08 / 100.006, about 0.773. Air's CO2 is added to any CO2 the file states.
        for (int g = 0; g < kMixGasCount; ++g)
            fractions[g] += rest * AirFractions()[g];
    } else {
        fractions[MixN2] += rest;
    }
    return fractions;
}

std::string Mixture::Describe() const {
    std::string text;
    char cell[64];
    for (int g = 0; g < kMixGasCount; ++g) {
        // Gases at zero are left out, so a mixture with none stated reads just "balance nitrogen".
        if (Ppm[g] <= 0.0)
            continue;
        std::snprintf(cell, sizeof cell, "%s %g ppm, ", MixtureGases()[g].Name, Ppm[g]);
        text += cell;
    }
    return text + (AirBalance ? "balance air" : "balance nitrogen");
}

MixtureParse ParseMixture(std::string_view text) {
    Mixture mixture;
    std::array<bool, kMixGasCount> given{};
    bool balanceGiven = false;
    double total = 0.0;
    int lineNumber = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte order mark some editors write
    while (!text.empty()) {
        // Every line counts, blank or comment, so a fault's number matches the line in an editor.
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line with no newline is taken whole. A trailing newline empties the text, so no
        // extra empty line is read.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Trim also removes '\r', so files with CRLF line ends parse the same.
        line = Trim(line);
        if (line.empty())
            continue;

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Fault(lineNumber,
                         "expected GAS=PPM or balance=air, found '" + std::string(line) + "'");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));

        // The balance key is checked before gas names and may appear once, anywhere in the file.
        if (SameWord(key, "balance")) {
            if (balanceGiven)
                return Fault(lineNumber, "the balance is given twice");
            balanceGiven = true;
            if (SameWord(value, "air"))
                mixture.AirBalance = true;
            else if (SameWord(value, "N2") || SameWord(value, "nitrogen"))
                mixture.AirBalance = false;
            else
                return Fault(lineNumber,
                             "the balance is air or N2, not '" + std::string(value) + "'");
            continue;
        }

        const MixGas gas = FindMixtureGas(key);
        if (gas == kMixGasCount)
            return Fault(lineNumber, "unknown gas '" + std::string(key) + "'");
        if (given[gas])
            return Fault(lineNumber, std::string(MixtureGases()[gas].Name) + " is given twice");
        const std::optional<double> ppm = ParseAmount(value);
        if (!ppm)
            return Fault(lineNumber, "'" + std::string(value) + "' is not an amount in ppm");
        if (*ppm < 0.0)
            return Fault(lineNumber,
                         "a negative amount of " + std::string(MixtureGases()[gas].Name));
        total += *ppm;
        // The running total is checked after each gas, with a relative margin of 1e-9 for
        // rounding. So 600000 plus 400000 passes, and the fault names the line that went over.
        if (total > kWhole * (1.0 + 1e-9)) {
            char message[96];
            std::snprintf(message, sizeof message,
                          "the gases add up to %g ppm, more than the whole sample", total);
            return Fault(lineNumber, message);
        }
        given[gas] = true;
        mixture.Ppm[gas] = *ppm;
    }
    MixtureParse parse;
    parse.Value = mixture;
    return parse;
}

} // namespace sim
