/*
 * Works out a gas calibration's per-ppm responses from its zero, span-cylinder and pure-gas
 * records, and runs the steps that change those records. Each Apply step and EditCylinder edits a
 * copy of the calibration and calls RecomputeResponses on it. The copy replaces the original only
 * when that succeeds, so a failed step leaves the caller's calibration as it was.
 * RecomputeResponses goes through FitSpan (zero-corrected heights, library shapes with the zero's
 * air ratios, a fitted transmission), then the pure gases, then the library's remaining gases,
 * then shares out what is left of the cylinder's heights. Verification and the sensitivity checks
 * only read the calibration; ApplyVerification stores the result without recomputing any response.
 */
#include "core/gascalibration/CalibrationFit.h"

#include "core/analysis/GasAnalysis.h"
#include "core/gascalibration/CertificateCheck.h"
#include "core/gascalibration/CycleAverage.h"
#include "core/gascalibration/ScaleFit.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// The library's sensitivity spread over its pattern.
TShape LibraryShape(const TLibraryGas& gas) {
    // The pattern is normalised to its sum, so the shape's values add up to the sensitivity. For
    // example, pattern {28: 100, 14: 10} with sensitivity 2.2 gives a sum of 110 and a shape of
    // 28: 2.0, 14: 0.2. Non-positive intensities get no entry, and a pattern summing to zero gives
    // an empty shape.
    double sum = 0.0;
    for (const auto& pair : gas.Pattern)
        sum += pair.second;
    TShape shape;
    for (const auto& [mass, intensity] : gas.Pattern) {
        if (intensity > 0.0 && sum > 0.0)
            shape[mass] = gas.Sensitivity * intensity / sum;
    }
    return shape;
}

// The air gas whose main peak an air ratio refers to.
QString AirRatioGas(int reference) {
    // A reference of 32 or 40 names oxygen or argon; every other reference is taken as nitrogen's.
    if (reference == 32)
        return QStringLiteral("O2");
    return reference == 40 ? QStringLiteral("Ar") : kBalanceNitrogen;
}

// The air ratios of a calibration's zero: (mass, reference, ratio).
struct TRatio {
    int Mass;
    int Reference;
    double Ratio;
};
// Empty without a zero record. Otherwise it holds the ratios the zero stored, in the order of
// kAirRatioNames.
std::vector<TRatio> AirRatios(const TGasCalibration& calibration) {
    std::vector<TRatio> ratios;
    if (!calibration.Zero)
        return ratios;
    for (const TAirRatioName& name : kAirRatioNames) {
        const auto ratio = calibration.Zero->AirRatios.find(AirRatioKey(name.Mass, name.Reference));
        if (ratio != calibration.Zero->AirRatios.end())
            ratios.push_back({name.Mass, name.Reference, ratio->second});
    }
    return ratios;
}

// The library's shape of a gas; nitrogen's and oxygen's isotope peaks as the zero measured them,
// in proportion to their main peak.
TShape ModelShape(const TLibraryGas& gas, const std::vector<TRatio>& ratios) {
    // A ratio changes the shape only when this gas is the ratio's reference gas and its library
    // shape has the reference mass. For example, a ratio of 0.0075 against nitrogen's 28 at 2.0
    // sets the isotope mass to 0.015. The ratios of other gases leave the shape as the library
    // gives it.
    TShape shape = LibraryShape(gas);
    for (const TRatio& ratio : ratios) {
        const auto reference = shape.find(ratio.Reference);
        if (gas.ShortName == AirRatioGas(ratio.Reference) && reference != shape.end())
            shape[ratio.Mass] = ratio.Ratio * reference->second;
    }
    return shape;
}

