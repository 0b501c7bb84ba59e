/*
 * Keeps the WITS input settings in the [WitsIn] section of an INI file, and supplies the rig
 * quantities' default items and display names. LoadWitsInputSettings starts from the defaults of
 * TWitsInputSettings and takes a key only when it reads as valid, so a missing or broken key keeps
 * its default; SerialPort alone is taken as read. SaveWitsInputSettings writes the same keys in
 * the forms Load reads back. kItemKeys, DefaultRigItems and RigQuantityName all follow the
 * TRigQuantity order, so a new quantity needs an entry in each. ParseWitsSource is separate: it
 * splits a "HOST:PORT" text.
 */
#include "core/wits/WitsInputSettings.h"

#include <QSettings>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("WitsIn");

// Key names in TRigQuantity order, matching Items index by index.
const char* const kItemKeys[kRigQuantityCount] = {
    "ItemDate",    "ItemTime",       "ItemActivity",    "ItemBitDepth", "ItemHoleDepth",
    "ItemRop",     "ItemSpm1",       "ItemSpm2",        "ItemSpm3",     "ItemFlowIn",
    "ItemStrokes", "ItemLagStrokes", "ItemReturnsDepth"};

// Case and spaces around the word are ignored, so " yes " is true. Any other text, including the
// empty text of a missing key, gives fallback.
bool ReadBool(const QSettings& settings, const QString& key, bool fallback) {
    const QString word = settings.value(key).toString().trimmed().toUpper();
    if (word == QStringLiteral("TRUE") || word == QStringLiteral("YES"))
        return true;
    if (word == QStringLiteral("FALSE") || word == QStringLiteral("NO"))
        return false;
    return fallback;
}

// value changes only for an integer within low..high. Example: Port "70000" or "abc" keeps the
// current port.
void ReadInt(const QSettings& settings, const QString& key, int low, int high, int& value) {
    bool ok = false;
    const int read = settings.value(key).toString().trimmed().toInt(&ok);
    if (ok && read >= low && read <= high)
        value = read;
}

} // namespace

// Record 01 items in TRigQuantity order: 105 is item 0105 (Date), 108 is 0108 (BitDepth), 139 is
// 0139 (ReturnsDepth).
std::array<int, kRigQuantityCount> DefaultRigItems() {
    return {105, 106, 107, 108, 110, 113, 123, 124, 125, 130, 137, 138, 139};
}

QString RigQuantityName(TRigQuantity quantity) {
    switch (quantity) {
    case TRigQuantity::Date:
        return QStringLiteral("Дата");
    case TRigQuantity::Time:
        return QStringLiteral("Время");
    case TRigQuantity::Activity:
        return QStringLiteral("Операция");
    case TRigQuantity::BitDepth:
        return QStringLiteral("Глубина долота");
    case TRigQuantity::HoleDepth:
        return QStringLiteral("Глубина забоя");
    case TRigQuantity::Rop:
        return QStringLiteral("Скорость проходки");
    case TRigQuantity::Spm1:
        return QStringLiteral("Ходы насоса 1");
    case TRigQuantity::Spm2:
        return QStringLiteral("Ходы насоса 2");
    case TRigQuantity::Spm3:
        return QStringLiteral("Ходы насоса 3");
    case TRigQuantity::FlowIn:
        return QStringLiteral("Расход на входе");
    case TRigQuantity::CumStrokes:
        return QStringLiteral("Счетчик ходов");
    case TRigQuantity::LagStrokes:
        return QStringLiteral("Отставание, ходов");
    case TRigQuantity::ReturnsDepth:
        return QStringLiteral("Глубина выхода");
    }
    // Reached only for a value outside the enumerators, such as a cast integer; the name is empty
    // then.
    return {};
}

// Compares every field, so Apply-style callers can tell whether anything changed.
bool TWitsInputSettings::operator==(const TWitsInputSettings& other) const {
    return TcpEnabled == other.TcpEnabled && Host == other.Host && Port == other.Port &&
           SerialEnabled == other.SerialEnabled && SerialPort == other.SerialPort &&
           SerialBaud == other.SerialBaud && Units == other.Units && NullValue == other.NullValue &&
           Items == other.Items && SilenceSeconds == other.SilenceSeconds;
}

