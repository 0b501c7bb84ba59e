// The link's frames and replies over a real pseudo-terminal: the bytes of commands and their
// retries, and how replies that arrive in pieces, behind garbage or in odd sizes are taken.
#include "PseudoTerminal.h"
#include "WiredLink.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>
#include <optional>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

QByteArray Record(float value, quint16 word) {
    QByteArray out(6, '\0');
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        out[i] = char((bits >> (8 * i)) & 0xFF);
    out[4] = char(word & 0xFF);
    out[5] = char(word >> 8);
    return out;
}

// Answers the k-th command frame with the k-th chunk list; each chunk is written after its
// pause. An empty list leaves that command unanswered.
struct Chunk {
    int pauseMs;
    QByteArray bytes;
};
ScriptedPeer::Script Answers(QList<QList<Chunk>> answers) {
    auto queue = std::make_shared<QList<QList<Chunk>>>(std::move(answers));
    return [queue](const CommandFrame&, PseudoTerminal& terminal) {
        if (queue->isEmpty())
            return;
        const QList<Chunk> chunks = queue->takeFirst();
        for (const Chunk& chunk : chunks) {
            if (chunk.pauseMs > 0)
                QThread::msleep(chunk.pauseMs);
            terminal.Write(chunk.bytes);
        }
    };
}

} // namespace

class TestLinkFrames : public QObject {
    Q_OBJECT

    std::optional<WiredLink> wired;
    std::unique_ptr<PseudoTerminal> pty;