// Nitrogen's and oxygen's peaks the zero measured against their main peak went through the
// filter as measured: they take that peak's transmission.
TTransmitAs ZeroMeasured(const QString& gas, const std::vector<TRatio>& ratios) {
    // Only ratios whose reference peak belongs to this gas enter, each mapping its isotope mass to
    // that reference mass; any other gas gets an empty map.
    TTransmitAs as;
    for (const TRatio& ratio : ratios) {
        if (gas == AirRatioGas(ratio.Reference))
            as[ratio.Mass] = ratio.Reference;
    }
    return as;
}

// A fresh calibration holding nothing but the zero record, so the correction ForAnalysis gives
// from it cannot rest on any span, pure record or response.
TCalibratedResponses ZeroCorrection(const TGasCalibration& calibration) {
    TGasCalibration zeroOnly;
    zeroOnly.Zero = calibration.Zero;
    return zeroOnly.ForAnalysis();
}

// Takes the values by copy, so sorting leaves the caller's vector alone. {3, 1, 2} gives 2 and {4,
// 1, 3, 2} gives (2 + 3) / 2 = 2.5. An empty list gives 0, which the callers' "> 0" checks then
// treat as no scale.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The masses where nitrogen's main peak, 14 and 28, hides what a little of a gas gives there.
const std::set<int> kNitrogenMasses = {14, 28};

// How far a gas's sensitivity may stray from the library's, relative to the other gases' (one
// standard deviation): the cylinder's fit holds each gas's scale near the common one where its
// heights leave the scale open (isomers sharing most of their fragments, a gas whose fragments
// all lie under others'); where the heights tell, they decide.
constexpr double kGasScaleSpread = 0.05;

// Scales the components' responses to the heights (each scale held to the prior's), then shares
// each mass's height out among the components that give it, in proportion to what their
// responses give there, so that the heights come out exactly.
void ShareHeights(std::vector<TComponent>& components, const std::map<int, double>& heights,
                  const TScalePrior& prior) {
    // A component whose fitted scale is not positive keeps its unscaled shape for the per-mass
    // sharing below.
    const std::vector<double> scales = FitScales(components, heights, 0.0, &prior).Scales;
    for (size_t c = 0; c < components.size(); ++c) {
        if (scales[c] > 0.0) {
            for (auto& entry : components[c].Shape)
                entry.second *= scales[c];
        }
    }
    // The union of the masses any component gives, so each mass is shared out once.
    std::set<int> masses;
    for (const TComponent& component : components) {
        for (const auto& entry : component.Shape)
            masses.insert(entry.first);
    }
    for (int mass : masses) {
        const auto height = heights.find(mass);
        if (height == heights.end())
            continue; // not scanned: the shape stays
        double model = 0.0;
        for (const TComponent& component : components) {
            const auto value = component.Shape.find(mass);
            if (value != component.Shape.end())
                model += component.Ppm * value->second;
        }
        // Example: two components of 10 ppm giving 0.3 and 0.1 at a mass with height 6 make a
        // model of 4 and a factor of 1.5. Their shapes become 0.45 and 0.15, and 4.5 + 1.5
        // restores 6. A negative height counts as 0, and a zero model gives a factor of 0,
        // clearing every component there.
        const double factor = model > 0.0 ? std::max(0.0, height->second) / model : 0.0;
        for (TComponent& component : components) {
            const auto value = component.Shape.find(mass);
            if (value != component.Shape.end())
                value->second *= factor;
        }
    }
}

