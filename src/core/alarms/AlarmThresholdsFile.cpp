/*
 * Reads and writes the alarm thresholds in one INI section through QSettings. Loading starts from
 * TAlarmThresholds::Defaults() and overlays each entry that parses as a non-negative number, so a
 * bad entry never replaces a good value. Loading and saving walk the same fixed list of gases from
 * AlarmGasNames(), so a gas outside that list is neither read nor written. A gas stays in the map
 * only when at least one of its levels is above zero.
 */
#include "core/alarms/AlarmThresholdsFile.h"

#include <QSettings>

namespace {

const QString kSection = QStringLiteral("AlarmThresholds");

void ReadNumber(const QSettings& settings, const QString& key, double& value) {
    bool ok = false;
    const double read = settings.value(key).toString().trimmed().toDouble(&ok);
    if (ok && read >= 0.0)
        value = read;
}

// Uses up to ten significant digits with a decimal point, so 0.05 is written as "0.05", which
// ReadNumber parses back.
QString Number(double value) {
    return QString::number(value, 'g', 10);
}

} // namespace

QStringList AlarmGasNames() {
    return {QStringLiteral("C1"),  QStringLiteral("C2"),  QStringLiteral("C3"),
            QStringLiteral("iC4"), QStringLiteral("nC4"), QStringLiteral("iC5"),
            QStringLiteral("nC5"), QStringLiteral("CO2"), QStringLiteral("H2S"),
            QStringLiteral("N2"),  QStringLiteral("O2"),  QStringLiteral("Ar"),
            QStringLiteral("H2O")};
}

TAlarmThresholds LoadAlarmThresholds(const QString& path) {
    TAlarmThresholds t = TAlarmThresholds::Defaults();
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kSection);
    ReadNumber(settings, QStringLiteral("TotalGasHighPercent"), t.TotalGasHighPercent);
    double seconds = t.NoDataSeconds;
    ReadNumber(settings, QStringLiteral("NoDataSeconds"), seconds);
    // Rounds half up, for example "59.6" gives 60.
    t.NoDataSeconds = int(seconds + 0.5);
    for (const QString& gas : AlarmGasNames()) {
        // Each gas starts from its default levels, so a file that has only H2S.High=30 keeps the
        // default H2S.Low of 10.
        TGasAlarmLevels levels = t.Gases.count(gas) ? t.Gases[gas] : TGasAlarmLevels{};
        ReadNumber(settings, gas + QStringLiteral(".Low"), levels.LowPpm);
        ReadNumber(settings, gas + QStringLiteral(".High"), levels.HighPpm);
        // An explicit 0 for both levels removes the gas, so a saved "0" turns off a default alarm.
        if (levels.LowPpm > 0.0 || levels.HighPpm > 0.0)
            t.Gases[gas] = levels;
        else
            t.Gases.erase(gas);
    }
    return t;
}

bool SaveAlarmThresholds(const QString& path, const TAlarmThresholds& t) {
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kSection);
    // An empty key clears every key in the current group, so stale entries do not survive a save.
    settings.remove(QString());
    settings.setValue(QStringLiteral("TotalGasHighPercent"), Number(t.TotalGasHighPercent));
    settings.setValue(QStringLiteral("NoDataSeconds"), t.NoDataSeconds);
    for (const QString& gas : AlarmGasNames()) {
        const auto it = t.Gases.find(gas);
        const TGasAlarmLevels levels = it != t.Gases.end() ? it->second : TGasAlarmLevels{};
        settings.setValue(gas + QStringLiteral(".Low"), Number(levels.LowPpm));
        settings.setValue(gas + QStringLiteral(".High"), Number(levels.HighPpm));
    }
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}
