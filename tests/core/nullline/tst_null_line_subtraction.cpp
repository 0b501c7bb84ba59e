// The null line on values that arrive through the link: a board stand-in on a pseudo-terminal
// answers spectrum requests with value frames and pass marks; the reply parser stores them in
// the code package, minus the null line set from the pass history.
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "WiredLink.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/text/LittleEndian.h"

#include <QMutex>
#include <QTest>

#include <bit>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kFirstCode = 190;
constexpr int kLastCode = 270;
// The exempt range 10 ... 12 a.m.u. covers codes 204 ... 245 at scale 1.
constexpr int kExemptFirst = 204;
constexpr int kExemptLast = 245;

// One value frame for every scanned point, upwards, from a value per code.
QByteArray ValueFrame(const std::function<float(int)>& valueOf) {
    QByteArray payload;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        AppendLE<quint32>(payload, std::bit_cast<quint32>(valueOf(code)));
        AppendLE<quint16>(payload, 0);
    }
    return MakeFrame(ScanUnitAddress, ReplySpectrumData, payload);
}

QByteArray PassMark() {
    return MakeFrame(ScanUnitAddress, ReplyCycleMark);
}

// Answers each request with the next queued reply.
class Board {
public:
    explicit Board(PseudoTerminal& pty)
        : peer_(pty, [this](const CommandFrame&, PseudoTerminal& t) {
              QMutexLocker lock(&mutex_);
              if (!replies_.isEmpty())
                  t.Write(replies_.takeFirst());
          }) {}

    void Queue(const QByteArray& reply) {
        QMutexLocker lock(&mutex_);
        replies_.append(reply);
    }

private:
    QMutex mutex_;
    QList<QByteArray> replies_;
    ScriptedPeer peer_;
};

} // namespace

class TestNullLineSubtraction : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<PseudoTerminal> pty_;
    std::optional<WiredLink> wired_;
    std::unique_ptr<Board> board_;

    // One exchange: the request goes out, the queued reply comes back and is stored.
    void Exchange(const QByteArray& reply) {
        board_->Queue(reply);
        QVERIFY(wired_->link.SendCommand(ScanUnitAddress, CmdReadSpectrum, nullptr, 0,
                                         kScanTimeoutMs, kScanAttempts, true));
    }

    // A whole pass: its values, then the pass mark that files it into the history.
    void Pass(const std::function<float(int)>& valueOf) {
        Exchange(ValueFrame(valueOf));
        Exchange(PassMark());
    }

private slots:
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearNullLineTable();
        QVERIFY(InsertCalibr(0, 5, 0.1f, 50, 0.5f, 0.164f, 2.0f, 65535, 0.3f, 1.0f, 4096, 0, 0xFF));

        pty_ = std::make_unique<PseudoTerminal>();
        QVERIFY(pty_->IsOpen());
        wired_.emplace();
        wired_->link.SetPortName(pty_->SlavePath());
        board_ = std::make_unique<Board>(*pty_);
        for (int code = kFirstCode; code <= kLastCode; ++code)
            wired_->package.SetPoint(code, 100, 200, 10, 65535, 1000, 0, 1, quint16(code), 1.0f);
        wired_->package.FindLastActive();
        wired_->link.FollowNewPass(); // the scan starts at its first point
    }

    void cleanup() {
        board_.reset();
        wired_.reset();
        pty_.reset();
    }

    // A "Нет" range keeps its spectrum as measured; everything else, a "Да" range included,
    // loses the null line, and a value below it is stored as 0.
    void exemptRangeStaysUnsubtracted() {
        ScopedMessageRecorder messages;
        QVERIFY(InsertNullLine(0, 10, 12, 0));    // codes 204 ... 245, "Нет"
        QVERIFY(InsertNullLine(1, 12.5f, 13, 1)); // codes 256 ... 266, "Да"
        QCOMPARE(NullLineStartCode(0), kExemptFirst);
        QCOMPARE(NullLineEndCode(0), kExemptLast);

        Pass([](int code) { return 100.0f + code; });
        Pass([](int code) { return 90.0f + code; }); // the largest of the passes wins
        SetNullLine(wired_->package);

        Exchange(ValueFrame([](int code) { return 150.0f + code; }));
        for (int code = kFirstCode; code <= kLastCode; ++code) {
            const bool exempt = code >= kExemptFirst && code <= kExemptLast;
            QCOMPARE(wired_->package.PointIntensity(code), exempt ? 150.0f + code : 50.0f);
        }
        Exchange(PassMark());

        // Below the null line.
        Exchange(ValueFrame([](int code) { return 60.0f + code; }));
        for (int code = kFirstCode; code <= kLastCode; ++code) {
            const bool exempt = code >= kExemptFirst && code <= kExemptLast;
            QCOMPARE(wired_->package.PointIntensity(code), exempt ? 60.0f + code : 0.0f);
        }
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    // Dropping clears the history too: setting again before a new pass has completed gives a
    // null line of 0, and values arrive unsubtracted.
    void setRightAfterDropGivesZero() {
        Pass([](int code) { return 100.0f + code; });
        SetNullLine(wired_->package);
        QCOMPARE(wired_->package.NullPoint(200).Intensity(), 300.0f);

        wired_->package.DropNullLine();
        SetNullLine(wired_->package);
        for (int code = 1; code <= 4095; ++code)
            QCOMPARE(wired_->package.NullPoint(code).Intensity(), 0.0f);
        Exchange(ValueFrame([](int code) { return 7.0f + code; }));
        QCOMPARE(wired_->package.PointIntensity(kFirstCode), 7.0f + kFirstCode);
        QCOMPARE(wired_->package.PointIntensity(kLastCode), 7.0f + kLastCode);
    }
};

QTEST_GUILESS_MAIN(TestNullLineSubtraction)
#include "tst_null_line_subtraction.moc"
