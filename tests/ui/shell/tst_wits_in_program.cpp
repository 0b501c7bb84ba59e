// WITS from the whole program on the simulated board. While a logging run measures a known
// mixture, a loopback receiver takes, for every cycle, a gas frame and a total gas frame that
// agree with the cycle's line of the .ppm.csv, well formed and in sequence, and heartbeats once the
// cycles stop; a receiver that never reads is closed on the way and costs the other one nothing;
// a serial line on a pseudo-terminal carries the very same bytes.
#include "MixtureRunFixture.h"
#include "PseudoTerminal.h"
#include "WitsReceiver.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/files/WorkDir.h"
#include "core/wits/WitsClient.h"
#include "core/wits/WitsOutput.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QSocketNotifier>
#include <QTest>

#include <cmath>
#include <unistd.h>

namespace {

constexpr int kWait = 20000;

constexpr char kMixture[] = "C1=20000\nC2=3000\nC3=1500\niC4=500\nnC4=800\niC5=300\nnC5=200\n"
                            "CO2=5000\n";

// The .ppm.csv column of each gas the gas frame carries.
constexpr struct {
    const char* column;
    int item;
} kGasItems[] = {{"C1", 1212},  {"C2", 1213},  {"C3", 1214},  {"iC4", 1215},
                 {"nC4", 1216}, {"iC5", 1217}, {"nC5", 1218}, {"CO2", 1222}};

// The lines of a .ppm.csv, each cell by its column's name.
QList<QMap<QString, QString>> CsvLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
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

// What the master side of a pseudo-terminal receives, read as it comes.
class SerialCapture {
public:
    explicit SerialCapture(PseudoTerminal& line)
        : notifier_(line.MasterFd(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated,
                         [this, &line] { bytes += line.Read(0); });
    }
    QByteArray bytes;

private:
    QSocketNotifier notifier_;
};

} // namespace

class TestWitsInProgram : public QObject {
    Q_OBJECT
private slots:
    void receiversFollowTheLoggingRun();
};