// The span's cylinder with the library's shapes: its components, its heights less the zero's,
// and the transmission and scales that fit them. False with *error when the cylinder is not
// known or a gas of it is not in the library.
bool FitSpan(const TGasCalibration& calibration, const TGasLibrary& library,
             std::vector<TComponent>* components, std::map<int, double>* heights, TScaleFit* fit,
             double* power, QString* error) {
    // Needs calibration.Span to be set, since it is read without a check. On false, *heights and
    // *components may already hold partial results.
    const std::vector<TRatio> ratios = AirRatios(calibration);
    const TCylinder* cylinder = calibration.FindCylinder(calibration.Span->Cylinder);
    if (!cylinder) {
        *error = QStringLiteral("нет паспорта баллона «%1»").arg(calibration.Span->Cylinder);
        return false;
    }
    *heights = CorrectedHeights(calibration.Span->Heights, ZeroCorrection(calibration));
    components->clear();
    for (const auto& [gas, ppm] : cylinder->Composition()) {
        const TLibraryGas* found = library.Find(gas);
        if (!found) {
            *error = QStringLiteral("газа %1 нет в библиотеке газов").arg(gas);
            return false;
        }
        // A certified gas of zero ppm must still be in the library but adds no component.
        if (ppm > 0.0)
            components->push_back(
                {gas, ppm, ModelShape(*found, ratios), false, ZeroMeasured(gas, ratios)});
    }
    *power = FitTransmission(*components, *heights, fit);
    return true;
}

} // namespace

TZeroRecord MakeZeroRecord(const std::map<int, double>& mean, const QString& zeroGas,
                           const TGasLibrary& library, const QDateTime& time) {
    TZeroRecord zero;
    zero.Time = time;
    // Any zero gas other than nitrogen is taken as air.
    zero.Gas = zeroGas == kBalanceNitrogen ? kBalanceNitrogen : kBalanceAir;
    QStringList gases = {kBalanceNitrogen};
    if (zero.Gas == kBalanceAir)
        gases << QStringLiteral("O2") << QStringLiteral("Ar") << QStringLiteral("CO2");
    // The masses where any of the zero gas's library patterns is positive: their heights are the
    // zero gas's own, not background. A gas missing from the library adds no masses.
    std::set<int> own;
    for (const QString& name : gases) {
        if (const TLibraryGas* gas = library.Find(name)) {
            for (const auto& [mass, intensity] : gas->Pattern) {
                if (intensity > 0.0)
                    own.insert(mass);
            }
        }
    }
    std::set<int> ratioMasses;
    for (const TAirRatioName& name : kAirRatioNames) {
        const auto height = mean.find(name.Mass);
        const auto reference = mean.find(name.Reference);
        // Oxygen's ratios need oxygen in the zero gas.
        if (!own.count(name.Reference) || height == mean.end() || reference == mean.end() ||
            !(reference->second > 0.0))
            continue;
        // For example, 0.3 at the mass over 40 at the reference stores 0.0075; a negative height
        // stores 0. A mass that gets a ratio is kept out of the backgrounds below.
        zero.AirRatios[AirRatioKey(name.Mass, name.Reference)] =
            std::max(0.0, height->second / reference->second);
        ratioMasses.insert(name.Mass);
    }
    // Every other scanned mass with a finite height becomes a background, including a height of
    // zero or below.
    for (const auto& [mass, height] : mean) {
        if (!own.count(mass) && !ratioMasses.count(mass) && std::isfinite(height))
            zero.Backgrounds[mass] = height;
    }
    return zero;
}

