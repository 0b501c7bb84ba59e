#pragma once

#include "core/analysis/CalibratedResponses.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// A calibration of the analyser with standard gases: what was measured (the zero gas, a certified
// cylinder, pure gases), the cylinders' certificates, and what follows from them for the analysis
// (each gas's response on this instrument, the backgrounds and the air ratios), with the last
// verification against a cylinder.

// The balance gases a cylinder or a zero gas may have.
inline const QString kBalanceNitrogen = QStringLiteral("N2");
inline const QString kBalanceAir = QStringLiteral("air");

// A certified gas mixture as its certificate gives it.
struct TCylinder {
    QString Name;   // the operator's name for it: "Смесь А"
    QString Number; // the cylinder's number
    QDate Date;     // of the certificate
    QString Balance = kBalanceNitrogen;
    std::map<QString, double> Ppm; // gas short name -> certified ppm (the balance left out)

    // The whole composition in ppm: the certified gases and the balance (nitrogen, or dry air's
    // nitrogen, oxygen and argon) making up the rest. A balance gas the certificate gives counts
    // once, as certified; the balance's other gases share the rest in their proportions.
    std::map<QString, double> Composition() const;
};

// The composition of dry air in ppm (nitrogen, oxygen, argon; the CO2 left out, it varies).
const std::map<QString, double>& AirPpm();

// The zero step: heights averaged with nothing but the zero gas flowing.
struct TZeroRecord {
    QDateTime Time;
    QString Gas = kBalanceAir;           // air or N2
    std::map<int, double> Backgrounds;   // m/z -> background height
    std::map<QString, double> AirRatios; // "34/32" -> ratio of the heights
};

// The air ratios the zero step takes: mass / reference. The isotope peaks of nitrogen and
// oxygen, and the flanks of the main peaks of the air gases that the filter lets through on the
// next masses: they grow with their peak, so a sample with more nitrogen than the zero gas has
// more of them, and one without argon none.
struct TAirRatioName {
    int Mass;
    int Reference;
};
inline constexpr TAirRatioName kAirRatioNames[] = {{34, 32}, {33, 32}, {29, 28}, {30, 28},
                                                   {15, 28}, {27, 28}, {39, 40}, {41, 40}};
QString AirRatioKey(int mass, int reference);

// The span step: the cylinder's heights averaged (the zero not yet subtracted).
struct TSpanRecord {
    QDateTime Time;
    QString Cylinder; // the name of one of the calibration's cylinders
    std::map<int, double> Heights;
    double TransmissionPower = 0.0; // p of (m/z / 28)^p as fitted to the heights
};

// A pure-gas step: one gas in nitrogen at a known concentration.
struct TPureRecord {
    QDateTime Time;
    QString Gas;
    double Ppm = 0.0;
    std::map<int, double> Heights;
};

// Where a gas's response comes from.
enum class TResponseSource { Library, Span, Pure };
QString ResponseSourceKey(TResponseSource source); // "library", "span", "pure"

struct TGasResponse {
    TResponseSource Source = TResponseSource::Library;
    std::map<int, double> PerPpm; // m/z -> peak height per ppm
};

// One gas of a verification.
struct TVerifiedGas {
    QString Gas;
    double Certified = 0.0; // ppm
    double Measured = 0.0;  // ppm
    double DeviationPercent() const;
    bool Passed() const;
};

struct TVerification {
    QDateTime Time;
    QString Cylinder;
    std::vector<TVerifiedGas> Gases;
    // The gas with the largest deviation (null when there are none).
    const TVerifiedGas* Worst() const;
    bool Passed() const;
};

// The verification limit of a gas: ±10 % for the butanes and pentanes, ±5 % for the others.
double VerificationLimitPercent(const QString& gas);
// Whether a deviation in % passes the gas's limit (the limit itself passes).
bool VerificationPasses(const QString& gas, double deviationPercent);

struct TGasCalibration {
    QDateTime Time; // of the last step that changed the responses
    std::vector<TCylinder> Cylinders;
    std::optional<TZeroRecord> Zero;
    std::optional<TSpanRecord> Span;
    std::vector<TPureRecord> Pure; // one per gas, the latest
    std::map<QString, TGasResponse> Responses;
    std::optional<TVerification> LastVerification;

    const TCylinder* FindCylinder(const QString& name) const;
    // Adds a cylinder or replaces the one of the same name.
    void PutCylinder(const TCylinder& cylinder);
    // The last verification was made before the responses last changed: it says nothing of
    // them.
    bool VerificationStale() const;
    // Whether the analysis can use it: there are responses.
    bool Usable() const { return !Responses.empty(); }
    // How the analysis and its files name it: "GasCalibration.ini 2026-12-17T00:30:00+03:00".
    QString Label() const;
    // What the analysis needs of it.
    TCalibratedResponses ForAnalysis() const;
};
