// GasCalibration.ini with any content, parsed from bytes in memory: the parser gives a whole
// calibration or one fault naming the file and a line of the text, never both; every number it
// keeps is finite (heights, ppm and responses not below 0), every m/z within 1 ... 250, every gas
// a short name, a span and a verification name a cylinder of the file; and the calibration
// written out as a file reads back as the same calibration, and writes out to the same text.

#include "FuzzTarget.h"

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/text/PlainNumbers.h"

#include <cmath>
#include <set>

namespace {

// Times compared with their milliseconds and their offset, not only as instants.
QString TimeText(const QDateTime& time) {
    // ISODateWithMs keeps the milliseconds and the UTC offset, so the same instant written with
    // two different offsets gives two different texts and counts as a difference.
    return time.toString(Qt::ISODateWithMs);
}

// == alone holds for 0.0 and -0.0, so the sign is compared as well; a NaN is never the same as
// anything, itself included.
bool SameNumber(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

// m/z or gas -> number, the numbers compared with their sign.
template <typename Key>
bool SameValues(const std::map<Key, double>& a, const std::map<Key, double>& b) {
    // std::map keeps its keys sorted, so once the sizes agree, walking both maps side by side
    // pairs the entries key by key; {28: 1.0} against {28: -0.0} fails on the number, {28: 1.0}
    // against {32: 1.0} fails on the key.
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !SameNumber(i->second, j->second))
            return false;
    }
    return true;
}

bool SameZero(const TZeroRecord& a, const TZeroRecord& b) {
    return TimeText(a.Time) == TimeText(b.Time) && a.Gas == b.Gas &&
           SameValues(a.Backgrounds, b.Backgrounds) && SameValues(a.AirRatios, b.AirRatios);
}

bool SameCylinder(const TCylinder& a, const TCylinder& b) {
    return a.Name == b.Name && a.Number == b.Number && a.Date == b.Date && a.Balance == b.Balance &&
           SameValues(a.Ppm, b.Ppm);
}

bool SameSpan(const TSpanRecord& a, const TSpanRecord& b) {
    return TimeText(a.Time) == TimeText(b.Time) && a.Cylinder == b.Cylinder &&
           SameValues(a.Heights, b.Heights) && SameNumber(a.TransmissionPower, b.TransmissionPower);
}

bool SamePure(const TPureRecord& a, const TPureRecord& b) {
    return TimeText(a.Time) == TimeText(b.Time) && a.Gas == b.Gas && SameNumber(a.Ppm, b.Ppm) &&
           SameValues(a.Heights, b.Heights);
}

bool SameVerification(const TVerification& a, const TVerification& b) {
    // Verified gases are compared position by position, so the same gases in another order count
    // as a difference.
    if (TimeText(a.Time) != TimeText(b.Time) || a.Cylinder != b.Cylinder ||
        a.Gases.size() != b.Gases.size())
        return false;
    for (size_t k = 0; k < a.Gases.size(); ++k) {
        const TVerifiedGas& x = a.Gases[k];
        const TVerifiedGas& y = b.Gases[k];
        if (x.Gas != y.Gas || !SameNumber(x.Certified, y.Certified) ||
            !SameNumber(x.Measured, y.Measured))
            return false;
    }
    return true;
}

// Each part is checked in turn, and the first difference throws with a message naming that part.
void CheckSame(const TGasCalibration& a, const TGasCalibration& b) {
    FuzzCheck(TimeText(a.Time) == TimeText(b.Time), "the calibration's time reads back different");
    // Two optionals match when both are empty, or both hold a value and the values are the same.
    FuzzCheck(a.Zero.has_value() == b.Zero.has_value() && (!a.Zero || SameZero(*a.Zero, *b.Zero)),
              "the zero reads back different");
    FuzzCheck(a.Cylinders.size() == b.Cylinders.size(), "the cylinders read back different");
    for (size_t k = 0; k < a.Cylinders.size(); ++k)
        FuzzCheck(SameCylinder(a.Cylinders[k], b.Cylinders[k]), "a cylinder reads back different");
    FuzzCheck(a.Span.has_value() == b.Span.has_value() && (!a.Span || SameSpan(*a.Span, *b.Span)),
              "the span reads back different");
    FuzzCheck(a.Pure.size() == b.Pure.size(), "the pure gases read back different");
    for (size_t k = 0; k < a.Pure.size(); ++k)
        FuzzCheck(SamePure(a.Pure[k], b.Pure[k]), "a pure gas reads back different");
    FuzzCheck(a.Responses.size() == b.Responses.size(), "the responses read back different");
    // Walking both maps together is bounded only by a's end, which is in range for b because the
    // sizes were checked equal just above.
    for (auto i = a.Responses.begin(), j = b.Responses.begin(); i != a.Responses.end(); ++i, ++j)
        FuzzCheck(i->first == j->first && i->second.Source == j->second.Source &&
                      SameValues(i->second.PerPpm, j->second.PerPpm),
                  "a response reads back different");
    FuzzCheck(
        a.LastVerification.has_value() == b.LastVerification.has_value() &&
            (!a.LastVerification || SameVerification(*a.LastVerification, *b.LastVerification)),
        "the verification reads back different");
}

