#include "core/power/PowerModel.h"

#include "core/files/PathIsTaken.h"
#include "core/files/WorkDir.h"
#include "core/text/LittleEndian.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

struct ChannelDefaults {
    const char16_t* Name;
    const char16_t* Unit;
    const char16_t* MinLabel;
    const char16_t* MaxLabel;
    qint32 MinCode;
    qint32 MaxCode;
    qint16 SetCode;
    float KSet;
    float KRead;
};

// Indexed by TPowerChannel. The ioniser's unit carries a Latin "B", unlike the Cyrillic "В" of
// the other voltages; it is kept exactly so.
constexpr ChannelDefaults kDefaults[kPowerChannelCount] = {
    {u"Эмиссия", u"(мкА)", u"0мкА", u"500мкА", 0, 4000, 1, 0.125f, 0.125f},
    {u"Ионизатор", u"(B)", u"-10В", u"-150В", 160, 2400, 160, -0.0625f, -0.0625f},
    {u"Анод", u"(В)", u"1В", u"50В", 80, 4000, 80, 0.0125f, 0.0125f},
    {u"Линза", u"(В)", u"-5В", u"-100В", 200, 4000, 200, -0.025f, -0.025f},
    {u"Лямбда", u"(В)", u"0В", u"200В", 0, 4000, 0, 0.05f, 0.05f},
    {u"Диафрагма", u"(В)", u"1В", u"100В", 40, 4000, 40, 0.025f, 0.025f},
    {u"ВЭУ", u"(В)", u"-1кВ", u"-4кВ", 1000, 4000, 1000, -1.0f, -1.0f},
    {u"Конв. электрод", u"(В)", u"-5кВ", u"-10кВ", 5000, 10000, 5000, -1.0f, -1.0f},
    {u"Шаг накала", u"(мА)", u"32мА", u"256мА", 1, 8, 1, 32.0f, 0.0f},
    {u"Период изм-ия", u"(сек)", u"1сек", u"30сек", 100, 3000, 100, 0.01f, 0.0f},
    {u"Накал", u"(мА)", u"0мА", u"3000мА", 0, 94, 0, 32.0f, 4.0f},
};

struct CodeRange {
    qint16 Min;
    qint16 Max;
    bool Exists;
};

// The codes each setter takes; they differ in places from the range offered to the operator.
constexpr CodeRange kSetRanges[kPowerChannelCount] = {
    {1, 5000, true}, {160, 2400, true}, {80, 4000, true},   {200, 4000, true},
    {0, 4000, true}, {40, 4000, true},  {1000, 4000, true}, {5000, 10000, true},
    {1, 8, true},    {100, 3000, true}, {0, 94, true},
};
// The filament step and period are never reported by the board.
constexpr CodeRange kReadRanges[kPowerChannelCount] = {
    {0, 4000, true}, {0, 4095, true}, {0, 4095, true},    {0, 4095, true},
    {0, 4095, true}, {0, 4095, true}, {1000, 4000, true}, {5000, 10000, true},
    {0, 0, false},   {0, 0, false},   {0, 4095, true},
};

bool InRange(const CodeRange& range, qint16 code) {
    return range.Exists && code >= range.Min && code <= range.Max;
}

// code * k * 1000, rounded to double and floored, then back to units: three decimals, always
// rounded downwards (a negative coefficient rounds away from zero). The float coefficient is
// taken at its exact value, so 0.0125f and friends may land one thousandth lower.
long double CodeToValue(qint16 code, float k) {
    const long double product =
        static_cast<long double>(code) * static_cast<long double>(k) * 1000.0L;
    const double thousandths = std::floor(static_cast<double>(product));
    // + 0.0 turns a negative zero (code 0 with a negative coefficient) into a plain zero.
    return static_cast<long double>(thousandths) * 0.001L + 0.0L;
}

constexpr char kSettingsFileName[] = "Power.cfg";

