// Power.cfg with any content, parsed from bytes in memory: every code the file holds is taken as
// stored (the Windows text mapping of 0x0D 0x0A undone), the channels past a short file's end
// keep their defaults and the file is told short, and saved settings load back to the same codes
// and the same bytes.

#include "FuzzTarget.h"

#include "core/power/PowerModel.h"
#include "core/text/LittleEndian.h"

namespace {

// The data a Windows text-stream read returns: each 0x0D 0x0A pair is one 0x0A.
QByteArray TextStreamData(const QByteArray& stored) {
    QByteArray out;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!(stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n'))
            out.append(stored[i]);
    }
    return out;
}

} // namespace

DIRON_FUZZ_TARGET(power_settings) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));

    const TPower defaults;
    TPower power;
    const bool complete = ParsePowerSettings(power, file);

    const QByteArray codes = TextStreamData(file);
    FuzzCheck(complete == (codes.size() >= 2 * kPowerChannelCount),
              "a short file was taken as complete, or a complete one as short");
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const auto channel = TPowerChannel(c);
        const qint16 want = codes.size() >= 2 * c + 2 ? ReadLE<qint16>(codes.constData() + 2 * c)
                                                      : defaults.SetCode(channel);
        FuzzCheck(power.SetCode(channel) == want, "a set code differs from the file");
        FuzzCheck(power.ReadCode(channel) == 0, "loading touched a reading");
        // The values shown for any code are finite.
        FuzzCheck(qIsFinite(double(power.SetValue(channel))), "a set value is not finite");
    }

    // The bytes a save writes hold exactly the eleven codes and load back to the same codes.
    const QByteArray saved = power.SettingsFileBytes();
    FuzzCheck(TextStreamData(saved).size() == 2 * kPowerChannelCount,
              "the saved file does not hold exactly eleven codes");
    TPower again;
    FuzzCheck(ParsePowerSettings(again, saved), "the saved settings read as a short file");
    for (int c = 0; c < kPowerChannelCount; ++c)
        FuzzCheck(again.SetCode(TPowerChannel(c)) == power.SetCode(TPowerChannel(c)),
                  "saved settings load back different");
    FuzzCheck(again.SettingsFileBytes() == saved, "saved settings save again to other bytes");
}
