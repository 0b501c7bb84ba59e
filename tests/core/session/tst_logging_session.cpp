// A whole logging session without any window: the instrument on the realistic simulated board,
// the session built in a fresh working folder, a run of all ranges started and cycled. What the
// operator's tools would see comes out: the .gaz records, the .ppm.csv lines, a WITS receiver's
// frames in step with them, and the methane alarm in alarms.log and in the session's alarms.
#include "MethaneSessionTables.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "WitsReceiver.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/GasAnalysisStage.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/calibration/CalibrTable.h"
#include "core/gaz/GazRecord.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "core/wits/WitsOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cmath>

namespace {

constexpr char kMixture[] = "C1=20000\nC2=3000\nC3=1500\nCO2=5000\n";
// Far below the mixture's methane: the high alarm rises with the first composition.
constexpr double kMethaneHighPpm = 5000.0;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a .ppm.csv, each cell by its column's name.
QList<QMap<QString, QString>> CsvLines(const QString& path) {
    QList<QByteArray> lines = ReadAll(path).split('\n');
    lines.removeAll(QByteArray());
    if (lines.isEmpty())
        return {};
    const QList<QByteArray> names = lines.takeFirst().split(',');
    QList<QMap<QString, QString>> rows;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.split(',');
        QMap<QString, QString> row;
        for (qsizetype i = 0; i < names.size() && i < cells.size(); ++i)
            row[QString::fromUtf8(names[i])] = QString::fromUtf8(cells[i]);
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestLoggingSession : public QObject {
    Q_OBJECT
private slots:
    void init() {
        ClearCalibrTable();
        ClearKarotTable();
    }
    void cleanup() {
        ClearKarotTable();
        ClearCalibrTable();
    }

    void runsWithoutWindowsOnTheBoard() {
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        const QString mixture = dir.filePath(QStringLiteral("mix.txt"));
        {
            QFile mix(mixture);
            QVERIFY(mix.open(QIODevice::WriteOnly));
            mix.write(kMixture);
        }
        SimulatorRunner board({QStringLiteral("--warm"), QStringLiteral("--seed"),
                               QStringLiteral("3"), QStringLiteral("--mix"), mixture});
        QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
        ScopedMessageRecorder boxes;

        QVERIFY(WriteMethaneSessionTables());

        TInstrument instrument;
        instrument.Link.SetPortName(board.PortName());
        TLoggingSessionSettings settings =
            LoopbackWitsSessionSettings(24 * 3600 * 1000); // the cycles are run below, one per pass
        TAlarmThresholds thresholds = TAlarmThresholds::Defaults();
        thresholds.Gases[QStringLiteral("C1")].HighPpm = kMethaneHighPpm;
        settings.AlarmThresholds = thresholds;
        const std::unique_ptr<TLoggingSession> session =
            MakeLoggingSession(instrument, settings, dir.path());
        QVERIFY(session->Analysis());
        TWitsOutput& output = session->Wits();
        QVERIFY(output.ListeningPort() != 0);
        WitsTcpReceiver receiver(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, 20000);

        bool ended = false;
        QVERIFY(session->Start(-1, [&ended] { ended = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QCOMPARE(boxes.recorder.boxes.size(), 0);
        QVERIFY(session->Running());
        const QString gazPath = session->FilePath();
        QVERIFY(gazPath.startsWith(dir.path()));
        QVERIFY(QFile::exists(gazPath));

        // Cycles, each after a complete pass of the board, until three compositions came (the
        // first pass may have begun before the points were loaded).
        TCodePackage& package = instrument.Package;
        quint64 passes = package.PassCount() + 1;
        const QString ppmPath = PpmCsvFileName(gazPath);
        int cycles = 0;
        while (CsvLines(ppmPath).size() < 3 && cycles < 10) {
            QTRY_VERIFY_WITH_TIMEOUT(package.PassCount() > passes, 120000);
            passes = package.PassCount();
            session->Cycle();
            ++cycles;
        }
        session->Stop();
        QVERIFY(instrument.Scan.StopScan());
        QCOMPARE(boxes.recorder.boxes.size(), 0);

        // One .gaz record per cycle; the one range in the sum holds all of it.
        const QByteArray gaz = ReadAll(gazPath);
        QCOMPARE(gaz.size(), cycles * kGazRecordSize);
        const TGazRecord last = DecodeGazRecord(gaz.constData() + (cycles - 1) * kGazRecordSize);
        QVERIFY2(std::abs(last.Percent[0] - 100.0f) < 0.01f,
                 qPrintable(QString::number(double(last.Percent[0]))));

        // The compositions in the .ppm.csv, methane near the mixture's.
        const QList<QMap<QString, QString>> csv = CsvLines(ppmPath);
        QCOMPARE(csv.size(), 3);
        for (const QMap<QString, QString>& row : csv) {
            const double methane = row.value(QStringLiteral("C1")).toDouble();
            QVERIFY2(methane > 15000.0 && methane < 25000.0,
                     qPrintable(row.value(QStringLiteral("C1"))));
        }

        // A gas frame and a total gas frame per composition, in sequence, methane as in the file.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.frames.size(), 2 * csv.size(), 20000);
        QCOMPARE(receiver.problems, QStringList());
        for (qsizetype n = 0; n < csv.size(); ++n) {
            const ReceivedWitsFrame& gas = receiver.frames[2 * n];
            QCOMPARE(gas.Record(), 12);
            QCOMPARE(gas.Value(1204), QByteArray::number(n + 1));
            const double sent = gas.Value(1212).toDouble();
            const double stored = csv[n].value(QStringLiteral("C1")).toDouble();
            QVERIFY2(std::abs(sent - stored) <= 0.55,
                     qPrintable(QStringLiteral("sent %1, file %2").arg(sent).arg(stored)));
            QCOMPARE(receiver.frames[2 * n + 1].Record(), 1);
        }

        // The methane alarm rose with the first composition and stays until acknowledged.
        const std::vector<TAlarm>& alarms = session->Alarms().Alarms();
        QCOMPARE(alarms.size(), size_t(1));
        QCOMPARE(alarms[0].Gas, QStringLiteral("C1"));
        QCOMPARE(alarms[0].Level, TAlarmLevel::High);
        QCOMPARE(alarms[0].State, TAlarmState::ActiveUnacknowledged);
        const QList<QByteArray> log =
            ReadAll(dir.filePath(QStringLiteral("alarms.log"))).split('\n');
        QVERIFY(!log.isEmpty());
        const QString first = QString::fromUtf8(log.first());
        QVERIFY2(first.contains(QStringLiteral("\tC1\tвысокий\t")) &&
                     first.endsWith(QStringLiteral("\tактивна, не квитирована")),
                 qPrintable(first));
        QVERIFY2(first.startsWith(csv.first().value(QStringLiteral("time")).left(19)),
                 qPrintable(first));
    }
};

QTEST_GUILESS_MAIN(TestLoggingSession)
#include "tst_logging_session.moc"
