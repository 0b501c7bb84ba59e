// The simulated rig (diron-sim --rig) read through the program's own rig feed: the hole deepens
// at the rate set, a connection every 9.5 m stops the pumps and the stroke counter, the returns
// depth lags one lag of strokes behind; with a formation file the analyser's gas changes when the
// returns depth reaches a layer, not when the bit does.

#include "SimulatorRunner.h"
#include "core/wits/RigInput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

struct Sample {
    int activity = 0;
    double hole = 0, bit = 0, spm = 0, strokes = 0, returns = 0, rop = 0;
};

// Every change of the rig's reading until the hole is `depth` deep (or the time is up).
std::vector<Sample> ReadRig(quint16 port, double depth, int timeoutMs) {
    TRigInput input;
    TWitsInputSettings s;
    s.TcpEnabled = true;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = port;
    std::vector<Sample> samples;
    QObject::connect(&input.Feed(), &TRigFeed::Changed, [&] {
        const TRigReading r = input.Reading();
        if (!r.HoleDepth)
            return;
        samples.push_back({r.Activity.value_or(0), *r.HoleDepth, r.BitDepth.value_or(-1),
                           r.Spm.value_or(-1), r.CumStrokes.value_or(-1),
                           r.ReturnsDepth.value_or(-1), r.Rop.value_or(-1)});
    });
    input.Apply(s);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && (samples.empty() || samples.back().hole < depth))
        QTest::qWait(20);
    return samples;
}

} // namespace

class TestSimulatorRig : public QObject {
    Q_OBJECT
private slots:
    // Ten minutes of rig time a second: two stands and their connections in about five seconds;
    // the same from a recorder that sends as some in the field do.
    void drillsWithConnections_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("quirks") << QStringList{"--rig-quirks"};
    }

    void drillsWithConnections() {
        QFETCH(QStringList, extra);
        const quint16 port = FreePort();
        SimulatorRunner sim(QStringList{"--rig", QString::number(port), "--rig-scale", "600",
                                        "--rig-depth", "1490", "--rig-rop", "30", "--rig-spm",
                                        "120", "--rig-lag", "600"} +
                            extra);
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const std::vector<Sample> samples = ReadRig(port, 1510.0, 60000);
        QVERIFY(!samples.empty());
        QVERIFY2(samples.back().hole >= 1510.0, qPrintable(QString::number(samples.back().hole)));

        std::vector<double> connectionDepths;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            if (i > 0) {
                QVERIFY(s.hole >= samples[i - 1].hole);
                QVERIFY(s.strokes >= samples[i - 1].strokes);
            }
            // Half a minute of strokes at 120 a minute behind: 600 strokes, 2.5 m at 30 m/h.
            QVERIFY2(std::abs(s.hole - s.returns - 2.5) < 0.02,
                     qPrintable(QStringLiteral("%1 %2").arg(s.hole).arg(s.returns)));
            if (s.activity == 2) {
                QCOMPARE(s.spm, 120.0);
                QCOMPARE(s.bit, s.hole);
                QCOMPARE(s.rop, 30.0);
            } else {
                QCOMPARE(s.activity, 3);
                QCOMPARE(s.spm, 0.0); // pumps off
                QVERIFY(s.bit < s.hole);
                if (connectionDepths.empty() || connectionDepths.back() != s.hole)
                    connectionDepths.push_back(s.hole);
                // The counter stands still through the connection.
                if (i > 0 && samples[i - 1].activity == 3)
                    QCOMPARE(s.strokes, samples[i - 1].strokes);
            }
        }
        // A connection every 9.5 m from the start.
        QCOMPARE(connectionDepths.size(), size_t(2));
        QVERIFY(std::abs(connectionDepths[0] - 1499.5) < 0.01);
        QVERIFY(std::abs(connectionDepths[1] - 1509.0) < 0.01);
    }

    // A show drilled at 1500.0-1503.0 m reaches the analyser when the returns depth gets there:
    // one lag (2.5 m of hole here) after the bit did.
    void gasFollowsTheReturnsDepth() {
        QTemporaryDir dir;
        const QString formation = dir.filePath(QStringLiteral("formation.txt"));
        const QString messages = dir.filePath(QStringLiteral("stderr.txt"));
        QFile file(formation);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# the show\nbackground: C1=300\n1500.0-1503.0: C1=50000, C2=4000; C3=1500\n");
        file.close();
        const quint16 port = FreePort();
        SimulatorRunner sim({"--warm", "--rig", QString::number(port), "--rig-scale", "100",
                             "--rig-depth", "1497", "--rig-lag", "600", "--formation", formation},
                            messages);
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const std::vector<Sample> samples = ReadRig(port, 1506.0, 60000);
        QVERIFY(!samples.empty() && samples.back().hole >= 1506.0);

        QFile log(messages);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // "returns from 1500.12 m (hole 1502.62 m, ...): 1500.0-1503.0 m, C1 50000 ppm, ..."
        const QRegularExpression change(
            QStringLiteral(R"(returns from ([\d.]+) m \(hole ([\d.]+) m[^)]*\): (\S+))"));
        std::vector<std::tuple<double, double, QString>> changes;
        for (auto it = change.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            changes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3));
        }
        QVERIFY2(changes.size() == 2, qPrintable(text));
        const auto& [inReturns, inHole, inLayer] = changes[0];
        QCOMPARE(inLayer, QStringLiteral("1500.0-1503.0"));
        QVERIFY2(inReturns >= 1500.0 && inReturns < 1500.6, qPrintable(text));
        QVERIFY2(std::abs(inHole - inReturns - 2.5) < 0.02, qPrintable(text));
        const auto& [outReturns, outHole, outLayer] = changes[1];
        QCOMPARE(outLayer, QStringLiteral("background,"));
        QVERIFY2(outReturns >= 1503.0 && outReturns < 1503.6, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("C1 50000 ppm, C2 4000 ppm, C3 1500 ppm")));
    }

    void badFormationFileIsRefused() {
        QTemporaryDir dir;
        const QString formation = dir.filePath(QStringLiteral("formation.txt"));
        QFile file(formation);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1500.0-1503.0: C1=50000\n1510-1505: C1=1\n");
        file.close();
        QProcess sim;
        sim.start(QStringLiteral(DIRON_SIM_PATH), {"--rig", "0", "--formation", formation});
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 1);
        QVERIFY(sim.readAllStandardError().contains(
            (formation + ":2: the range's bottom must be deeper than its top").toLocal8Bit()));
    }
};

QTEST_GUILESS_MAIN(TestSimulatorRig)
#include "tst_simulator_rig.moc"