// Every false return comes before the first write to `calibration`, so a failure leaves it
// untouched.
bool RecomputeResponses(TGasCalibration& calibration, const TGasLibrary& library, QString* error) {
    const TCalibratedResponses zero = ZeroCorrection(calibration);
    const std::vector<TRatio> ratios = AirRatios(calibration);
    std::map<QString, TGasResponse> responses;

    // 1. The cylinder with the library's shapes: the transmission and the scales.
    std::vector<TComponent> components;
    std::map<int, double> spanHeights;
    double power = 0.0;
    // The scale given to gases the cylinder does not contain: nitrogen's fitted scale, else the
    // median of the cylinder's scales, else the median of the pure gases' levels.
    double commonScale = 0.0;
    // Unlike commonScale, this is held as the prior for each gas shared out in step 3.
    double fitCommonScale = 0.0; // the one scale for all the cylinder's gases
    if (calibration.Span) {
        TScaleFit fit;
        if (!FitSpan(calibration, library, &components, &spanHeights, &fit, &power, error))
            return false;
        fitCommonScale = fit.Common;
        const std::vector<double>& scales = fit.Scales;
        std::vector<double> gasScales;
        for (size_t c = 0; c < components.size(); ++c) {
            // A scale that is zero, negative or NaN fails the whole recomputation, naming the gas.
            if (!(scales[c] > 0.0)) {
                *error = QStringLiteral("газ %1 баллона не виден в спектре").arg(components[c].Gas);
                return false;
            }
            if (components[c].Gas == kBalanceNitrogen)
                commonScale = scales[c];
            gasScales.push_back(scales[c]);
            // A first response per ppm for every component; step 3 replaces it for each gas with
            // no pure record.
            responses[components[c].Gas] = {
                TResponseSource::Span,
                Transmitted(components[c].Shape, power, scales[c], components[c].TransmitAs)};
        }
        // Without nitrogen in the cylinder, the middle of the cylinder's scales stands in for its
        // scale.
        if (!(commonScale > 0.0))
            commonScale = Median(gasScales);
    }

    // 2. The pure gases.
    std::map<int, double> nitrogenRatios; // mass -> its ratio to nitrogen's 28
    // Only ratios against 28 (nitrogen's main peak) are used to take the balance nitrogen out of a
    // pure gas's heights.
    for (const TRatio& ratio : ratios) {
        if (ratio.Reference == 28)
            nitrogenRatios[ratio.Mass] = ratio.Ratio;
    }
    std::vector<double> pureScales;
    std::map<QString, TShape> pureShapes;
    // Each pure record's prior is the span's response when the cylinder gave one. Otherwise it is
    // the library shape through the fitted transmission at scale 1; the power is 0 without a span.
    for (const TPureRecord& pure : calibration.Pure) {
        const TLibraryGas* gas = library.Find(pure.Gas);
        if (!gas) {
            *error = QStringLiteral("газа %1 нет в библиотеке газов").arg(pure.Gas);
            return false;
        }
        if (!(pure.Ppm > 0.0)) {
            *error = QStringLiteral("концентрация чистого газа %1 не задана").arg(pure.Gas);
            return false;
        }
        const std::map<int, double> heights = CorrectedHeights(pure.Heights, zero);
        const auto before = responses.find(pure.Gas);
        const TShape prior = before != responses.end()
                                 ? before->second.PerPpm
                                 : Transmitted(ModelShape(*gas, ratios), power, 1.0,
                                               ZeroMeasured(gas->ShortName, ratios));
        // The masses the balance nitrogen leaves alone first, and from them the gas's level.
        TShape measured;
        double measuredSum = 0.0, priorSum = 0.0;
        // The level comes only from masses outside 14, 28 and nitrogen's isotope masses. For
        // example, measured heights per ppm summing to 0.6 against a prior summing to 0.4 give a
        // factor of 1.5.
        for (const auto& [mass, value] : prior) {
            const auto height = heights.find(mass);
            if (height == heights.end() || kNitrogenMasses.count(mass) ||
                nitrogenRatios.count(mass))
                continue;
            measured[mass] = std::max(0.0, height->second / pure.Ppm);
            measuredSum += measured[mass];
            priorSum += value;
        }
        if (!(measuredSum > 0.0) || !(priorSum > 0.0)) {
            *error = QStringLiteral("чистый газ %1 не виден в спектре").arg(pure.Gas);
            return false;
        }
        const double factor = measuredSum / priorSum;
        // Nitrogen's isotope peaks in proportion to its own 28.
        const auto height28 = heights.find(28);
        const auto prior28 = prior.find(28);
        // The height at 28 less what the gas itself gives there. For example, 100 less 1000 ppm ×
        // 1.5 × 0.02 leaves 70 for nitrogen. A ratio of 0.0075 then takes 0.525 off the isotope
        // mass's height before dividing by the ppm.
        const double nitrogen28 =
            height28 == heights.end()
                ? 0.0
                : std::max(0.0, height28->second - (prior28 == prior.end()
                                                        ? 0.0
                                                        : pure.Ppm * factor * prior28->second));
        // Only masses in the prior's shape are rebuilt, so a nitrogen isotope mass outside the
        // gas's pattern never enters its response.
        for (const auto& [mass, ratio] : nitrogenRatios) {
            const auto height = heights.find(mass);
            if (prior.count(mass) && height != heights.end())
                measured[mass] = std::max(0.0, (height->second - ratio * nitrogen28) / pure.Ppm);
        }
        // Under nitrogen's main peaks the shape stays.
        for (const auto& [mass, value] : prior) {
            if (!measured.count(mass))
                measured[mass] = value * factor;
        }
        // The factor is a scale only when the prior was the library's shape at scale 1; against a
        // span response it is a ratio to that response, so it stays out of the median.
        if (before == responses.end())
            pureScales.push_back(factor);
        pureShapes[pure.Gas] = measured;
        responses[pure.Gas] = {TResponseSource::Pure, measured};
    }
    // A zero alone gives no responses, and it is not an error.
    if (!calibration.Span && calibration.Pure.empty()) {
        calibration.Responses.clear();
        return true;
    }
    // With neither nitrogen nor any cylinder scale, the pure gases' median level is the common
    // scale; with no usable level it stays 0.
    if (!(commonScale > 0.0))
        commonScale = Median(pureScales);

    // The other gases of the library: their library shapes through the same instrument.
    for (const TLibraryGas& gas : library.Gases) {
        // Gases already answered by the cylinder or a pure record keep that response.
        if (!responses.count(gas.ShortName))
            responses[gas.ShortName] = {TResponseSource::Library,
                                        Transmitted(ModelShape(gas, ratios), power, commonScale,
                                                    ZeroMeasured(gas.ShortName, ratios))};
    }

    // 3. The cylinder's heights less what its purely measured gases give there, shared out
    // among its other gases: each gas's response at a mass its share of what is left, each
    // gas's scale (over its library shape through the transmission) held near the common one.
    if (calibration.Span) {
        // For example, a remaining height of 10 at a mass where a purely measured gas of 5 ppm
        // gives 0.4 per ppm leaves 8 to share.
        std::map<int, double> rest = spanHeights;
        std::vector<TComponent> shared;
        TScalePrior prior;
        prior.Relative = kGasScaleSpread;
        for (const TComponent& component : components) {
            // Present for every component, since step 1 gave each one a response.
            const TShape& response = responses[component.Gas].PerPpm;
            if (pureShapes.count(component.Gas)) {
                for (const auto& [mass, value] : response) {
                    const auto height = rest.find(mass);
                    if (height != rest.end())
                        height->second -= component.Ppm * value;
                }
            } else {
                shared.push_back(component);
                shared.back().Shape =
                    Transmitted(component.Shape, power, 1.0, component.TransmitAs);
                prior.Scales.push_back(fitCommonScale);
            }
        }
        // When every cylinder gas has a pure record nothing is shared, and the measured responses
        // stand as they are.
        if (!shared.empty())
            ShareHeights(shared, rest, prior);
        for (const TComponent& component : shared) {
            TGasResponse& response = responses[component.Gas];
            response.PerPpm = component.Shape;
            response.Source = TResponseSource::Span;
        }
        // Stored with the span so that PureRelativeSensitivity can use the transmission without
        // fitting again.
        calibration.Span->TransmissionPower = power;
    }
    // Replaces the whole previous map, so no response from an earlier set of records survives.
    calibration.Responses = std::move(responses);
    return true;
}

