/*
 * Simulates the analyser measuring a fixed gas mixture, which can be reloaded from a file while
 * the program runs. Apply turns a Mixture into a list of peak lines with heights in counts per
 * second per microampere. Signal sums Gaussian peaks around a mass from that list, and Measure
 * scales the result and adds background and noise. Poll rereads the file now and then and applies
 * a new text only after reading the same text twice in a row.
 */
#include "MixtureSample.h"

#include "SampleBackground.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

// Counts per second per microampere of emission for a whole sample of nitrogen, all its ions.
constexpr double kCountsPerMicroAmpSecond = 1.0e7;
// Peaks are about 0.5 a.m.u. wide at half height, as the synthetic sample's.
constexpr double kPeakSigma = 0.5 / 2.3548;
// The mass filter passes heavy ions worse: (m/z / 28)^-0.3.
constexpr double kTransmissionPower = -0.3;
constexpr double kTransmissionReference = 28.0;
// Ion-source and detector fluctuations, relative.
constexpr double kMultiplicativeNoise = 0.01;
// Poll rereads the file no more often than this, in the time units that Poll is given.
constexpr double kPollSeconds = 0.5;
// A file this large is not a mixture.
constexpr qint64 kMaxFileBytes = 1 << 20;

} // namespace

MixtureSample::MixtureSample(std::string path, bool ideal, std::uint64_t seed)
    : path_(std::move(path)), ideal_(ideal), seed_(seed), noise_(SplitMix(seed ^ 0x313A)) {
    std::string error;
    const std::optional<std::string> text = ReadText(error);
    // A file that cannot be read or parsed stops construction with an exception naming the path,
    // plus the line for a parse fault, as in "path:3: message".
    if (!text)
        throw std::runtime_error(path_ + ": " + error);
    const MixtureParse parse = ParseMixture(*text);
    if (!parse.Value)
        throw std::runtime_error(path_ + ":" + std::to_string(parse.Line) + ": " + parse.Error);
    // Recording the text just read lets Poll treat an unchanged file as nothing to do.
    appliedText_ = *text;
    Apply(*parse.Value);
    std::fprintf(stderr, "diron-sim: mixture from %s: %s\n", path_.c_str(),
                 mixture_.Describe().c_str());
}

// With no path, Poll returns at once, so this mixture is never changed from a file.
MixtureSample::MixtureSample(const Mixture& mixture, bool ideal, std::uint64_t seed)
    : ideal_(ideal), seed_(seed), noise_(SplitMix(seed ^ 0x313A)) {
    Apply(mixture);
}

std::optional<std::string> MixtureSample::ReadText(std::string& error) const {
    QFile file(QString::fromLocal8Bit(path_.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot be read: " + file.errorString().toStdString();
        return std::nullopt;
    }
    // Reading one byte past the limit tells an oversized file apart from one exactly at the limit
    // without loading the rest.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        error = "is too large for a mixture file";
        return std::nullopt;
    }
    return bytes.toStdString();
}

void MixtureSample::Apply(const Mixture& mixture) {
    mixture_ = mixture;
    lines_.clear();
    const std::array<double, kMixGasCount> fractions = mixture.Fractions();
    for (int g = 0; g < kMixGasCount; ++g) {
        if (fractions[g] <= 0.0)
            continue;
        const MixGasData& gas = MixtureGases()[g];
        const double sensitivity = ideal_ ? gas.PublishedSensitivity : gas.Sensitivity;
        const std::vector<MixPeak>& pattern = ideal_ ? gas.PublishedPattern : gas.Pattern;
        // The sensitivity is the gas's total ionisation: its ions spread over all its fragments.
        double patternSum = 0.0;
        for (const MixPeak& peak : pattern)
            patternSum += peak.Percent;
        // A gas with an empty or all-zero pattern is left out, so the division below never has a
        // zero divisor.
        if (!(patternSum > 0.0))
            continue;
        for (const MixPeak& peak : pattern) {
            const double transmission =
                ideal_ ? 1.0 : std::pow(peak.Mass / kTransmissionReference, kTransmissionPower);
            // Example: pure nitrogen with ideal set has a pattern sum of 106.8, so the line at 28
            // gets 1 * 1.0 * 100 / 106.8 * 1e7, about 9.36e6. Without ideal, a peak at mass 56
            // would also be scaled by 2^-0.3, about 0.81.
            lines_.push_back({peak.Mass, fractions[g] * sensitivity * peak.Percent / patternSum *
                                             transmission * kCountsPerMicroAmpSecond});
        }
    }
    std::sort(lines_.begin(), lines_.end(),
              [](const Line& a, const Line& b) { return a.Mass < b.Mass; });
}

double MixtureSample::Signal(double mass) const {
    double signal = 0.0;
    for (const Line& line : lines_) {
        const double d = (mass - line.Mass) / kPeakSigma;
        if (std::abs(d) <= 8.0)
            signal += line.Height * std::exp(-0.5 * d * d);
    }
    return signal;
}

double MixtureSample::Measure(double mass, double t, double registrationSeconds,
                              double emissionMicroAmps) {
    std::normal_distribution<double> gauss(0.0, 1.0);
    double ions = Signal(mass) * emissionMicroAmps * registrationSeconds;
    // The 1% source fluctuation applies only without ideal; counting and amplifier noise are drawn
    // in both cases.
    if (!ideal_)
        ions *= std::max(0.0, 1.0 + kMultiplicativeNoise * gauss(noise_));
    const double expected = ions + SampleBackground(mass, t, seed_) * registrationSeconds;
    // Counting noise of the ions and a small amplifier noise.
    const double noisy = expected + std::sqrt(expected + 1.0) * gauss(noise_) + 0.5 * gauss(noise_);
    return std::max(0.0, noisy);
}

void MixtureSample::Poll(double now) {
    if (path_.empty() || now < nextPoll_)
        return;
    nextPoll_ = now + kPollSeconds;

    std::string error;
    const std::optional<std::string> text = ReadText(error);
    // On a read failure the mixture stays and any half-seen text is forgotten. The message is
    // printed only when it differs from the last fault.
    if (!text) {
        // Being replaced, or gone: the mixture stays; said once.
        candidate_.reset();
        if (lastFault_ != error) {
            std::fprintf(stderr, "diron-sim: %s %s; the mixture stays as it was\n", path_.c_str(),
                         error.c_str());
            lastFault_ = error;
        }
        return;
    }
    if (*text == appliedText_) {
        candidate_.reset();
        lastFault_.clear();
        return;
    }
    // A new text is taken only when two looks in a row, at least half a second apart, read the
    // same bytes, so a file caught in the middle of being written is not applied.
    if (!candidate_ || *candidate_ != *text) {
        candidate_ = *text; // taken on the next look if it has not changed by then
        return;
    }
    // The text counts as applied before it is parsed, so a faulty file is reported once and not
    // parsed again until it changes.
    appliedText_ = *text;
    candidate_.reset();
    const MixtureParse parse = ParseMixture(*text);
    if (!parse.Value) {
        lastFault_ = std::to_string(parse.Line) + ": " + parse.Error;
        std::fprintf(stderr, "diron-sim: %s:%s; the mixture stays as it was\n", path_.c_str(),
                     lastFault_.c_str());
        return;
    }
    lastFault_.clear();
    Apply(*parse.Value);
    std::fprintf(stderr, "diron-sim: mixture from %s: %s\n", path_.c_str(),
                 mixture_.Describe().c_str());
}

} // namespace sim
