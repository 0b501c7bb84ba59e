/*
 * Tests loading and saving TAlarmThresholds in an INI file through QSettings: the defaults when
 * the file is missing, a round trip that leaves the file's other keys alone, and unreadable
 * entries falling back to their defaults one by one.
 */
#include "core/alarms/AlarmThresholdsFile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestAlarmThresholdsFile : public QObject {
    Q_OBJECT

private slots:
    void defaultsWithoutAFile() {
        QTemporaryDir dir;
        const TAlarmThresholds t = LoadAlarmThresholds(dir.filePath(QStringLiteral("none.cfg")));
        QCOMPARE(t.TotalGasHighPercent, 5.0);
        QCOMPARE(t.NoDataSeconds, 60);
        QCOMPARE(t.Gases.size(), size_t(1));
        QCOMPARE(t.Gases.at(QStringLiteral("H2S")).LowPpm, 10.0);
        QCOMPARE(t.Gases.at(QStringLiteral("H2S")).HighPpm, 20.0);
    }

    void keptBesideTheSettingsWindowValues() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SetupForm.cfg"));
        {
            // The braces destroy this QSettings, which writes its key to disk, before
            // SaveAlarmThresholds opens the same file.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("SetupMidiChildForm/Left"), 17);
        }
        TAlarmThresholds t = TAlarmThresholds::Defaults();
        t.Gases.erase(QStringLiteral("H2S"));
        t.Gases[QStringLiteral("C1")] = {0.0, 25000.5};
        t.TotalGasHighPercent = 2.5;
        t.NoDataSeconds = 30;
        QVERIFY(SaveAlarmThresholds(path, t));

        const TAlarmThresholds back = LoadAlarmThresholds(path);
        QCOMPARE(back.TotalGasHighPercent, 2.5);
        QCOMPARE(back.NoDataSeconds, 30);
        // H2S, a default gas, was erased before saving, and loading must not bring it back from
        // the defaults.
        QCOMPARE(back.Gases.size(), size_t(1)); // H2S switched off stays off
        QCOMPARE(back.Gases.at(QStringLiteral("C1")).HighPpm, 25000.5);
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("SetupMidiChildForm/Left")).toInt(), 17);
        QCOMPARE(settings.value(QStringLiteral("AlarmThresholds/C1.High")).toString(),
                 QStringLiteral("25000.5"));
    }

    void unreadableEntriesKeepTheDefault() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SetupForm.cfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "abc" is not a number, -5 is negative and "3,5" uses a comma for the decimal point; each
        // of these entries must keep its default.
        file.write("[AlarmThresholds]\nTotalGasHighPercent=abc\nNoDataSeconds=-5\nH2S.High=3,5\n");
        file.close();
        const TAlarmThresholds t = LoadAlarmThresholds(path);
        QCOMPARE(t.TotalGasHighPercent, 5.0);
        QCOMPARE(t.NoDataSeconds, 60);
        QCOMPARE(t.Gases.at(QStringLiteral("H2S")).HighPpm, 20.0);
    }
};

QTEST_MAIN(TestAlarmThresholdsFile)
#include "tst_alarm_thresholds_file.moc"
