// A mud log made end to end without any window: the simulated rig drills through a gas show at
// 1,500.0-1,503.0 m while the realistic simulated board measures the mud that comes back one lag
// later. The logging session takes the rig's depth from its WITS feed, lags it by the pump strokes
// (its own lag: the rig's lag items are not read here) and writes it with every composition; the
// depth LAS made from the run's .ppm.csv puts the show at the depth it was drilled, not where the
// bit was when the gas reached the surface. WITS carries the sample's depth.
#include "LasReader.h"
#include "MethaneSessionTables.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "WitsReceiver.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/calibration/CalibrTable.h"
#include "core/depth/DepthStage.h"
#include "core/export/PpmCsvDepthLas.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "core/wits/RigInput.h"
#include "core/wits/WitsOutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <cmath>

namespace {

constexpr double kLagStrokes = 600.0; // 2.5 m of hole at the rig's rate and pumps
constexpr double kStep = 0.5;         // the depth log's step, metres

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The deepest lagged depth in the .ppm.csv so far (-1 when none).
double DeepestLaggedDepth(const QString& path) {
    QList<QByteArray> lines = ReadAll(path).split('\n');
    lines.removeAll(QByteArray());
    if (lines.isEmpty())
        return -1.0;
    const int column = int(lines.takeFirst().split(',').indexOf("depth_lag"));
    double deepest = -1.0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.split(',');
        bool ok = false;
        const double depth = column >= 0 && column < cells.size() ? cells[column].toDouble(&ok) : 0;
        if (ok)
            deepest = std::max(deepest, depth);
    }
    return deepest;
}

} // namespace

class TestDepthInSession : public QObject {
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

    void showLandsAtTheDepthDrilled() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        const QString formation = dir.filePath(QStringLiteral("formation.txt"));
        {
            QFile file(formation);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("background: C1=300\n1500.0-1503.0: C1=50000, C2=4000\n");
        }
        // 30 m/h eight times faster: 0.07 m of hole a second; the lag is 37.5 s of pumping.
        const quint16 rigPort = FreePort();
        SimulatorRunner board({"--warm", "--seed", "5", "--rig", QString::number(rigPort),
                               "--rig-scale", "8", "--rig-depth", "1499", "--rig-lag",
                               QString::number(kLagStrokes), "--formation", formation});
        QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
        ScopedMessageRecorder boxes;

        QVERIFY(WriteMethaneSessionTables());

        TInstrument instrument;
        instrument.Link.SetPortName(board.PortName());
        TLoggingSessionSettings settings = LoopbackWitsSessionSettings(500);
        const std::unique_ptr<TLoggingSession> session =
            MakeLoggingSession(instrument, settings, dir.path());
        QVERIFY(session->Analysis());
        WitsTcpReceiver receiver(session->Wits().ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(session->Wits().ClientCount(), 1, 20000);

        // The rig's feed, its own lag items pointed away so that the program's lag is used.
        TRigInput rig;
        TWitsInputSettings feed;
        feed.TcpEnabled = true;
        feed.Host = QStringLiteral("127.0.0.1");
        feed.Port = rigPort;
        feed.Items[size_t(TRigQuantity::LagStrokes)] = 149;
        feed.Items[size_t(TRigQuantity::ReturnsDepth)] = 150;
        rig.Apply(feed);
        session->SetRigFeed(&rig.Feed());
        session->Depth().SetLagStrokes(kLagStrokes);

        bool ended = false;
        QVERIFY(session->Start(-1, [&ended] { ended = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        const QString ppmPath = PpmCsvFileName(session->FilePath());
        QTRY_VERIFY_WITH_TIMEOUT(DeepestLaggedDepth(ppmPath) > 1504.0, 240000);
        session->Stop();
        QVERIFY(instrument.Scan.StopScan());
        QCOMPARE(boxes.recorder.boxes.size(), 0);

        // The depth log: the intervals whose methane is the show's are those drilled through it.
        QBuffer las;
        QVERIFY(las.open(QIODevice::WriteOnly));
        TDepthLasOptions options;
        options.Step = kStep;
        const TLasExport exported = ExportPpmCsvToDepthLas(ppmPath, las, options);
        QVERIFY2(exported.Done(), qPrintable(exported.Error));
        const TLasFile log = ReadLas(las.data());
        QVERIFY2(log.Error.isEmpty(), qPrintable(log.Error));
        const int depthColumn = log.Curve(QStringLiteral("DEPT"));
        const int methaneColumn = log.Curve(QStringLiteral("C1"));
        QVERIFY(depthColumn == 0 && methaneColumn > 0);
        double showTop = 1e9, showBottom = -1e9;
        QString rows;
        for (const std::vector<double>& row : log.Rows) {
            rows += QStringLiteral("%1: %2\n").arg(row[0]).arg(row[size_t(methaneColumn)]);
            if (std::isfinite(row[size_t(methaneColumn)]) && row[size_t(methaneColumn)] > 10000.0) {
                showTop = std::min(showTop, row[0]);
                showBottom = std::max(showBottom, row[0] + kStep);
            }
        }
        QVERIFY2(std::abs(showTop - 1500.0) <= kStep + 1e-6, qPrintable(rows));
        QVERIFY2(std::abs(showBottom - 1503.0) <= kStep + 1e-6, qPrintable(rows));

        // Every gas frame of the run said where its sample came from.
        QVERIFY(!receiver.frames.isEmpty());
        int withDepth = 0;
        for (const ReceivedWitsFrame& frame : receiver.frames) {
            if (frame.Record() == 12 && !frame.Value(1208).isEmpty()) {
                const double depth = frame.Value(1208).toDouble();
                QVERIFY2(depth > 1490.0 && depth < 1510.0, frame.Value(1208).constData());
                ++withDepth;
            }
        }
        QVERIFY(withDepth > 0);
    }
};

QTEST_GUILESS_MAIN(TestDepthInSession)
#include "tst_depth_in_session.moc"