namespace {

// The date is set and the copy moved in only after RecomputeResponses succeeds; on failure the
// caller's calibration is left as it was.
bool ApplyChange(TGasCalibration& calibration, TGasCalibration changed, const QDateTime& time,
                 const TGasLibrary& library, QString* error) {
    if (!RecomputeResponses(changed, library, error))
        return false;
    changed.Time = time;
    calibration = std::move(changed);
    return true;
}

} // namespace

// The calibration takes the zero's own time as its date.
bool ApplyZero(TGasCalibration& calibration, const TZeroRecord& zero, const TGasLibrary& library,
               QString* error) {
    TGasCalibration changed = calibration;
    changed.Zero = zero;
    return ApplyChange(calibration, std::move(changed), zero.Time, library, error);
}

// A certificate without gases is refused before any copy is made.
bool ApplySpan(TGasCalibration& calibration, const TCylinder& cylinder,
               const std::map<int, double>& mean, const QDateTime& time, const TGasLibrary& library,
               QString* error) {
    if (cylinder.Ppm.empty()) {
        *error = QStringLiteral("в паспорте баллона нет ни одного газа");
        return false;
    }
    TGasCalibration changed = calibration;
    changed.PutCylinder(cylinder);
    changed.Span = TSpanRecord{time, cylinder.Name, mean, 0.0};
    return ApplyChange(calibration, std::move(changed), time, library, error);
}

