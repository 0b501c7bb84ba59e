// The operator's commands in the whole program go out without holding the event loop: a scan
// start that needs its third attempt, the switching on of the supplies beside the polling with
// its frames unchanged and together, a second press while a command is pending, a line cut while
// the stop is being sent, and a shutdown with a command pending.
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/message/MessageService.h"
#include "core/power/PowerCommands.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"
#include "core/text/LittleEndian.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

bool IsPowerRead(quint8 command) {
    return std::find(kPowerPollCommands.begin(), kPowerPollCommands.end(), command) !=
           kPowerPollCommands.end();
}

// A board that answers the power polling with readings and everything else with a status word,
// each write and switch of the supplies after `powerDelayMs`; scan commands (their retries
// included) are left unanswered while `dropScan` is above zero (counted down by each) or while
// `scanSilent` is set.
struct BoardScript {
    std::atomic<int> dropScan{0};
    std::atomic<bool> scanSilent{false};
    std::atomic<int> powerDelayMs{0};

    ScriptedPeer::Script Script() {
        return [this](const CommandFrame& frame, PseudoTerminal& terminal) {
            QByteArray word;
            AppendLE<quint16>(word, 1000);
            if (frame.unit() == ScanUnitAddress) {
                if (scanSilent)
                    return;
                if (dropScan > 0) {
                    --dropScan;
                    return;
                }
                terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, word));
                return;
            }
            if (IsPowerRead(frame.command())) {
                const quint8 type =
                    frame.command() == CmdReadInakala ? ReplyFilamentReading : frame.command();
                terminal.Write(MakeFrame(frame.unit(), type, word));
                return;
            }
            if (powerDelayMs > 0)
                QThread::msleep(unsigned(powerDelayMs.load()));
            terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, word));
        };
    }
};

// Ticks of a 20 ms timer: the event loop's pulse while a command is pending.
class Pulse {
public:
    Pulse() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
        timer_.start();
    }
    int Ticks() const { return ticks_; }

private:
    QTimer timer_;
    int ticks_ = 0;
};

QList<CommandFrame> FramesOfUnit(const QList<CommandFrame>& frames, quint8 unit) {
    QList<CommandFrame> out;
    for (const CommandFrame& f : frames)
        if (f.unit() == unit)
            out << f;
    return out;
}

QList<quint8> Commands(const QList<CommandFrame>& frames) {
    QList<quint8> out;
    for (const CommandFrame& f : frames)
        out << f.command();
    return out;
}

// The program on a pseudo-terminal reached through a symbolic link, so that the line can be cut
// and come back under the same name.
class ProgramOnLine {
public:
    bool Start() {
        if (!dir.isValid() || !work.isValid() || !pty->IsOpen())
            return false;
        path = dir.filePath(QStringLiteral("board"));
        if (!QFile::link(pty->SlavePath(), path))
            return false;
        peer = std::make_unique<ScriptedPeer>(*pty, board.Script());
        main = std::make_unique<TMainMidiForm>();
        main->Instrument().Link.SetPortName(path);
        main->show();
        if (!main->StartupDone())
            return false;
        boxes.recorder.boxes.clear(); // the missing calibration file of a fresh folder
        return true;
    }
    // The port is gone, as when the cable is pulled.
    void Cut() {
        peer.reset();
        pty->Close();
        QFile::remove(path);
    }
    bool Restore() {
        return pty->Open() && QFile::link(pty->SlavePath(), path) &&
               (peer = std::make_unique<ScriptedPeer>(*pty, board.Script()), true);
    }
    TPowerMidiChildForm* Power() const { return main->Child<TPowerMidiChildForm>(); }

    ScopedWorkDir work;
    QTemporaryDir dir;
    QString path;
    BoardScript board;
    std::unique_ptr<PseudoTerminal> pty = std::make_unique<PseudoTerminal>();
    std::unique_ptr<ScriptedPeer> peer;
    ScopedMessageRecorder boxes;
    std::unique_ptr<TMainMidiForm> main;
};

const QString kStarted = QStringLiteral("Запуск развертки произведен!");
const QString kSwitchedOn = QStringLiteral("Блок включен!");

} // namespace

class TestQueuedCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The board loses the replies to the start and to its first repeat: the third attempt is
    // answered and the scan runs, while the window kept serving its timers.
    void startAnsweredAtThirdAttempt() {
        ProgramOnLine program;
        QVERIFY(program.Start());
        TMainMidiForm& main = *program.main;
        main.DataLoaded = true;
        program.board.dropScan = 2;

        Pulse pulse;
        main.ActionStart->trigger();
        const int ticksAtClick = pulse.Ticks();
        // Pending: neither Start nor Stop, and the panel says what goes out.
        QCOMPARE(main.StatusBar2Text(5), QStringLiteral("Запуск развертки ..."));
        QVERIFY(!main.ActionStart->isEnabled());
        QVERIFY(!main.ActionStop->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(main.StatusBar2Text(5), kStarted, 15000);
        // Two lost attempts of a second each: the event loop ran all along.
        QVERIFY2(pulse.Ticks() - ticksAtClick >= 20,
                 qPrintable(QString::number(pulse.Ticks() - ticksAtClick)));
        QVERIFY(main.ScanRunning);
        QVERIFY(main.ActionStop->isEnabled());
        QVERIFY(main.Instrument().Scan.PollingActive());
        QVERIFY(program.boxes.recorder.boxes.isEmpty());
        const QList<quint8> scan =
            Commands(FramesOfUnit(program.peer->Frames(), ScanUnitAddress)).mid(0, 3);
        QCOMPARE(scan, (QList<quint8>{CmdStartScan, CmdRepeat, CmdRepeat}));
        main.close();
    }

    // Switching on beside the running polling: the eleven writes and the switch go out in their
    // order, byte for byte, with no query between them, while the window kept serving its timers;
    // a second press meanwhile (menu and button alike) sends nothing more.
    void switchOnIsOneSequenceBesidePolling() {
        ProgramOnLine program;
        QVERIFY(program.Start());
        TPowerMidiChildForm* power = program.Power();
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= 2, 10000); // the polling runs
        program.board.powerDelayMs = 30;
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= 3, 10000);

        Pulse pulse;
        power->ActionOn()->trigger();
        const int ticksAtClick = pulse.Ticks();
        const bool pendingAfterClick = !power->ActionOn()->isEnabled();
        power->ActionOn()->trigger(); // a second press while the first is pending
        QVERIFY(pendingAfterClick);
        QTRY_COMPARE_WITH_TIMEOUT(program.main->StatusText(6), kSwitchedOn, 15000);
        QVERIFY2(pulse.Ticks() - ticksAtClick >= 5,
                 qPrintable(QString::number(pulse.Ticks() - ticksAtClick)));
        QVERIFY(power->ActionOn()->isEnabled());
        // The polling goes on after the sequence.
        const int framesAfter = program.peer->FrameCount();
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= framesAfter + 2, 10000);

        const QList<CommandFrame> frames = program.peer->Frames();
        QList<int> writes; // positions of the frames that are not queries
        for (int i = 0; i < frames.size(); ++i)
            if (!IsPowerRead(frames[i].command()))
                writes << i;
        QCOMPARE(writes.size(), 12);
        QCOMPARE(writes.last() - writes.first(), 11); // nothing between them
        QVERIFY(writes.first() > 0);                  // polled before ...
        QVERIFY(writes.last() < frames.size() - 1);   // ... and after
        const TPower& model = power->Power();
        for (int k = 0; k < 11; ++k) {
            const TPowerChannel channel = kPowerGridChannels[size_t(k)];
            QByteArray code;
            AppendLE<qint16>(code, model.SetCode(channel));
            QCOMPARE(frames[writes[k]].bytes,
                     MakeFrame(PowerUnitAddress, PowerWriteOf(channel).Command, code));
        }
        QCOMPARE(frames[writes.last()].bytes, MakeFrame(PowerUnitAddress, CmdPowerOn));
        program.main->close();
    }

    // Two clicks on "Изменить " while the write is pending write once; the button is off
    // meanwhile and the panel names the write.
    void doubleWriteSendsOneFrame() {
        ProgramOnLine program;
        QVERIFY(program.Start());
        TPowerMidiChildForm* power = program.Power();
        program.board.powerDelayMs = 50;
        power->Botton()->click();
        const bool offWhilePending = !power->Botton()->isEnabled();
        const QString pendingText = program.main->StatusText(6);
        power->Botton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(program.main->StatusText(6), u"Запись ионизатора!"_qs, 10000);
        QVERIFY(offWhilePending);
        QVERIFY(pendingText.startsWith(u"Запись: "_qs));
        QVERIFY(power->Botton()->isEnabled());
        // A query after it: the write has been on the line for a while.
        const int framesAfter = program.peer->FrameCount();
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= framesAfter + 1, 10000);
        int writes = 0;
        for (const CommandFrame& f : program.peer->Frames())
            writes += f.command() == CmdWriteIoniz ? 1 : 0;
        QCOMPARE(writes, 1);
        program.main->close();
    }

    // The line is cut while the stop waits for its reply (after its first repeat): the stop
    // fails once, with its box and text, the scan counts as running and is polled again, and
    // once the line is back the polling is answered without any further box.
    void cutDuringStopFailsOnce() {
        ProgramOnLine program;
        QVERIFY(program.Start());
        TMainMidiForm& main = *program.main;
        main.DataLoaded = true;
        main.ActionStart->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(main.ScanRunning, 15000);

        program.board.scanSilent = true;
        Pulse pulse;
        const int scanFramesBefore =
            int(FramesOfUnit(program.peer->Frames(), ScanUnitAddress).size());
        main.ActionStop->trigger();
        const int ticksAtClick = pulse.Ticks();
        // The stop and its first repeat have gone out unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(
            Commands(FramesOfUnit(program.peer->Frames(), ScanUnitAddress).mid(scanFramesBefore))
                .contains(CmdRepeat),
            15000);
        QCOMPARE(
            FramesOfUnit(program.peer->Frames(), ScanUnitAddress).at(scanFramesBefore).command(),
            CmdStopScan);
        program.Cut();
        QTRY_COMPARE_WITH_TIMEOUT(main.StatusBar2Text(5), QStringLiteral("Остановка провалена!"),
                                  15000);
        QVERIFY2(pulse.Ticks() - ticksAtClick >= 20,
                 qPrintable(QString::number(pulse.Ticks() - ticksAtClick)));
        QVERIFY(main.ScanRunning);
        QVERIFY(main.Instrument().Scan.PollingActive());
        QVERIFY(main.ActionStop->isEnabled());

        program.board.scanSilent = false;
        QVERIFY(program.Restore());
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= 3, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(main.Instrument().Link.Health().Condition(),
                                  TLinkHealth::TCondition::Normal, 15000);
        QCOMPARE(program.boxes.recorder.boxes.size(), 1);
        QCOMPARE(program.boxes.recorder.boxes[0].caption,
                 QStringLiteral("Ошибка остановки развертки"));
        QCOMPARE(program.boxes.recorder.boxes[0].text,
                 QStringLiteral("    Остановка развертки невозможна так как \nконечный прибор не "
                                "отвечает!"));
        main.close();
    }

    // The program is closed while a start waits for a silent board: the shutdown ends, no box
    // comes, and the board saw the start's first frame only.
    void shutdownWithCommandPending() {
        ProgramOnLine program;
        QVERIFY(program.Start());
        TMainMidiForm& main = *program.main;
        main.DataLoaded = true;
        program.board.scanSilent = true;
        main.ActionStart->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(program.peer->FrameCount() >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!FramesOfUnit(program.peer->Frames(), ScanUnitAddress).isEmpty(),
                                 10000);
        main.close();
        QVERIFY(main.ShutdownDone());
        program.main.reset();
        QVERIFY(program.boxes.recorder.boxes.isEmpty());
        QCOMPARE(Commands(FramesOfUnit(program.peer->Frames(), ScanUnitAddress)),
                 QList<quint8>{CmdStartScan});
    }
};

QTEST_MAIN(TestQueuedCommands)
#include "tst_queued_commands.moc"
