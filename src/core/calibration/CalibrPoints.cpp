#include "core/calibration/CalibrPoints.h"

#include "core/calibration/CalibrTable.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"

#include <QMutexLocker>

#include <cmath>
#include <cstdint>

namespace {

const QString kCaption = QStringLiteral("Калибровка");
const QString kTableEmpty = QStringLiteral("Таблица калибровки пуста!\n Проведите калибровку!");
const QString kNotCalibrated =
    QStringLiteral("Требуемый промежеток масс не откалиброван!\n Проведите калибровку!");

constexpr unsigned kLastTableCode = TCodePackage::kTableSize - 1; // 4096

// Truncation toward zero; values beyond the 64-bit range are held at its ends and NaN gives 0,
// so a damaged table can never make the conversion undefined.
std::int64_t Trunc(long double x) {
    if (std::isnan(x))
        return 0;
    if (x >= 9.0e18L)
        return INT64_C(9000000000000000000);
    if (x <= -9.0e18L)
        return -INT64_C(9000000000000000000);
    return static_cast<std::int64_t>(x);
}

// A 16-bit code held to 0 ... 65535 instead of wrapping: a small DC code with a negative base
// increment stays 0 rather than jumping to full scale, and a long delay stays the longest the
// board can wait rather than a short one.
quint16 Saturate16(std::int64_t v) {
    if (v < 0)
        return 0;
    if (v > 65535)
        return 65535;
    return static_cast<quint16>(v);
}

long double Ticks(float milliseconds) {
    return static_cast<long double>(milliseconds) * 0.001L *
           static_cast<long double>(kTicksPerSecond);
}

void ScanRange(TCodePackage& package, const TCalibrData& d) {
    FillRangePoints(package, d.StartCode(), d.EndCode(), d.StartAmplitude(), d.EndAmplitude(),
                    d.Lambda(), d.BaseIncrement(), d.DelayTime(), d.RegistrationTime());
    ThinScanPoints(package, d.VisualResolution(), d.StartCode(), d.EndCode());
}

} // namespace

void ClearScanPoints(TCodePackage& package) {
    package.ClearScanPoints();
}

unsigned FillRangePoints(TCodePackage& package, unsigned startCode, unsigned endCode,
                         float startAmplitude, float endAmplitude, float lambda, int baseIncrement,
                         float delayTime, float registrationTime) {
    // The divisor is the number of points, so the last point gets EndAmplitude - step.
    const long double points =
        static_cast<long double>(endCode) - static_cast<long double>(startCode) + 1.0L;
    const float step = static_cast<float>(
        (static_cast<long double>(endAmplitude) - static_cast<long double>(startAmplitude)) /
        points);
    const quint16 delay = Saturate16(Trunc(Ticks(delayTime)));
    const quint32 timeTick = static_cast<quint32>(Trunc(Ticks(registrationTime)));
    const long double codesPerVolt = static_cast<long double>(kCodesPerVolt);

    // The amplitude is accumulated point by point in single precision, as the board's tables
    // have always been built; it is not recomputed from the start.
    float a = startAmplitude;
    const unsigned last = endCode < kLastTableCode ? endCode : kLastTableCode;
    unsigned c = startCode;
    for (; c <= last; ++c) {
        TSpectrPoint& p = package.ScanPoint(static_cast<int>(c));
        const long double amplitude = static_cast<long double>(a);
        p.SetMassFactor(1.0f);
        p.SetMassCode(static_cast<quint16>(c));
        p.SetScanFlag(1);
        p.SetDelay(delay);
        p.SetIntensity(0.0f);
        p.SetIonSum(65535);
        p.SetTimeTick(timeTick);
        p.SetUo(Saturate16(Trunc(amplitude * static_cast<long double>(lambda) * codesPerVolt) +
                           baseIncrement));
        p.SetUm(static_cast<quint16>(Trunc(amplitude * codesPerVolt)));
        p.SetReplyFlags(0);
        a = a + step;
    }
    return c;
}

bool ThinScanPoints(TCodePackage& package, int visualResolution, unsigned startCode,
                    unsigned endCode) {
    QMutexLocker lock(&package.PackageLock);
    if (endCode < kFirstMassCode || endCode > kLastMassCode || startCode >= endCode)
        return true;
    if (startCode < kFirstMassCode || startCode > kLastMassCode)
        return false;
    unsigned k = 0;
    for (unsigned c = startCode; c <= endCode; ++c, ++k) {
        bool scanned;
        switch (visualResolution) {
        case 1024:
            scanned = k % 5 == 4;
            break;
        case 3072:
            scanned = k % 5 != 4;
            break;
        case 4096:
            scanned = true;
            break;
        default: // 2048 and anything unexpected: every second point
            scanned = k % 2 == 1;
            break;
        }
        package.ScanPoint(static_cast<int>(c)).SetScanFlag(scanned ? 1 : 0);
    }
    return true;
}

bool PrepareCalibrPoints(TCodePackage& package, int rangeOrAll) {
    ClearScanPoints(package);
    const int count = static_cast<int>(CalibrCount());
    if (count == 0)
        return false;
    if (rangeOrAll == -1) {
        for (int i = 0; i < count; ++i)
            ScanRange(package, CalibrAt(i));
    } else if (rangeOrAll >= 0 && rangeOrAll < count) {
        ScanRange(package, CalibrAt(rangeOrAll));
    }
    return true;
}

float FindMassScale(float mass) {
    const int count = static_cast<int>(CalibrCount());
    if (count == 0) {
        ShowError(kCaption, kTableEmpty);
        return 0.0f;
    }
    for (int i = 0; i < count; ++i) {
        const TCalibrData& d = CalibrAt(i);
        if (d.StartMass() <= mass && mass <= d.EndMass())
            return d.MassScale();
    }
    ShowError(kCaption, kNotCalibrated);
    return 0.0f;
}