// Any earlier record of the same gas is dropped, so each gas keeps at most one pure record, the
// newest, which step 2 now reaches last.
bool ApplyPureGas(TGasCalibration& calibration, const QString& gas, double ppm,
                  const std::map<int, double>& mean, const QDateTime& time,
                  const TGasLibrary& library, QString* error) {
    TGasCalibration changed = calibration;
    auto& pure = changed.Pure;
    pure.erase(std::remove_if(pure.begin(), pure.end(),
                              [&](const TPureRecord& record) { return record.Gas == gas; }),
               pure.end());
    pure.push_back({time, gas, ppm, mean});
    return ApplyChange(calibration, std::move(changed), time, library, error);
}

// The rows follow the order of cylinder.Ppm, one per certified gas.
TVerification VerifyCylinder(const TGasCalibration& calibration, const TCylinder& cylinder,
                             const std::map<int, double>& mean, const QDateTime& time,
                             const TGasLibrary& library) {
    TVerification verification;
    verification.Time = time;
    verification.Cylinder = cylinder.Name;
    TGasAnalyser analyser(library);
    analyser.SetCalibration(calibration.ForAnalysis());
    const TGasComposition composition = analyser.Analyse(mean, time);
    for (const auto& [gas, ppm] : cylinder.Ppm) {
        const TGasValue* value = composition.Find(gas);
        // A gas the analysis does not report, or reports as not measured, counts as 0 ppm.
        const double measured = value && value->State != TGasState::NotMeasured ? value->Ppm : 0.0;
        verification.Gases.push_back({gas, ppm, measured});
    }
    return verification;
}

// Any zero gas other than nitrogen is taken as air.
QStringList ZeroGasNames(const QString& zeroGas) {
    if (zeroGas == kBalanceNitrogen)
        return {kBalanceNitrogen};
    return {kBalanceNitrogen, QStringLiteral("O2"), QStringLiteral("Ar")};
}

// The base mass must be among the averaged masses, else the gas is skipped; the order of `gases`
// is kept.
std::vector<TGasSpread> GasSignalSpreads(const TCycleAverage& average, const QStringList& gases,
                                         const TGasLibrary& library) {
    std::vector<TGasSpread> spreads;
    const std::map<int, double> mean = average.Mean();
    for (const QString& name : gases) {
        const TLibraryGas* gas = library.Find(name);
        if (!gas || !mean.count(gas->BaseMass()))
            continue;
        spreads.push_back({name, average.RelativeSpread(gas->BaseMass())});
    }
    return spreads;
}

