/*
 * Loads, checks and saves the WITS settings in the [Wits] group of an INI file, and parses a
 * listen address text. Booleans and integers go through helpers that change the default only when
 * the stored text is valid and in range. Address and NullValue are checked inline, and SerialPort
 * is taken as it stands, so a missing or broken checked entry leaves the TWitsSettings default in
 * place. Saving writes booleans as TRUE/FALSE and the clamped heartbeat, both of which load back
 * unchanged.
 */
#include "core/wits/WitsSettings.h"

#include <QHostAddress>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("Wits");

QString Word(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Accepts TRUE, YES, Y or FALSE, NO, N after trimming and upper-casing, so " yes " reads as true;
// any other text, an empty one included, leaves value as it was.
void ReadBool(const QSettings& settings, const QString& key, bool& value) {
    const QString word = settings.value(key).toString().trimmed().toUpper();
    if (word == QStringLiteral("TRUE") || word == QStringLiteral("YES") || word == u'Y')
        value = true;
    else if (word == QStringLiteral("FALSE") || word == QStringLiteral("NO") || word == u'N')
        value = false;
}

// Non-numeric or out-of-range text keeps the old value: Port=70000 or Port=abc leave 12000.
void ReadInt(const QSettings& settings, const QString& key, int low, int high, int& value) {
    bool ok = false;
    const int read = settings.value(key).toString().trimmed().toInt(&ok);
    if (ok && read >= low && read <= high)
        value = read;
}

// An empty text makes a null QHostAddress, so a missing Address key is rejected here and the
// default is kept.
bool ValidAddress(const QString& text) {
    return text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           !QHostAddress(text).isNull();
}

} // namespace

int TWitsSettings::EffectiveHeartbeatMs() const {
    // HeartbeatMs 0 becomes 1 and 45000 becomes 30000.
    return std::clamp(HeartbeatMs, 1, kMaxHeartbeatMs);
}

bool TWitsSettings::operator==(const TWitsSettings& other) const {
    return TcpEnabled == other.TcpEnabled && Address == other.Address && Port == other.Port &&
           Frame.VendorItem == other.Frame.VendorItem &&
           Frame.VendorText == other.Frame.VendorText && Frame.NullValue == other.Frame.NullValue &&
           HeartbeatMs == other.HeartbeatMs && MaxReceivers == other.MaxReceivers &&
           SerialEnabled == other.SerialEnabled && SerialPort == other.SerialPort &&
           SerialBaud == other.SerialBaud;
}

std::optional<TWitsListen> ParseWitsListen(const QString& text) {
    const QString trimmed = text.trimmed();
    TWitsListen listen;
    QString portText = trimmed;
    // Bracketed form: "[::1]:12000" gives address "::1" and port text "12000"; without "]:" the
    // text is rejected.
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return std::nullopt;
        listen.Address = trimmed.mid(1, close - 1);
        portText = trimmed.mid(close + 2);
    } else if (trimmed.count(u':') == 1) {
        listen.Address = trimmed.section(u':', 0, 0);
        portText = trimmed.section(u':', 1);
    }
    // "12000" or ":12000" listen on the default address.
    if (listen.Address.isEmpty())
        listen.Address = TWitsSettings().Address;
    bool ok = false;
    listen.Port = portText.toInt(&ok);
    if (!ok || listen.Port < 1 || listen.Port > 65535 || !ValidAddress(listen.Address))
        return std::nullopt;
    return listen;
}

TWitsSettings LoadWitsSettings(const QString& filePath) {
    TWitsSettings wits;
    QSettings settings(filePath, QSettings::IniFormat);
    settings.beginGroup(kSection);
    ReadBool(settings, QStringLiteral("TcpEnabled"), wits.TcpEnabled);
    const QString address = settings.value(QStringLiteral("Address")).toString().trimmed();
    if (ValidAddress(address))
        wits.Address = address;
    ReadInt(settings, QStringLiteral("Port"), 1, 65535, wits.Port);
    ReadInt(settings, QStringLiteral("MaxReceivers"), 1, TWitsSettings::kMaxReceiversLimit,
            wits.MaxReceivers);
    ReadBool(settings, QStringLiteral("VendorItem"), wits.Frame.VendorItem);
    if (settings.contains(QStringLiteral("VendorText"))) {
        // An unquoted text with commas reads back as a list.
        const QVariant text = settings.value(QStringLiteral("VendorText"));
        wits.Frame.VendorText = WitsVendorText(text.metaType().id() == QMetaType::QStringList
                                                   ? text.toStringList().join(u',')
                                                   : text.toString());
    }
    bool ok = false;
    const double null = settings.value(QStringLiteral("NullValue")).toString().toDouble(&ok);
    // Non-numeric text, infinities and NaN keep the default null value.
    if (ok && std::isfinite(null))
        wits.Frame.NullValue = null;
    ReadInt(settings, QStringLiteral("HeartbeatMs"), 1, TWitsSettings::kMaxHeartbeatMs,
            wits.HeartbeatMs);
    ReadBool(settings, QStringLiteral("SerialEnabled"), wits.SerialEnabled);
    // Read without any check: a missing key leaves an empty port name.
    wits.SerialPort = settings.value(QStringLiteral("SerialPort")).toString().trimmed();
    ReadInt(settings, QStringLiteral("SerialBaud"), 50, 4000000, wits.SerialBaud);
    return wits;
}

bool SaveWitsSettings(const QString& filePath, const TWitsSettings& wits) {
    QSettings settings(filePath, QSettings::IniFormat);
    settings.beginGroup(kSection);
    settings.setValue(QStringLiteral("TcpEnabled"), Word(wits.TcpEnabled));
    settings.setValue(QStringLiteral("Address"), wits.Address);
    settings.setValue(QStringLiteral("Port"), wits.Port);
    settings.setValue(QStringLiteral("MaxReceivers"), wits.MaxReceivers);
    settings.setValue(QStringLiteral("VendorItem"), Word(wits.Frame.VendorItem));
    settings.setValue(QStringLiteral("VendorText"), wits.Frame.VendorText);
    settings.setValue(QStringLiteral("NullValue"),
                      QString::fromLatin1(WitsNullText(wits.Frame.NullValue)));
    // The clamped period is stored so the next load passes ReadInt's 1 ... 30000 range.
    settings.setValue(QStringLiteral("HeartbeatMs"), wits.EffectiveHeartbeatMs());
    settings.setValue(QStringLiteral("SerialEnabled"), Word(wits.SerialEnabled));
    settings.setValue(QStringLiteral("SerialPort"), wits.SerialPort);
    settings.setValue(QStringLiteral("SerialBaud"), wits.SerialBaud);
    settings.endGroup();
    settings.sync();
    // status() reports a write failure only once sync has flushed the file.
    return settings.status() == QSettings::NoError;
}
