// The connection to the drilling recorder against a scripted recorder on loopback and on a
// serial line (a pseudo-terminal): the rig's
// depth and its panel text from the frames it sends, a new connection after each loss (a torn
// frame, a flood of garbage), the heartbeat the recorder is sent, and tries that space out while
// nobody listens.

#include "PseudoTerminal.h"
#include "core/wits/RigInput.h"
#include "core/wits/WitsTcpInput.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int kWait = 15000;

QByteArray HoleFrame(const QByteArray& depth) {
    return "&&\r\n01072\r\n0110" + depth + "\r\n013712345\r\n!!\r\n";
}

TWitsInputSettings Recorder(quint16 port) {
    TWitsInputSettings s;
    s.TcpEnabled = true;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = port;
    return s;
}

// The next connection the recorder takes, and what it heard from the receiver.
QTcpSocket* NextConnection(QTcpServer& server) {
    // The event loop runs meanwhile: the receiver's retry timer must fire.
    QDeadlineTimer deadline(kWait);
    while (!server.hasPendingConnections() && !deadline.hasExpired())
        QTest::qWait(10);
    return server.nextPendingConnection();
}

} // namespace

class TestRigInput : public QObject {
    Q_OBJECT
private slots:
    void reconnectsAfterEveryLoss() {
        QTcpServer recorder;
        QVERIFY(recorder.listen(QHostAddress::LocalHost));
        TRigInput input;
        QCOMPARE(input.StatusText(), QString()); // off
        input.Apply(Recorder(recorder.serverPort()));

        // 1: a frame, then the recorder restarts.
        QTcpSocket* first = NextConnection(recorder);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(input.Tcp().Connected(), kWait);
        // The heartbeat a recorder expects from its receivers.
        QTRY_VERIFY_WITH_TIMEOUT(first->bytesAvailable() > 0, kWait);
        QCOMPARE(first->readAll(), QByteArray("&&\r\n0111-9999\r\n!!\r\n"));
        first->write(HoleFrame("1500.0"));
        QTRY_COMPARE_WITH_TIMEOUT(input.Reading().HoleDepth, 1500.0, kWait);
        QVERIFY2(input.StatusText().startsWith(QStringLiteral("Буровая: 1500") +
                                               QLocale().decimalPoint() + QStringLiteral("0 м, ")),
                 qPrintable(input.StatusText()));
        first->write("&&\r\n0110150"); // torn by the restart
        first->flush();
        first->close();
        QTRY_VERIFY_WITH_TIMEOUT(input.StatusText().endsWith(QStringLiteral("(нет связи)")), kWait);

        // 2: the torn frame's end never counts; a flood of garbage, then a good frame.
        QTcpSocket* second = NextConnection(recorder);
        QVERIFY(second);
        QByteArray garbage(1 << 20, '\0');
        for (char& c : garbage)
            c = char(QRandomGenerator::global()->bounded(256));
        second->write("5.5\r\n0110-1\r\n!!\r\n" + garbage + "\r\n" + HoleFrame("1501,5"));
        QTRY_COMPARE_WITH_TIMEOUT(input.Reading().HoleDepth, 1501.5, kWait);
        QCOMPARE(input.Reading().CumStrokes, 12345.0);
        QCOMPARE(input.Reading().Activity, 2);
        second->abort();

        // 3: and again.
        QTcpSocket* third = NextConnection(recorder);
        QVERIFY(third);
        third->write(HoleFrame("1502.0"));
        QTRY_COMPARE_WITH_TIMEOUT(input.Reading().HoleDepth, 1502.0, kWait);
        QCOMPARE(input.Tcp().Attempts(), 3);
        QVERIFY(!input.StatusText().contains(QStringLiteral("нет связи")));
    }

    void triesSpaceOutWhileNobodyListens() {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        TRigInput input;
        input.Apply(Recorder(port));
        QTRY_VERIFY_WITH_TIMEOUT(input.Tcp().Attempts() >= 3, kWait);
        // 1 s, 2 s, 4 s, ... up to half a minute.
        QVERIFY(input.Tcp().NextRetryMs() >= 8000);
        QVERIFY2(input.StatusText().startsWith(QStringLiteral("Буровая: нет данных (нет связи)")),
                 qPrintable(input.StatusText()));
        QVERIFY(input.Tcp().StateText().startsWith(
            QStringLiteral("нет связи с 127.0.0.1:%1").arg(port)));

        // The recorder comes up: taken at the next try.
        QTcpServer recorder;
        QVERIFY(recorder.listen(QHostAddress::LocalHost, port));
        QTcpSocket* socket = NextConnection(recorder);
        QVERIFY(socket);
        socket->write(HoleFrame("1234.5"));
        QTRY_COMPARE_WITH_TIMEOUT(input.Reading().HoleDepth, 1234.5, kWait);

        // Off: nothing more is tried.
        TWitsInputSettings off = Recorder(port);
        off.TcpEnabled = false;
        input.Apply(off);
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, kWait);
        QCOMPARE(input.StatusText(), QString());
    }

    void serialLine() {
        PseudoTerminal line;
        QVERIFY(line.IsOpen());
        TRigInput input;
        TWitsInputSettings s;
        s.SerialEnabled = true;
        s.SerialPort = line.SlavePath();
        s.Units = TRigUnits::Feet;
        input.Apply(s);
        QVERIFY(line.Write(HoleFrame("5000.0").replace("\r\n", "\n")));
        QTRY_VERIFY_WITH_TIMEOUT(input.Reading().HoleDepth, kWait);
        QCOMPARE(*input.Reading().HoleDepth, 5000.0 * 0.3048);
        QVERIFY2(!input.StatusText().contains(u'('), qPrintable(input.StatusText()));
    }
};

QTEST_GUILESS_MAIN(TestRigInput)
#include "tst_rig_input.moc"