namespace {

// A pure gas's sensitivity on the instrument relative to nitrogen's, over the library's ratio:
// the gas's heights per ppm over its library shape (through the span's transmission) at the
// masses nitrogen leaves alone, against the balance nitrogen's 28 per ppm. Nothing when the
// heights hold no nitrogen to compare with.
std::optional<double> PureRelativeSensitivity(const TGasCalibration& calibration,
                                              const TPureRecord& pure, const TGasLibrary& library) {
    // The balance is taken as 1e6 − ppm of nitrogen, and at least 1e4 ppm of it is required. For
    // example, a 5000 ppm pure gas leaves 995000 ppm of nitrogen.
    const TLibraryGas* gas = library.Find(pure.Gas);
    const TLibraryGas* nitrogen = library.Find(kBalanceNitrogen);
    const double nitrogenPpm = 1e6 - pure.Ppm;
    if (!gas || !nitrogen || !(pure.Ppm > 0.0) || nitrogenPpm < 1e4)
        return std::nullopt;
    const std::vector<TRatio> ratios = AirRatios(calibration);
    const double power = calibration.Span ? calibration.Span->TransmissionPower : 0.0;
    const std::map<int, double> heights =
        CorrectedHeights(pure.Heights, ZeroCorrection(calibration));
    // The gas's shape goes through the span's transmission, while nitrogen's stays as the library
    // gives it: the comparison reads nitrogen at 28, where (m/z / 28)^p is 1.
    const TShape shape = Transmitted(LibraryShape(*gas), power, 1.0, {});
    const TShape nitrogenShape = LibraryShape(*nitrogen);
    double measured = 0.0, expected = 0.0;
    // Only masses absent from nitrogen's whole library pattern give the gas's gain.
    for (const auto& [mass, value] : shape) {
        const auto height = heights.find(mass);
        if (height == heights.end() || nitrogenShape.count(mass))
            continue;
        measured += std::max(0.0, height->second) / pure.Ppm;
        expected += value;
    }
    const auto height28 = heights.find(28);
    const auto nitrogen28 = nitrogenShape.find(28);
    if (!(measured > 0.0) || !(expected > 0.0) || height28 == heights.end() ||
        nitrogen28 == nitrogenShape.end())
        return std::nullopt;
    const double gain = measured / expected;
    const auto own28 = shape.find(28);
    const double nitrogenHeight =
        height28->second - (own28 == shape.end() ? 0.0 : pure.Ppm * gain * own28->second);
    if (!(nitrogenHeight > 0.0))
        return std::nullopt;
    // For example, a gain of 1.2 and 99.5 left at 28 over 995000 ppm is 1e-4 per ppm. Against a
    // library nitrogen 28 of 1e-4 that gives 1.2 / 1 = 1.2.
    return gain / (nitrogenHeight / nitrogenPpm / nitrogen28->second);
}

} // namespace

// The span is fitted again on each call; a failed fit leaves `span` empty and its error unused.
std::vector<TGasSensitivity> FittedSensitivities(const TGasCalibration& calibration,
                                                 const QStringList& gases,
                                                 const TGasLibrary& library) {
    std::vector<TGasSensitivity> out;
    std::map<QString, double> span;
    if (calibration.Span) {
        std::vector<TComponent> components;
        std::map<int, double> heights;
        TScaleFit fit;
        double power = 0.0;
        QString error;
        if (FitSpan(calibration, library, &components, &heights, &fit, &power, &error)) {
            // Nitrogen's positive scale is the reference when the cylinder has it, else the fit's
            // common scale.
            double reference = fit.Common;
            for (size_t c = 0; c < components.size(); ++c) {
                if (components[c].Gas == kBalanceNitrogen && fit.Scales[c] > 0.0)
                    reference = fit.Scales[c];
            }
            for (size_t c = 0; c < components.size(); ++c) {
                // With no positive reference, the cylinder gives no sensitivities at all.
                if (reference > 0.0)
                    span[components[c].Gas] = fit.Scales[c] / reference;
            }
        }
    }
    for (const QString& gas : gases) {
        const auto pure =
            std::find_if(calibration.Pure.begin(), calibration.Pure.end(),
                         [&](const TPureRecord& record) { return record.Gas == gas; });
        std::optional<double> ratio;
        // A pure record wins even when it yields nothing; the gas is then left out rather than
        // taken from the span.
        if (pure != calibration.Pure.end())
            ratio = PureRelativeSensitivity(calibration, *pure, library);
        else if (span.count(gas))
            ratio = span.at(gas);
        if (ratio)
            out.push_back({gas, *ratio});
    }
    return out;
}