// Power.cfg has always been a Windows text stream: every 0x0A byte is stored as 0x0D 0x0A. The
// mapping is done here so that the file is the same on every platform.
QByteArray ToTextStream(const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size() + 4);
    for (char b : data) {
        if (b == '\n')
            out.append('\r');
        out.append(b);
    }
    return out;
}

QByteArray FromTextStream(const QByteArray& stored) {
    QByteArray out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue; // the pair stands for the 0x0A that follows
        out.append(stored[i]);
    }
    return out;
}

} // namespace

TPower::TPower() {
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const ChannelDefaults& d = kDefaults[c];
        Channel& ch = channels_[c];
        ch.ReadCode = 0;
        ch.SetCode = d.SetCode;
        ch.KRead = d.KRead;
        ch.KSet = d.KSet;
        ch.Attr.MinCode = d.MinCode;
        ch.Attr.MaxCode = d.MaxCode;
        ch.Attr.MinLabel = QString::fromUtf16(d.MinLabel);
        ch.Attr.MaxLabel = QString::fromUtf16(d.MaxLabel);
        ch.Attr.Unit = QString::fromUtf16(d.Unit);
        ch.Name = QString::fromUtf16(d.Name);
    }
}

bool TPower::StoreReadCode(TPowerChannel channel, qint16 code) {
    if (channel < 0 || channel >= kPowerChannelCount || !InRange(kReadRanges[channel], code))
        return false;
    channels_[channel].ReadCode = code;
    return true;
}

bool TPower::StoreSetCode(TPowerChannel channel, qint16 code) {
    if (channel < 0 || channel >= kPowerChannelCount || !InRange(kSetRanges[channel], code))
        return false;
    channels_[channel].SetCode = code;
    return true;
}

long double TPower::ReadValue(TPowerChannel channel) const {
    return CodeToValue(channels_[channel].ReadCode, channels_[channel].KRead);
}

long double TPower::SetValue(TPowerChannel channel) const {
    return CodeToValue(channels_[channel].SetCode, channels_[channel].KSet);
}

QByteArray TPower::SettingsFileBytes() const {
    QByteArray data;
    data.reserve(2 * kPowerChannelCount);
    for (const Channel& ch : channels_)
        AppendLE<qint16>(data, ch.SetCode);
    return ToTextStream(data);
}

bool LoadPowerSettings(TPower& power) {
    QFile file(WorkFilePath(QLatin1String(kSettingsFileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        // Missing: start it afresh from the codes held now (normally the defaults). One that is
        // there but cannot be read (no permission, locked) holds the operator's codes: it is
        // left alone, and replaced only when a code is written.
        if (!PathIsTaken(file.fileName()))
            SavePowerSettings(power);
        return false;
    }
    const QByteArray stored = file.readAll();
    file.close();
    // A file too short for all eleven codes is written again in full.
    if (!ParsePowerSettings(power, stored))
        SavePowerSettings(power);
    return true;
}

bool ParsePowerSettings(TPower& power, const QByteArray& stored) {
    const QByteArray data = FromTextStream(stored);
    // Codes are taken as stored, without a range test. A file too short for all eleven leaves
    // the remaining channels as they are. A lone trailing byte of an odd-length file is not half
    // a code: that channel keeps its value too.
    bool complete = true;
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const qsizetype offset = qsizetype(2) * c;
        if (offset + 2 > data.size()) {
            complete = false;
            continue;
        }
        power.channels_[c].SetCode = ReadLE<qint16>(data.constData() + offset);
    }
    return complete;
}

bool SavePowerSettings(const TPower& power) {
    // Written beside the old file and swapped in only when every byte is down, so a failed
    // write (full disk, power cut) leaves the previous settings intact.
    QSaveFile file(WorkFilePath(QLatin1String(kSettingsFileName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = power.SettingsFileBytes();
    // commit() does not notice a buffered write that failed on its way to the disk (Qt 6.4),
    // so the buffer is flushed and checked first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