    // Points 10, 20, 30 are scanned; a cycle mark puts the link at 10.
    void ScanThreePoints() {
        for (int i : {10, 20, 30})
            wired->package.SetPoint(i, 0, 0, 0, 0, 0, 0, 1, quint16(i), 0);
        wired->package.FindFirstActive();
        wired->package.FindLastActive();
    }
    bool ReadSpectrum() {
        return wired->link.SendCommand(ScanUnitAddress, CmdReadSpectrum, nullptr, 0, kScanTimeoutMs,
                                       kScanAttempts, true);
    }

private slots:
    void init() {
        wired.emplace();
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->IsOpen());
        wired->link.SetPortName(pty->SlavePath());
    }
    void cleanup() {
        wired.reset();
        pty.reset();
    }

    void helpers() {
        QCOMPARE(ByteTimeMs(9), 0);
        QCOMPARE(ByteTimeMs(213), 18);
        QCOMPARE(ByteTimeMs(300), 26);
        QCOMPARE(ByteTimeMs(2500), 217); // exactly 217.0: no rounding down below it
        QCOMPARE(ExpectedReplySize(CmdReadSpectrum), 300);
        QCOMPARE(ExpectedReplySize(CmdLoadPoints), 6);
        QCOMPARE(ExpectedReplySize(54), 0);
        const unsigned char bytes[] = {0xFF, 0xFF, 0x02};
        QCOMPARE(FrameChecksum(bytes, 3), quint16(0x0200));
    }

    // Unanswered commands show the first frame and the CmdRepeat retries as they go out.
    void commandFrames_data() {
        QTest::addColumn<quint8>("unit");
        QTest::addColumn<quint8>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("withChecksum");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("init board and its retry")
            << ScanUnitAddress << CmdInitBoard << QByteArray() << true << 2
            << Hex("7F7F7F41310000EF01"
                   "7F7F7F41390000F701");
        // 24 bytes of two point records: the retry keeps length and payload, and its checksum
        // covers the 7 header bytes only (7F*3 + 41 + 39 + 18 = 0x020F).
        const QByteArray records = Hex("010002000300040005000000"
                                       "0A000B000C000D000E000000");
        QTest::newRow("load points and its retry")
            << ScanUnitAddress << CmdLoadPoints << records << true << 2
            << Hex("7F7F7F413218000100020003000400050000000A000B000C000D000E0000005302"
                   "7F7F7F413918000100020003000400050000000A000B000C000D000E0000000F02");
        QTest::newRow("power write, one attempt") << PowerUnitAddress << quint8(16) << Hex("A00F")
                                                  << true << 1 << Hex("7F7F7F06100200A00F4402");
        QTest::newRow("without checksum") << PowerUnitAddress << quint8(34) << QByteArray() << false
                                          << 1 << Hex("7F7F7F06220000");
    }
    void commandFrames() {
        QFETCH(quint8, unit);
        QFETCH(quint8, command);
        QFETCH(QByteArray, payload);
        QFETCH(bool, withChecksum);
        QFETCH(int, attempts);
        QFETCH(QByteArray, expected);

        QVERIFY(!wired->link.SendCommand(
            unit, command, reinterpret_cast<const unsigned char*>(payload.constData()),
            unsigned(payload.size()), 30, attempts, withChecksum));
        QCOMPARE(pty->ReadUntilQuiet(200, 3000).toHex(' '), expected.toHex(' '));
    }

    // Replies are found behind garbage and runs of sync bytes, and a reply that is not complete
    // yet is taken at a later poll of the same attempt. Bad frames never end an attempt.
    void replyArrivals_data() {
        QTest::addColumn<QList<Chunk>>("chunks");
        QTest::addColumn<bool>("handled");

        const QByteArray reply = MakeFrame(0x41, ReplySpectrumData, Record(3.5f, 7));
        QTest::newRow("clean") << QList<Chunk>{{0, reply}} << true;
        QTest::newRow("garbage before")
            << QList<Chunk>{{0, Hex("0102037F7F4100FF") + reply}} << true;
        QTest::newRow("five sync bytes") << QList<Chunk>{{0, Hex("7F7F") + reply}} << true;
        QTest::newRow("last byte later")
            << QList<Chunk>{{0, reply.left(reply.size() - 1)}, {150, reply.right(1)}} << true;
        QTest::newRow("byte by byte") << [&] {
            QList<Chunk> chunks;
            for (char c : reply)
                chunks.append({15, QByteArray(1, c)});
            return chunks;
        }() << true;
        QByteArray badSum = reply;
        badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) + 1);
        QTest::newRow("bad checksum, then good") << QList<Chunk>{{0, badSum + reply}} << true;
        QTest::newRow("unknown type, then good")
            << QList<Chunk>{{0, MakeFrame(0x41, 99, Hex("0102")) + reply}} << true;
        QTest::newRow("reading without its word, then good")
            << QList<Chunk>{{0, MakeFrame(6, 17) + reply}} << true;
        QTest::newRow("status word of wrong size, then good")
            << QList<Chunk>{{0, MakeFrame(0x41, ReplyStatusWord, Hex("01")) + reply}} << true;
        QTest::newRow("only a bad checksum") << QList<Chunk>{{0, badSum}} << false;
        // A length that cannot fit the receive buffer is skipped, not waited for.
        QTest::newRow("impossible length, then good")
            << QList<Chunk>{{0, Hex("7F7F7F4101FFFF") + reply}} << true;
    }
    void replyArrivals() {
        QFETCH(QList<Chunk>, chunks);
        QFETCH(bool, handled);

        ScriptedPeer peer(*pty, Answers({chunks}));
        const bool result = wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, 600, 1, true);
        QCOMPARE(result, handled);
        // WritePosition 0 and no scanned point: the value lands on entry 0.
        QCOMPARE(wired->package.PointIntensity(0), handled ? 3.5f : 0.0f);
    }

    void spectrumReplyStoresTwoRecords() {
        ScanThreePoints();
        const QByteArray reply = Hex("7F7F7F41010C00"
                                     "0000803F0500"
                                     "00000040FFFF"
                                     "CD04");
        QCOMPARE(MakeFrame(0x41, ReplySpectrumData, Record(1.0f, 5) + Record(2.0f, 0xFFFF)), reply);
        ScriptedPeer peer(*pty, Answers({{{0, MakeFrame(0x41, ReplyCycleMark)}}, {{0, reply}}}));
        QVERIFY(ReadSpectrum());
        QCOMPARE(wired->link.WritePosition(), quint16(10));
        QVERIFY(ReadSpectrum());
        QCOMPARE(wired->package.PointIntensity(10), 1.0f);
        QCOMPARE(wired->package.ScanPoint(10).ReplyFlags(), qint16(5));
        QCOMPARE(wired->package.PointIntensity(20), 2.0f);
        QCOMPARE(wired->package.ScanPoint(20).ReplyFlags(), qint16(0x7FFF));
        QCOMPARE(wired->link.WritePosition(), quint16(30));
        QCOMPARE(wired->package.HistoryCount(), 1);
    }

    void fullSpectrumReply() {
        for (int i = 100; i < 200; ++i)
            wired->package.SetPoint(i, 0, 0, 0, 0, 0, 0, 1, quint16(i), 0);
        wired->package.FindLastActive();
        QByteArray payload;
        for (int k = 0; k < 50; ++k)
            payload += Record(float(k + 1), quint16(k));
        payload += Hex("4242"); // a remainder shorter than a record is ignored
        QCOMPARE(payload.size(), 302);
        ScriptedPeer peer(*pty, Answers({{{0, MakeFrame(0x41, ReplyCycleMark)}},
                                         {{0, MakeFrame(0x41, ReplySpectrumData, payload)}}}));
        QVERIFY(ReadSpectrum());
        QVERIFY(ReadSpectrum());
        for (int k = 0; k < 50; ++k) {
            QCOMPARE(wired->package.PointIntensity(100 + k), float(k + 1));
            QCOMPARE(wired->package.ScanPoint(100 + k).ReplyFlags(), qint16(k));
        }
        QCOMPARE(wired->package.PointIntensity(150), 0.0f);
        QCOMPARE(wired->link.WritePosition(), quint16(150));
    }

    // Any handled reply completes an exchange, whatever command it answers.
    void replyTypes_data() {
        QTest::addColumn<quint8>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("readCode");

        QTest::newRow("emission") << quint8(17) << Hex("7B00") << int(pcAmissi) << 123;
        QTest::newRow("ioniser") << quint8(19) << Hex("A000") << int(pcIoniz) << 160;
        QTest::newRow("ioniser over range, refused")
            << quint8(19) << Hex("0010") << int(pcIoniz) << 0;
        QTest::newRow("lambda") << quint8(33) << Hex("FF0F") << int(pcLambda) << 4095;
        QTest::newRow("multiplier in range") << quint8(27) << Hex("D007") << int(pcVau) << 2000;
        QTest::newRow("multiplier below range, refused")
            << quint8(27) << Hex("0000") << int(pcVau) << 0;
        QTest::newRow("filament") << quint8(140) << Hex("FF0F") << int(pcInakala) << 4095;
        QTest::newRow("status word") << quint8(204) << Hex("0100") << -1 << 0;
    }
    void replyTypes() {
        QFETCH(quint8, type);
        QFETCH(QByteArray, payload);
        QFETCH(int, channel);
        QFETCH(int, readCode);

        ScriptedPeer peer(*pty, Answers({{{0, MakeFrame(6, type, payload)}}}));
        QVERIFY(wired->link.SendCommand(PowerUnitAddress, type == 140 ? 204 : type, nullptr, 0,
                                        kPowerTimeoutMs, kPowerAttempts, true));
        if (channel >= 0)
            QCOMPARE(int(wired->power.ReadCode(TPowerChannel(channel))), readCode);
    }

    void spectrumCompletesPowerCommand() {
        ScriptedPeer peer(*pty,
                          Answers({{{0, MakeFrame(0x41, ReplySpectrumData, Record(9.0f, 1))}}}));
        QVERIFY(wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, kPowerTimeoutMs,
                                        kPowerAttempts, true));
        QCOMPARE(wired->package.PointIntensity(0), 9.0f);
        QCOMPARE(wired->power.ReadCode(pcAmissi), qint16(0));
    }

    // The receive buffer is emptied at every attempt, not the port: a late reply answers the
    // next command.
    void lateReplyAnswersNextCommand() {
        ScriptedPeer peer(*pty, Answers({{{600, MakeFrame(6, 17, Hex("2A00"))}}}));
        QVERIFY(!wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, kPowerTimeoutMs,
                                         kPowerAttempts, true));
        QVERIFY(peer.WaitForFrames(1, 2000));
        QThread::msleep(900);
        QVERIFY(wired->link.SendCommand(PowerUnitAddress, 19, nullptr, 0, kPowerTimeoutMs,
                                        kPowerAttempts, true));
        QCOMPARE(wired->power.ReadCode(pcAmissi), qint16(42));
    }

    // Bytes that wait in the terminal before the link opens it answer nothing of ours.
    void inputBeforeOpenIsDropped() {
        QVERIFY(pty->Write(MakeFrame(6, 17, Hex("2A00"))));
        QThread::msleep(100);
        ScriptedPeer peer(*pty, Answers({{}, {{0, MakeFrame(6, 19, Hex("A100"))}}}));
        QVERIFY(!wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, 300, 1, true));
        QCOMPARE(wired->power.ReadCode(pcAmissi), qint16(0));
        QVERIFY(wired->link.SendCommand(PowerUnitAddress, 19, nullptr, 0, 600, 1, true));
        QCOMPARE(wired->power.ReadCode(pcIoniz), qint16(161));
    }

    // What the link threw away on the way to a reply, and the bytes behind the reply, which
    // no command asked for, are counted.
    void countersOfOneReply() {
        const QByteArray reply = MakeFrame(6, 17, Hex("0500"));
        QByteArray bad = reply;
        bad[7] = 6;
        const QByteArray noReply = MakeFrame(6, 17); // a reading without its word
        ScriptedPeer peer(*pty,
                          Answers({{{0, Hex("0102") + noReply + bad + reply + Hex("7F7F7F")}}}));
        QVERIFY(wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, 600, 1, true));
        QCOMPARE(wired->power.ReadCode(pcAmissi), qint16(5));
        const TLinkCounters& c = wired->link.Counters();
        QCOMPARE(c.Frames, 1);
        QCOMPARE(c.RefusedFrames, 1);
        QCOMPARE(c.BadChecksums, 1);
        QCOMPARE(c.SkippedBytes, 2 + noReply.size() + bad.size() + 3);
    }
};

QTEST_GUILESS_MAIN(TestLinkFrames)
#include "tst_link_frames.moc"
