// The scan points generated from a calibration table of any ranges: every point keeps a mass
// code within 1 ... 4095 and no intensity, only points of a range are scanned (of the one range
// asked for, when one is), and the first and last scanned points stay on the mass scale.
//
// Input: the number of ranges, then per range its start code, its length in codes, the
// amplitudes, the DC-to-RF ratio, the times, the visual resolution and the DC offset; a last
// byte asks for every range or for one (any index, also one that names no range). The ranges go
// into the table through its insert, as the calibration window puts them there. They are short
// (up to 63 codes): a long range does to the points nothing a short one does not, and a table
// of them is generated many times a second.

#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"

#include <array>
#include <bit>
#include <memory>
#include <utility>

namespace {

float Float(FuzzInput& in) {
    return std::bit_cast<float>(quint32(in.Word() | (quint32(in.Word()) << 16)));
}

qint32 VisualResolution(std::uint8_t choice) {
    switch (choice % 8) {
    case 0:
        return 1024;
    case 1:
        return 2048;
    case 2:
        return 3072;
    case 3:
        return 4096;
    default:
        return qint32(choice) * 37 - 1000; // a value the table never shows
    }
}

// One range from the input; false when the table refused it.
bool InsertRange(FuzzInput& in) {
    // A code as its mass at scale 1 (code = mass * 20.48), held by the table to 1 ... 4095.
    const std::uint8_t flags = in.Byte();
    const float startCode = float(in.Word() % 4200);
    const float length = float(in.Byte() % 64);
    const float startMass = (startCode + 0.5f) / 20.48f;
    const float endMass = (startCode + length + 0.5f) / 20.48f;
    const float startAmplitude = Float(in);
    const float endAmplitude = (flags & 0x01) != 0 ? Float(in) : startAmplitude + 1.0f;
    const float lambda = (flags & 0x02) != 0 ? Float(in) : 0.164f;
    const float delay = (flags & 0x04) != 0 ? Float(in) : 1.0f;
    const float registration = (flags & 0x08) != 0 ? Float(in) : 2.0f;
    const qint32 base = (flags & 0x10) != 0 ? std::bit_cast<qint32>(Float(in)) : 0;
    return InsertCalibr(int(CalibrCount()), startMass, startAmplitude, endMass, endAmplitude,
                        lambda, delay, 65535, registration, 1.0f, VisualResolution(in.Byte()), base,
                        0xFFu);
}

// The codes of the ranges asked for: all (rangeOrAll -1) or the one named.
struct AskedRanges {
    std::array<std::pair<unsigned, unsigned>, kCalibrTableLimit> codes{};
    int count = 0;

    explicit AskedRanges(int rangeOrAll) {
        const int ranges = int(CalibrCount());
        for (int r = 0; r < ranges; ++r) {
            if (rangeOrAll < 0 || r == rangeOrAll)
                codes[size_t(count++)] = {CalibrStartCode(r), CalibrEndCode(r)};
        }
    }
    bool Contain(unsigned code) const {
        for (int r = 0; r < count; ++r) {
            if (code >= codes[size_t(r)].first && code <= codes[size_t(r)].second)
                return true;
        }
        return false;
    }
};

} // namespace

DIRON_FUZZ_TARGET(calibr_points) {
    FuzzInput in(data, size);
    ScopedMessageRecorder boxes;
    ClearCalibrTable();
    const int ranges = 1 + in.Byte() % kCalibrTableLimit;
    for (int r = 0; r < ranges && !in.AtEnd(); ++r)
        InsertRange(in);
    const std::uint8_t ask = in.Byte();
    const int rangeOrAll = (ask & 0x80) != 0 ? int(ask & 0x7F) - 4 : -1;

    static const auto package = std::make_unique<TCodePackage>();
    const bool prepared = PrepareCalibrPoints(*package, rangeOrAll);
    FuzzCheck(prepared == (CalibrCount() > 0), "generation failed on a table that has ranges");
    const AskedRanges asked(rangeOrAll);
    for (int i = 1; i <= 4095; ++i) {
        const TSpectrPoint& p = package->ScanPoint(i);
        FuzzCheck(p.MassCode() >= 1 && p.MassCode() <= 4095,
                  "a generated point's mass code left 1 ... 4095");
        FuzzCheck(p.Intensity() == 0.0f, "a generated point carries an intensity");
        FuzzCheck(!p.ScanFlag() || asked.Contain(unsigned(i)),
                  "a point outside the ranges asked for is scanned");
    }
    const unsigned first = package->FindFirstActive();
    const unsigned last = package->FindLastActive();
    FuzzCheck(first >= 1 && last <= 4095, "the first or last scanned point left 1 ... 4095");
}
