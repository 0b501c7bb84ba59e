// The frame reader on byte streams, without a port: what it answers for whole frames, frames
// behind garbage, bad checksums, unknown types and payloads of the wrong length, cut frames and
// more input than its buffer holds; and that where the stream is cut into chunks changes none
// of it.
#include "PseudoTerminal.h"
#include "core/link/FrameReader.h"

#include <QtTest>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

const char* ReasonText(TSkipReason reason) {
    switch (reason) {
    case TSkipReason::NoSync:
        return "sync";
    case TSkipReason::ImpossibleLength:
        return "length";
    case TSkipReason::BadChecksum:
        return "checksum";
    case TSkipReason::NotAReply:
        return "type";
    case TSkipReason::None:
        break;
    }
    return "none";
}

// What the reader answered for a stream delivered in the given chunks, step by step, and in
// sum: the frames, the bytes dropped for a bad frame, and the rest (bytes before a sync, and
// those left in the buffer, fewer than a frame needs to be looked at). The sum must not depend
// on the chunks.
struct Outcome {
    QStringList steps;
    QStringList frames;
    QMap<QString, int> skipped;
    int left = 0;
    QString Summary() const {
        QStringList skips;
        for (auto it = skipped.cbegin(); it != skipped.cend(); ++it) {
            if (it.key() != u"sync"_qs)
                skips << it.key() + QLatin1Char(' ') + QString::number(it.value());
        }
        return frames.join(QLatin1Char(' ')) + u" | skipped "_qs + skips.join(u", "_qs) +
               u" | rest "_qs + QString::number(skipped.value(u"sync"_qs) + left);
    }
};

// As the link reads: what fits into the buffer goes in, then the reader is asked until it needs
// more; the rest of the input waits for the next round.
Outcome Feed(const QList<QByteArray>& chunks) {
    TFrameReader reader;
    Outcome out;
    QByteArray pending;
    for (const QByteArray& chunk : chunks) {
        pending += chunk;
        while (true) {
            const int taken = reader.Append(pending.constData(), int(pending.size()));
            pending.remove(0, taken);
            int steps = 0;
            for (TFrameRead read = reader.Read(); read.Status != TFrameStatus::NeedMore;
                 read = reader.Read(), ++steps) {
                if (read.Status == TFrameStatus::Skipped) {
                    const QString reason = QString::fromLatin1(ReasonText(read.Reason));
                    out.steps << u"skip %1 %2"_qs.arg(read.Skipped).arg(reason);
                    out.skipped[reason] += read.Skipped;
                    continue;
                }
                if (read.Length != read.PayloadSize + 9)
                    out.steps << u"frame length %1"_qs.arg(read.Length);
                const QByteArray payload(reinterpret_cast<const char*>(read.Payload),
                                         read.PayloadSize);
                const QString frame =
                    u"%1:%2 %3"_qs.arg(read.Unit)
                        .arg(read.Reply->Type)
                        .arg(payload.size() <= 8 ? QString::fromLatin1(payload.toHex())
                                                 : u"[%1]"_qs.arg(payload.size()));
                out.steps << u"frame "_qs + frame;
                out.frames << frame;
            }
            if (pending.isEmpty())
                break;
            if (taken == 0 && steps == 0) {
                out.steps << u"stuck"_qs; // a full buffer that makes no progress
                break;
            }
        }
    }
    out.left = reader.Count();
    return out;
}

QByteArray Reading() {
    return MakeFrame(6, 17, Hex("0500"));
}

QByteArray BadChecksum() {
    QByteArray bad = Reading();
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
    return bad;
}

} // namespace

class TestFrameReader : public QObject {
    Q_OBJECT

private slots:
    void streams_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("left");