std::optional<TWitsSource> ParseWitsSource(const QString& text) {
    const QString trimmed = text.trimmed();
    TWitsSource source;
    QString portText;
    // The bracketed form carries IPv6 addresses, whose own colons would break a split:
    // "[fe80::1]:10021" gives host fe80::1 and port 10021.
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return std::nullopt;
        source.Host = trimmed.mid(1, close - 1);
        portText = trimmed.mid(close + 2);
    } else {
        const qsizetype colon = trimmed.lastIndexOf(u':');
        // Without brackets exactly one colon is allowed, so "fe80::1:10021" is refused rather than
        // split at a guess.
        if (colon < 0 || trimmed.count(u':') != 1)
            return std::nullopt;
        source.Host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
    }
    // toInt fails on empty or non-digit text, so "edr.local:" and "edr.local:abc" are refused, as
    // is "[]:10021" for its empty host.
    bool ok = false;
    source.Port = portText.toInt(&ok);
    if (!ok || source.Port < 1 || source.Port > 65535 || source.Host.isEmpty() ||
        source.Host.contains(u' '))
        return std::nullopt;
    return source;
}

TWitsInputSettings LoadWitsInputSettings(const QString& filePath) {
    TWitsInputSettings in;
    QSettings settings(filePath, QSettings::IniFormat);
    settings.beginGroup(kSection);
    in.TcpEnabled = ReadBool(settings, QStringLiteral("TcpEnabled"), in.TcpEnabled);
    const QString host = settings.value(QStringLiteral("Host")).toString().trimmed();
    // An empty host, or one with a space, keeps the default 127.0.0.1.
    if (!host.isEmpty() && !host.contains(u' '))
        in.Host = host;
    ReadInt(settings, QStringLiteral("Port"), 1, 65535, in.Port);
    in.SerialEnabled = ReadBool(settings, QStringLiteral("SerialEnabled"), in.SerialEnabled);
    // A missing key gives an empty name, the same as the default.
    in.SerialPort = settings.value(QStringLiteral("SerialPort")).toString().trimmed();
    ReadInt(settings, QStringLiteral("SerialBaud"), 50, 4000000, in.SerialBaud);
    // Only "feet" and "metric", in any case, change the units; other text keeps Metric.
    const QString units = settings.value(QStringLiteral("Units")).toString().trimmed().toLower();
    if (units == QStringLiteral("feet"))
        in.Units = TRigUnits::Feet;
    else if (units == QStringLiteral("metric"))
        in.Units = TRigUnits::Metric;
    bool ok = false;
    const double null = settings.value(QStringLiteral("NullValue")).toString().toDouble(&ok);
    if (ok && std::isfinite(null))
        in.NullValue = null;
    // Item numbers must be 1 to 9999; 0 or a negative number keeps the default item.
    for (int i = 0; i < kRigQuantityCount; ++i)
        ReadInt(settings, QString::fromLatin1(kItemKeys[i]), 1, 9999, in.Items[size_t(i)]);
    ReadInt(settings, QStringLiteral("SilenceSeconds"), 1, 3600, in.SilenceSeconds);
    return in;
}

bool SaveWitsInputSettings(const QString& filePath, const TWitsInputSettings& in) {
    QSettings settings(filePath, QSettings::IniFormat);
    settings.beginGroup(kSection);
    // TRUE and FALSE are among the words ReadBool accepts.
    auto word = [](bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    settings.setValue(QStringLiteral("TcpEnabled"), word(in.TcpEnabled));
    settings.setValue(QStringLiteral("Host"), in.Host);
    settings.setValue(QStringLiteral("Port"), in.Port);
    settings.setValue(QStringLiteral("SerialEnabled"), word(in.SerialEnabled));
    settings.setValue(QStringLiteral("SerialPort"), in.SerialPort);
    settings.setValue(QStringLiteral("SerialBaud"), in.SerialBaud);
    settings.setValue(QStringLiteral("Units"), in.Units == TRigUnits::Feet
                                                   ? QStringLiteral("feet")
                                                   : QStringLiteral("metric"));
    // Ten significant digits: -999.25 is written as "-999.25" and -9999 as "-9999", which read
    // back exactly.
    settings.setValue(QStringLiteral("NullValue"), QString::number(in.NullValue, 'g', 10));
    for (int i = 0; i < kRigQuantityCount; ++i)
        settings.setValue(QString::fromLatin1(kItemKeys[i]), in.Items[size_t(i)]);
    settings.setValue(QStringLiteral("SilenceSeconds"), in.SilenceSeconds);
    settings.endGroup();
    // sync writes the file now, so status reports a failed write to the caller.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