// Keys are m/z, checked against the library's range; a NaN fails both isfinite and >= 0.
void CheckMasses(const std::map<int, double>& values) {
    for (const auto& [mass, value] : values) {
        FuzzCheck(mass >= kLowestLibraryMass && mass <= kHighestLibraryMass,
                  "an m/z is outside 1 ... 250");
        FuzzCheck(std::isfinite(value) && value >= 0.0, "a height is below 0 or not finite");
    }
}

void CheckGases(const std::map<QString, double>& values) {
    for (const auto& [gas, value] : values) {
        FuzzCheck(IsGasShortName(gas), "a gas is not a short name");
        FuzzCheck(std::isfinite(value) && value >= 0.0, "a gas's number is below 0 or not finite");
    }
}

// The rules every parsed calibration keeps: a valid time on each record, known balance gases,
// unique cylinder names, references that resolve to cylinders, and finite numbers that are not
// negative.
void CheckValues(const TGasCalibration& c) {
    FuzzCheck(c.Time.isValid(), "the calibration has no time");
    if (c.Zero) {
        FuzzCheck(c.Zero->Time.isValid(), "the zero has no time");
        FuzzCheck(c.Zero->Gas == kBalanceAir || c.Zero->Gas == kBalanceNitrogen,
                  "the zero gas is neither air nor N2");
        CheckMasses(c.Zero->Backgrounds);
        for (const auto& [name, ratio] : c.Zero->AirRatios)
            FuzzCheck(std::isfinite(ratio) && ratio >= 0.0,
                      "an air ratio is below 0 or not finite");
    }
    // insert().second is false for a repeated name, so the second cylinder called "A" fails the
    // check.
    std::set<QString> names;
    for (const TCylinder& cylinder : c.Cylinders) {
        FuzzCheck(!cylinder.Name.isEmpty() && names.insert(cylinder.Name).second,
                  "a cylinder's name is empty or given twice");
        FuzzCheck(cylinder.Balance == kBalanceAir || cylinder.Balance == kBalanceNitrogen,
                  "a cylinder's balance is neither air nor N2");
        CheckGases(cylinder.Ppm);
    }
    if (c.Span) {
        // The span's cylinder has to be one of this file's cylinders, found through FindCylinder.
        FuzzCheck(c.Span->Time.isValid() && c.FindCylinder(c.Span->Cylinder) != nullptr,
                  "the span has no time or names no cylinder of the file");
        // Only finiteness is required here, so a negative transmission power passes.
        FuzzCheck(std::isfinite(c.Span->TransmissionPower), "the transmission is not finite");
        CheckMasses(c.Span->Heights);
    }
    for (const TPureRecord& pure : c.Pure) {
        FuzzCheck(pure.Time.isValid() && IsGasShortName(pure.Gas),
                  "a pure gas has no time or no short name");
        // Zero ppm is refused, and the top is 1e6 ppm, the whole gas.
        FuzzCheck(pure.Ppm > 0.0 && pure.Ppm <= 1e6, "a pure gas's ppm is outside 0 ... 1000000");
        CheckMasses(pure.Heights);
    }
    for (const auto& [gas, response] : c.Responses) {
        FuzzCheck(IsGasShortName(gas), "a response is not of a short name");
        CheckMasses(response.PerPpm);
    }
    if (c.LastVerification) {
        FuzzCheck(c.LastVerification->Time.isValid() &&
                      c.FindCylinder(c.LastVerification->Cylinder) != nullptr,
                  "the verification has no time or names no cylinder of the file");
        for (const TVerifiedGas& gas : c.LastVerification->Gases)
            FuzzCheck(IsGasShortName(gas.Gas) && std::isfinite(gas.Certified) &&
                          gas.Certified >= 0.0 && std::isfinite(gas.Measured) &&
                          gas.Measured >= 0.0,
                      "a verified gas has a bad name or number");
    }
}

} // namespace

DIRON_FUZZ_TARGET(gas_calibration) {
    // Builds the text from exactly size bytes, so NUL bytes and a missing final newline reach the
    // parser unchanged.
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<TGasCalibration> calibration =
        ParseGasCalibration(text, kGasCalibrationFileName, &error);
    // On failure the only requirement is a well-formed fault, so bad input ends the run here.
    if (!calibration) {
        FuzzCheckFault(error, kGasCalibrationFileName, text);
        return;
    }
    // On success the error text must stay empty: a result or a fault, never both.
    FuzzCheck(error.isEmpty(), "a calibration was read and a fault given as well");
    CheckValues(*calibration);

    // Round trip: write, parse the written text, compare, then write again; matching texts mean
    // the writer and parser reach a fixed point after one pass.
    const QByteArray written = GasCalibrationText(*calibration);
    QString againError;
    const std::optional<TGasCalibration> again =
        ParseGasCalibration(written, kGasCalibrationFileName, &againError);
    FuzzCheck(again.has_value(),
              QStringLiteral("the calibration written out does not read back: ") + againError);
    // Reached only with a value, because the FuzzCheck above throws when the reparse failed.
    CheckSame(*calibration, *again);
    FuzzCheck(GasCalibrationText(*again) == written,
              "the calibration read back writes out to another text");
}