        const QByteArray reading = Reading();
        auto row = [](const char* name, const QByteArray& stream, const char* steps, int left) {
            QTest::newRow(name) << QList<QByteArray>{stream} << QString::fromLatin1(steps) << left;
        };
        row("whole reading", reading, "frame 6:17 0500", 0);
        row("garbage before", Hex("010203") + reading, "skip 3 sync, frame 6:17 0500", 0);
        row("five sync bytes", Hex("7F7F") + reading, "skip 2 sync, frame 6:17 0500", 0);
        row("garbage with a sync pair", Hex("7F7F01") + reading, "skip 3 sync, frame 6:17 0500", 0);
        row("cut before its last byte", reading.left(10), "", 10);
        row("fewer than nine bytes are not looked at", Hex("01020304050607"), "", 7);
        row("no sync: all but two bytes go", Hex("0102030405060708090A"), "skip 8 sync", 2);
        row("three sync bytes at the end wait", Hex("01020304050607087F7F7F"), "skip 8 sync", 3);
        row("bad checksum, then good", BadChecksum() + reading,
            "skip 1 checksum, skip 10 sync, frame 6:17 0500", 0);
        row("only a bad checksum", BadChecksum(), "skip 1 checksum, skip 8 sync", 2);
        row("impossible length, then good", Hex("7F7F7F4101FFFF") + reading,
            "skip 1 length, skip 6 sync, frame 6:17 0500", 0);
        row("length one past the buffer, then good", Hex("7F7F7F4101F801") + reading,
            "skip 1 length, skip 6 sync, frame 6:17 0500", 0);
        row("unknown type, then good", MakeFrame(0x41, 99, Hex("0102")) + reading,
            "skip 1 type, skip 10 sync, frame 6:17 0500", 0);
        row("reading without its word, then good", MakeFrame(6, 17) + reading,
            "skip 1 type, skip 8 sync, frame 6:17 0500", 0);
        row("reading of three bytes, then good", MakeFrame(6, 19, Hex("A00000")) + reading,
            "skip 1 type, skip 11 sync, frame 6:17 0500", 0);
        row("filament reading of one byte", MakeFrame(6, 140, Hex("FF")),
            "skip 1 type, skip 7 sync", 2);
        row("status word of one byte, then good", MakeFrame(0x41, 204, Hex("01")) + reading,
            "skip 1 type, skip 9 sync, frame 6:17 0500", 0);
        // A unit of 7F makes four sync bytes: the frame is never found.
        row("unit 7F", MakeFrame(0x7F, 17, Hex("0500")), "skip 1 sync, skip 1 length, skip 7 sync",
            2);
        row("status word", MakeFrame(6, 204, Hex("0100")), "frame 6:204 0100", 0);
        row("filament reading", MakeFrame(6, 140, Hex("FF0F")), "frame 6:140 ff0f", 0);
        row("cycle mark", MakeFrame(0x41, 0), "frame 65:0 ", 0);
        row("cycle mark with a payload", MakeFrame(0x41, 0, Hex("AABB")), "frame 65:0 aabb", 0);
        row("two frames in one chunk, then a cut one",
            MakeFrame(0x41, 0) + MakeFrame(0x41, 1, Hex("0000803F0500")) + reading.left(9),
            "frame 65:0 , frame 65:1 0000803f0500", 9);
        row("spectrum of 302 bytes", MakeFrame(0x41, 1, QByteArray(302, '\x01')),
            "frame 65:1 [302]", 0);
        row("a frame that fills the buffer", MakeFrame(0x41, 1, QByteArray(503, '\x02')),
            "frame 65:1 [503]", 0);
        // 512 bytes go in, all but two are dropped, then the rest comes in behind them.
        row("garbage longer than the buffer, then good", QByteArray(600, '\x55') + reading,
            "skip 510 sync, skip 90 sync, frame 6:17 0500", 0);
        QTest::newRow("cut frame completed by the next chunk")
            << QList<QByteArray>{reading.left(4), reading.mid(4)} << u"frame 6:17 0500"_qs << 0;
    }
    void streams() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, steps);
        QFETCH(int, left);

        const Outcome whole = Feed(chunks);
        QCOMPARE(whole.steps.join(u", "_qs), steps);
        QCOMPARE(whole.left, left);

        // The same stream cut at every byte, and one byte at a time, gives the same frames and
        // drops the same bad frames.
        const QByteArray stream = chunks.join();
        if (stream.size() > TFrameReader::kCapacity)
            return; // how much waits outside the buffer decides there what is looked at first
        for (int cut = 1; cut < stream.size(); ++cut) {
            const Outcome split = Feed({stream.left(cut), stream.mid(cut)});
            QVERIFY2(split.Summary() == whole.Summary(),
                     qPrintable(u"cut at %1: %2"_qs.arg(cut).arg(split.Summary())));
        }
        QList<QByteArray> bytes;
        for (char c : stream)
            bytes << QByteArray(1, c);
        QCOMPARE(Feed(bytes).Summary(), whole.Summary());
    }

    // The answer depends on the given bytes only, not on what lies behind them in memory.
    void readsOnlyItsBytes() {
        for (const QByteArray& stream : {Hex("01020304050607087F7F7F"), Hex("0102030405067F7F7F"),
                                         Hex("7F7F7F410102000A0B")}) {
            auto read = [&](char behind) {
                const QByteArray padded = stream + QByteArray(8, behind);
                return ReadFrame(reinterpret_cast<const unsigned char*>(padded.constData()),
                                 int(stream.size()));
            };
            const TFrameRead before = read('\x7F');
            const TFrameRead after = read('\x00');
            QCOMPARE(before.Status, after.Status);
            QCOMPARE(before.Skipped, after.Skipped);
        }
    }

    // A poll skips what is no reply up to a frame, but stops at a bad checksum: the rest waits
    // for the next poll.
    void pollStopsAtBadChecksum() {
        const QByteArray stream = Hex("0102") + MakeFrame(6, 17) + BadChecksum() + Reading();
        TFrameReader reader;
        QCOMPARE(reader.Append(stream.constData(), int(stream.size())), int(stream.size()));
        const TFramePoll first = reader.Poll();
        QCOMPARE(first.Frame.Status, TFrameStatus::NeedMore);
        QCOMPARE(first.Skipped, 2 + 1 + 8 + 1);
        QCOMPARE(first.BadChecksums, 1);
        QCOMPARE(first.RefusedFrames, 1);
        const TFramePoll second = reader.Poll();
        QCOMPARE(second.Frame.Status, TFrameStatus::Frame);
        QCOMPARE(second.Skipped, 10);
        QCOMPARE(second.BadChecksums, 0);
        QCOMPARE(reader.Count(), 0);
        QCOMPARE(reader.Poll().Frame.Status, TFrameStatus::NeedMore);
    }

    // The buffer holds 512 bytes; Shift drops bytes from the front, all of them when asked for
    // more than it holds.
    void buffer() {
        TFrameReader reader;
        const QByteArray many(600, '\x01');
        QCOMPARE(reader.Append(many.constData(), int(many.size())), 512);
        QCOMPARE(reader.Room(), 0);
        QCOMPARE(reader.Append(many.constData(), 1), 0);
        reader.Clear();

        const QByteArray five = Hex("0102030405");
        reader.Append(five.constData(), 5);
        reader.Shift(2);
        QCOMPARE(reader.Count(), 3);
        QCOMPARE(int(reader.Data()[0]), 3);
        QCOMPARE(reader.Room(), 509);
        reader.Shift(7);
        QCOMPARE(reader.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_frame_reader.moc"
