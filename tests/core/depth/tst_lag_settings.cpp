// The lag settings file (Lag.cfg): what is saved reads back the same, a hand-written file with
// decimal commas is taken, a wrong line is named; the figures of the page for a worked example.
#include "FileBytes.h"
#include "core/depth/DepthUnits.h"
#include "core/depth/LagSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// 8.5 in hole to 8,000 ft, 6.5 in collars over 500 ft and 5 in pipe, a 6 in x 12 in triplex at
// 97 % and another at 97 %; in the file's millimetres.
const QByteArray kWorkedExample = "# a hand-written file\n"
                                  "hole=215,9 2438.4\n"
                                  "\n"
                                  "string=165.1 152.4\n"
                                  "string = 127 2286\n"
                                  "pump=152.4 304.8 97\n"
                                  "pump=152.4 304.8 97 3\n"
                                  "rate=70\n";

} // namespace

class TestLagSettings : public QObject {
    Q_OBJECT
private slots:
    void workedExample() {
        TLagSettings settings;
        QString error;
        QVERIFY2(ParseLagSettingsText(kWorkedExample, &settings, &error), qPrintable(error));
        const TLagFigures figures = ComputeLagFigures(settings);
        QCOMPARE(std::round(figures.AnnularVolume / kCubicMetresPerBarrel * 10.0) / 10.0, 358.8);
        QCOMPARE(std::round(figures.OutputPerStroke / kCubicMetresPerBarrel * 1e6) / 1e6, 0.101767);
        QCOMPARE(std::round(figures.LagStrokes), 3526.0);
        QVERIFY(figures.LagMinutes);
        QCOMPARE(std::round(*figures.LagMinutes * 10.0) / 10.0, 50.4); // 3,525.9 at 70 spm
        // The rig's rate wins over the one of the file; without any, no time.
        QCOMPARE(std::round(*ComputeLagFigures(settings, 100.0).LagMinutes), 35.0);
        settings.StrokesPerMinute = 0.0;
        QVERIFY(!ComputeLagFigures(settings).LagMinutes);
    }

    void saveAndRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(LagSettingsFileName());
        TLagSettings settings;
        QString error;
        QVERIFY(ReadLagSettingsFile(path, &settings, &error)); // none yet: empty
        QCOMPARE(settings, TLagSettings());
        QVERIFY(ParseLagSettingsText(kWorkedExample, &settings, &error));
        settings.Pumps[1].Cylinders = 2;
        QVERIFY(SaveLagSettingsFile(path, settings));
        TLagSettings read;
        QVERIFY2(ReadLagSettingsFile(path, &read, &error), qPrintable(error));
        QCOMPARE(read.Hole.size(), size_t(1));
        QCOMPARE(read.String.size(), size_t(2));
        QCOMPARE(read.Pumps[1].Cylinders, 2);
        QCOMPARE(read, settings);
    }

    void wrongLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown key")
            << QByteArray("hole=215.9 100\nholes=1 2\n") << "строка 2: неизвестный ключ «holes»";
        QTest::newRow("one number") << QByteArray("string=127\n") << "строка 1: нужно чисел: 2";
        QTest::newRow("not a number")
            << QByteArray("rate=fast\n") << "строка 1: «fast» не положительное число";
        QTest::newRow("efficiency")
            << QByteArray("pump=152.4 304.8 105\n") << "строка 1: КПД больше 100 %";
        QTest::newRow("cylinders") << QByteArray("pump=152.4 304.8 95 2.5\n")
                                   << "строка 1: число цилиндров не целое от 1 до 10";
        QTest::newRow("no equals")
            << QByteArray("\n\nhole 215.9 100\n") << "строка 3: нет знака «=»";
    }
    void wrongLines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(LagSettingsFileName());
        WriteFile(path, text);
        TLagSettings settings;
        settings.StrokesPerMinute = 5.0;
        QString error;
        QVERIFY(!ReadLagSettingsFile(path, &settings, &error));
        QCOMPARE(error, path + QStringLiteral(", ") + says);
        QCOMPARE(settings.StrokesPerMinute, 5.0); // left as it was
    }
};

QTEST_GUILESS_MAIN(TestLagSettings)
#include "tst_lag_settings.moc"