void TestWitsInProgram::receiversFollowTheLoggingRun() {
    MixtureRunFixture run({QStringLiteral("--ideal")});
    QVERIFY(run.WriteMixture(kMixture));
    QVERIFY2(run.StartBoardAndProgram(), qPrintable(run.Failure()));

    // The network output on loopback and a serial line; a short heartbeat, so that heartbeats
    // fill the buffers of the receiver that never reads while the run goes on.
    PseudoTerminal line;
    QVERIFY(line.IsOpen());
    SerialCapture serial(line);
    TWitsSettings settings;
    settings.TcpEnabled = true;
    settings.Address = QStringLiteral("127.0.0.1");
    settings.Port = 0;
    settings.HeartbeatMs = 5;
    settings.SerialEnabled = true;
    settings.SerialPort = line.SlavePath();
    TWitsOutput& output = *run.Main().WitsOutput();
    QVERIFY(output.Apply(settings));
    QVERIFY(output.SerialOpen());
    StuckWitsReceiver stuck(output.ListeningPort());
    QVERIFY(stuck.Connected());
    WitsTcpReceiver receiver(output.ListeningPort());
    QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 2, kWait);

    // A few cycles, and as many more as it takes the receiver that never reads to be closed.
    QVERIFY2(run.StartRun(), qPrintable(run.Failure()));
    constexpr int kMinCycles = 4;
    constexpr int kMaxCycles = 12;
    int cycles = 0;
    while (cycles < kMinCycles || (output.ClientCount() > 1 && cycles < kMaxCycles)) {
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        ++cycles;
    }
    QCOMPARE(output.ClientCount(), 1);
    QVERIFY(output.DroppedFrames() >= TWitsClient::kDropsBeforeClose);
    run.Main().ActionTerminateAll->trigger();
    const QList<QMap<QString, QString>> csv =
        CsvLines(WorkFilePath(PpmCsvFileName(run.Karot()->Run().FileName())));
    QCOMPARE(csv.size(), cycles);

    // The cycles' frames, then heartbeats only.
    const auto cycleFrames = [&] {
        int count = 0;
        for (const ReceivedWitsFrame& frame : receiver.frames)
            count += frame.Record() == 12;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(cycleFrames(), cycles, kWait);
    const qsizetype atStop = receiver.frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.frames.size() >= atStop + 3, kWait);
    QCOMPARE(receiver.problems, QStringList());
    QCOMPARE(receiver.socket.state(), QAbstractSocket::ConnectedState);

    const QList<ReceivedWitsFrame> frames = receiver.frames;
    int cycle = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const ReceivedWitsFrame& frame = frames[i];
        QCOMPARE(frame.items.first(), qMakePair(1984, QByteArray("DIRON")));
        if (frame.IsHeartbeat()) {
            QCOMPARE(frame.items.size(), 2);
            QCOMPARE(frame.Value(111), QByteArray("-9999"));
            continue;
        }
        // A gas frame, at once followed by the total gas frame of the same cycle.
        QCOMPARE(frame.Record(), 12);
        QVERIFY(i + 1 < frames.size());
        const ReceivedWitsFrame& total = frames[++i];
        QCOMPARE(total.Record(), 1);
        QVERIFY(cycle < csv.size());
        const QMap<QString, QString>& row = csv[cycle];
        ++cycle;
        const QString where = QStringLiteral("cycle %1 (%2)").arg(cycle).arg(row[u"time"_qs]);

        QCOMPARE(frame.Value(1204), QByteArray::number(cycle));
        const QDateTime time = QDateTime::fromString(row[u"time"_qs], Qt::ISODate).toLocalTime();
        QVERIFY2(time.isValid(), qPrintable(where));
        const QByteArray date = time.toString(u"yyMMdd"_qs).toLatin1();
        const QByteArray clock = time.toString(u"HHmmss"_qs).toLatin1();
        QCOMPARE(frame.Value(1205), date);
        QCOMPARE(frame.Value(1206), clock);
        QCOMPARE(total.Value(105), date);
        QCOMPARE(total.Value(106), clock);

        for (const auto& gas : kGasItems) {
            const QString cell = row.value(QLatin1String(gas.column));
            const QByteArray sent = frame.Value(gas.item);
            const QString what =
                QStringLiteral("%1 %2: sent %3, file %4")
                    .arg(where, QLatin1String(gas.column), QString::fromLatin1(sent), cell);
            QVERIFY2(frame.Has(gas.item), qPrintable(what));
            if (cell.isEmpty() || cell.startsWith(u'<')) {
                QVERIFY2(sent == "-9999", qPrintable(what));
            } else {
                // The file keeps one decimal, the frame the nearest integer.
                QVERIFY2(std::abs(sent.toDouble() - cell.toDouble()) <= 0.55, qPrintable(what));
            }
        }
        // The mixture's methane is far above its detection limit.
        QVERIFY2(frame.Value(1212).toInt() > 10000, qPrintable(where));
        const QString tg = row.value(u"TG"_qs);
        QCOMPARE(total.Value(140), tg.isEmpty() ? QByteArray("-9999") : tg.toLatin1());
    }
    QCOMPARE(cycle, cycles);
    QVERIFY(frames.last().IsHeartbeat());

    // The serial line carries the same bytes; it opened before the receiver connected, so it
    // may begin with heartbeats the receiver never saw.
    const QByteArray tcp = receiver.received.left(receiver.received.lastIndexOf("!!\r\n") + 4);
    QTRY_VERIFY_WITH_TIMEOUT(serial.bytes.contains(tcp), kWait);
    QByteArray before = serial.bytes.left(serial.bytes.indexOf(tcp));
    QStringList problems;
    for (const ReceivedWitsFrame& frame : SplitWitsFrames(before, problems))
        QVERIFY(frame.IsHeartbeat());
    QCOMPARE(before, QByteArray());
    QCOMPARE(problems, QStringList());

    QVERIFY(run.Close());
}

QTEST_MAIN(TestWitsInProgram)
#include "tst_wits_in_program.moc"