std::vector<TGasSensitivity> ImplausibleSensitivities(const TGasCalibration& calibration,
                                                      const QStringList& gases,
                                                      const TGasLibrary& library) {
    std::vector<TGasSensitivity> far;
    for (const TGasSensitivity& gas : FittedSensitivities(calibration, gases, library)) {
        // Written as a negated range test, so a NaN also counts as far. With the factor of 3,
        // values of 0.25 and 4 are far and 0.5 is not.
        if (!(gas.RelativeToLibrary >= 1.0 / kPlausibleSensitivityFactor &&
              gas.RelativeToLibrary <= kPlausibleSensitivityFactor))
            far.push_back(gas);
    }
    return far;
}

// A value below 1 is shown as its inverse with "ниже": 0.1 prints as 10,0 in a Russian locale. The
// 1e-12 floor keeps a zero or negative value from dividing by zero. The default QLocale chooses
// the decimal separator.
QString SensitivitiesText(const std::vector<TGasSensitivity>& gases) {
    QStringList lines;
    const QLocale locale;
    for (const TGasSensitivity& gas : gases)
        lines << QStringLiteral("%1: чувствительность в %2 раза %3, чем по библиотеке газов")
                     .arg(gas.Gas,
                          locale.toString(gas.RelativeToLibrary >= 1.0
                                              ? gas.RelativeToLibrary
                                              : 1.0 / std::max(gas.RelativeToLibrary, 1e-12),
                                          'f', 1),
                          gas.RelativeToLibrary >= 1.0 ? QStringLiteral("выше")
                                                       : QStringLiteral("ниже"));
    return lines.join(QLatin1Char('\n'));
}

bool ApplyVerification(TGasCalibration& calibration, const TCylinder& cylinder,
                       const std::map<int, double>& mean, const QDateTime& time,
                       const TGasLibrary& library, QString* error) {
    // A stored cylinder of the same name must carry the same certificate; any difference refuses
    // the verification unchanged.
    if (const TCylinder* stored = calibration.FindCylinder(cylinder.Name)) {
        const QString difference = CertificateDifference(*stored, cylinder);
        if (!difference.isEmpty()) {
            *error = QStringLiteral("Паспорт баллона «%1» отличается от сохраненного (%2). "
                                    "Проверка по другому паспорту не меняет сохраненный: "
                                    "измените паспорт явно или дайте баллону другое название.")
                         .arg(cylinder.Name, difference);
            return false;
        }
    }
    // A calibration that is not usable is refused, since there would be no responses to verify
    // against.
    if (!calibration.Usable()) {
        *error = QStringLiteral("Проверять нечего: калибровки по поверочной смеси нет.");
        return false;
    }
    TGasCalibration changed = calibration;
    changed.PutCylinder(cylinder); // a new name adds a cylinder; a stored one stays as it is
    // The verification runs with the responses already stored; none are worked out again, and the
    // calibration's date stays as it was.
    changed.LastVerification = VerifyCylinder(changed, cylinder, mean, time, library);
    calibration = std::move(changed);
    return true;
}

// Unlike ApplyVerification, the certificate changes the calibration: the responses are worked out
// again, and it is dated `time` on success.
bool EditCylinder(TGasCalibration& calibration, const TCylinder& cylinder, const QDateTime& time,
                  const TGasLibrary& library, QString* error) {
    TGasCalibration changed = calibration;
    changed.PutCylinder(cylinder);
    return ApplyChange(calibration, std::move(changed), time, library, error);
}
