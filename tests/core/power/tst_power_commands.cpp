// The power supply's commands over a pseudo-terminal: the write frames with their set codes,
// the "all on" sequence, the switches and their texts, the reading texts of the status bars, and
// the paced read cycle of the power polling.
#include "PseudoTerminal.h"
#include "WiredLink.h"
#include "core/message/MessageService.h"
#include "core/power/PowerCommands.h"
#include "core/power/PowerPolling.h"
#include "core/text/LittleEndian.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

// Answers every command with a status word, as the board does for writes and switches.
void AnswerStatus(const CommandFrame& frame, PseudoTerminal& terminal) {
    terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
}

QByteArray Word(quint16 value) {
    QByteArray bytes;
    AppendLE<quint16>(bytes, value);
    return bytes;
}

QList<quint8> Commands(const QList<CommandFrame>& frames) {
    QList<quint8> commands;
    for (const CommandFrame& f : frames)
        commands << f.command();
    return commands;
}

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// A queued power command run to its end from the event loop: the texts it reported, in order,
// and its outcome.
struct RunCommand {
    QStringList texts;
    std::optional<TCommandResult> result;
    TPowerReport Report() {
        return [this](const QString& t) { texts << t; };
    }
    TPowerDone Done() {
        return [this](const TCommandResult& r) { result = r; };
    }
    bool Ended() {
        return QTest::qWaitFor([this] { return result.has_value(); }, 10000);
    }
};

} // namespace

class TestPowerCommands : public QObject {
    Q_OBJECT

    std::optional<WiredLink> wired;

private slots:
    void init() { wired.emplace(); }
    void cleanup() { wired.reset(); }

    // Each write carries the channel's set code, little-endian, to unit 6 under its own command.
    void writeFrames_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("success");
        QTest::newRow("emission") << int(pcAmissi) << 16 << 4500 << u"Запись эмиссии!"_qs;
        QTest::newRow("ioniser") << int(pcIoniz) << 18 << 2400 << u"Запись ионизатора!"_qs;
        QTest::newRow("anode") << int(pcAnod) << 20 << 81 << u"Запись анода!"_qs;
        QTest::newRow("lens") << int(pcLinza) << 22 << 2570 << u"Запись линзы!"_qs;
        QTest::newRow("diaphragm") << int(pcDiafr) << 24 << 40 << u"Запись диафрагмы!"_qs;
        QTest::newRow("multiplier") << int(pcVau) << 26 << 4000 << u"Запись ВЭУ!"_qs;
        QTest::newRow("conversion") << int(pcKonvers) << 28 << 10000 << u"Запись конв. эл.!"_qs;
        QTest::newRow("lambda") << int(pcLambda) << 32 << 0 << u"Запись лямбды!"_qs;
        QTest::newRow("step") << int(pcStepInakala) << 36 << 8 << u"Запись шаг накала!"_qs;
        QTest::newRow("period") << int(pcTauINakala) << 37 << 3000 << u"Запись пер.накала!"_qs;
        QTest::newRow("filament") << int(pcInakala) << 38 << 94 << u"Запись I накала!"_qs;
    }
    void writeFrames() {
        QFETCH(int, channel);
        QFETCH(int, command);
        QFETCH(int, code);
        QFETCH(QString, success);
        const auto ch = TPowerChannel(channel);
        QVERIFY(wired->power.StoreSetCode(ch, qint16(code)));

        PseudoTerminal pty;
        ScriptedPeer peer(pty, AnswerStatus);
        wired->link.SetPortName(pty.SlavePath());
        RunCommand run;
        QVERIFY(QueuePowerWrite(wired->link, wired->power, ch, run.Report(), run.Done()));
        QVERIFY(run.Ended());
        QCOMPARE(run.texts, QStringList{success});
        QVERIFY(run.result->Answered());

        const QList<CommandFrame> frames = peer.Frames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].unit(), PowerUnitAddress);
        QCOMPARE(int(frames[0].command()), command);
        QCOMPARE(frames[0].payload(), Word(quint16(code)));
    }

    // Without a reply every command reports its failure text; nothing is retried.
    void failureTexts() {
        PseudoTerminal pty;
        ScriptedPeer peer(pty, nullptr);
        wired->link.SetPortName(pty.SlavePath());
        // Queued one behind the other: each goes out when the one before has ended.
        RunCommand ioniser, step, off, nakalOn, nakalOff;
        QVERIFY(
            QueuePowerWrite(wired->link, wired->power, pcIoniz, ioniser.Report(), ioniser.Done()));
        QVERIFY(
            QueuePowerWrite(wired->link, wired->power, pcStepInakala, step.Report(), step.Done()));
        QVERIFY(QueuePowerSwitch(wired->link, TPowerSwitch::AllOff, off.Report(), off.Done()));
        QVERIFY(
            QueuePowerSwitch(wired->link, TPowerSwitch::NakalOn, nakalOn.Report(), nakalOn.Done()));
        QVERIFY(QueuePowerSwitch(wired->link, TPowerSwitch::NakalOff, nakalOff.Report(),
                                 nakalOff.Done()));
        QVERIFY(nakalOff.Ended());
        QCOMPARE(ioniser.texts, QStringList{u"Сбой записи ионизатора!"_qs});
        QCOMPARE(step.texts, QStringList{u"Сбой записи шаг накала!"_qs});
        QCOMPARE(off.texts, QStringList{u"Сбой выключения!"_qs});
        QCOMPARE(off.result->Outcome, TCommandOutcome::Failed);
        QCOMPARE(off.result->Cause, TLinkFailure::Timeout);
        QCOMPARE(nakalOn.texts, QStringList{u"Сбой вкл. накала!"_qs});
        QCOMPARE(nakalOff.texts, QStringList{u"Сбой выкл. накала!"_qs});
        QVERIFY(peer.WaitForFrames(5, 3000));
        QCOMPARE(Commands(peer.Frames()), (QList<quint8>{18, 36, 35, 39, 40}));
    }

    void switches_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("success");
        QTest::newRow("off") << int(TPowerSwitch::AllOff) << 35 << u"Блок выключен!"_qs;
        QTest::newRow("filament on") << int(TPowerSwitch::NakalOn) << 39 << u"Накал включен!"_qs;
        QTest::newRow("filament off") << int(TPowerSwitch::NakalOff) << 40 << u"Накал выключен!"_qs;
    }
    void switches() {
        QFETCH(int, which);
        QFETCH(int, command);
        QFETCH(QString, success);
        PseudoTerminal pty;
        ScriptedPeer peer(pty, AnswerStatus);
        wired->link.SetPortName(pty.SlavePath());
        RunCommand run;
        QVERIFY(QueuePowerSwitch(wired->link, TPowerSwitch(which), run.Report(), run.Done()));
        QVERIFY(run.Ended());
        QCOMPARE(run.texts, QStringList{success});
        QVERIFY(run.result->Answered());
        const QList<CommandFrame> frames = peer.Frames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(int(frames[0].command()), command);
        QVERIFY(frames[0].payload().isEmpty());
    }

    // "All on" restores the eleven set codes in grid order, then switches on; a failed write does
    // not stop it, and every text goes out as it comes.
    void allOnSequence() {
        PseudoTerminal pty;
        // The anode write gets no answer.
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            if (frame.command() != 20)
                AnswerStatus(frame, terminal);
        });
        wired->link.SetPortName(pty.SlavePath());
        RunCommand run;
        QVERIFY(QueueSwitchAllPowerOn(wired->link, wired->power, run.Report(), run.Done()));
        QVERIFY(run.Ended());
        QVERIFY(run.result->Answered());
        const QStringList& texts = run.texts;

        QCOMPARE(Commands(peer.Frames()),
                 (QList<quint8>{18, 20, 22, 28, 26, 24, 32, 16, 38, 36, 37, 34}));
        for (const CommandFrame& f : peer.Frames())
            QCOMPARE(f.payload().size(), f.command() == 34 ? 0 : 2);
        QCOMPARE(texts.size(), 13);
        QCOMPARE(texts.first(), u"Восстановление значений!"_qs);
        QCOMPARE(texts[1], u"Запись ионизатора!"_qs);
        QCOMPARE(texts[2], u"Сбой записи анода!"_qs);
        QCOMPARE(texts[3], u"Запись линзы!"_qs);
        QCOMPARE(texts.last(), u"Блок включен!"_qs);
    }

    void allOnWithoutBoard() {
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        RunCommand run;
        QVERIFY(QueueSwitchAllPowerOn(wired->link, wired->power, run.Report(), run.Done()));
        QVERIFY(run.Ended());
        QCOMPARE(run.result->Outcome, TCommandOutcome::Failed);
        const QStringList& texts = run.texts;
        QCOMPARE(texts.size(), 13);
        QCOMPARE(texts.last(), u"Сбой включения!"_qs);
        QCOMPARE(texts[9], u"Сбой записи I накала!"_qs);
    }

    // Prefix, value in the locale's form and unit, with no blank between value and unit.
    void readingTexts() {
        QVERIFY(wired->power.StoreReadCode(pcIoniz, 160));
        QVERIFY(wired->power.StoreReadCode(pcAnod, 81));
        QVERIFY(wired->power.StoreReadCode(pcVau, 2000));
        QVERIFY(wired->power.StoreReadCode(pcInakala, 100));
        QVERIFY(wired->power.StoreReadCode(pcAmissi, 3));
        QStringList texts;
        for (const TPowerReadingPanel& panel : PowerReadingPanels())
            texts << PowerReadingText(wired->power, panel, kRussian);
        QCOMPARE(texts, (QStringList{u"Iэм=0,375(мкА)"_qs, u"Uион=-10(B)"_qs, u"Uан=1,012(В)"_qs,
                                     u"Uлин=0(В)"_qs, u"Uдиаф=0(В)"_qs, u"Uвэу= -2000(В)"_qs,
                                     u"Uкон=0(В)"_qs, u"Uлям=0(В)"_qs, u"Iнак=400(мА)"_qs}));
        // Status panels 0 ... 4, StatusBar2 panels 0 ... 3.
        int status = 0;
        int bar2 = 0;
        for (const TPowerReadingPanel& panel : PowerReadingPanels())
            QCOMPARE(panel.Panel, panel.Bar == TStatusBar::Status ? status++ : bar2++);
        QCOMPARE(status, 5);
        QCOMPARE(bar2, 4);
    }

    // The nine queries in their fixed order, no payload, a reading of type 140 for the filament.
    void pollingCycle() {
        PseudoTerminal pty;
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            const quint8 type = frame.command() == 204 ? ReplyFilamentReading : frame.command();
            const quint16 word = frame.command() == 204 ? 100 : 1000 + frame.command();
            terminal.Write(MakeFrame(frame.unit(), type, Word(word)));
        });
        wired->link.SetPortName(pty.SlavePath());
        ScopedMessageRecorder messages;

        TPowerPolling polling(wired->link);
        QSignalSpy finished(&polling.Pacer(), &TExchangePacer::RequestFinished);
        QElapsedTimer clock;
        clock.start();
        polling.Start();
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 10, 20000);
        // Ten queries have at least ten pauses of 250 ms before them.
        QVERIFY(clock.elapsed() >= 10 * kPowerPollPauseMs);
        polling.Stop();

        const QList<quint8> commands = Commands(peer.Frames()).mid(0, 10);
        QCOMPARE(commands, (QList<quint8>{17, 19, 21, 23, 33, 25, 27, 29, 204, 17}));
        for (const CommandFrame& f : peer.Frames()) {
            QCOMPARE(f.unit(), PowerUnitAddress);
            QVERIFY(f.payload().isEmpty());
        }
        QCOMPARE(wired->power.ReadCode(pcIoniz), qint16(1019));
        QCOMPARE(wired->power.ReadCode(pcLambda), qint16(1033));
        QCOMPARE(double(wired->power.ReadValue(pcInakala)), 400.0);
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    // With nobody answering every query times out quietly and the readings stay at 0; a stop
    // asked for during a pause takes effect before the next query.
    void pollingWithoutBoardAndStop() {
        PseudoTerminal pty;
        ScriptedPeer peer(pty, nullptr);
        wired->link.SetPortName(pty.SlavePath());
        ScopedMessageRecorder messages;

        TPowerPolling polling(wired->link);
        QSignalSpy finished(&polling.Pacer(), &TExchangePacer::RequestFinished);
        polling.Start();
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 3, 20000);
        // Now inside the pause before the next query.
        polling.Stop();
        QVERIFY(!polling.Active());
        QVERIFY(!polling.Running());
        // Every query that went out has ended: none is in flight, none is left to come.
        QCOMPARE(peer.FrameCount(), int(finished.size()));
        for (int c = 0; c < kPowerChannelCount; ++c)
            QCOMPARE(wired->power.ReadCode(TPowerChannel(c)), qint16(0));
        QVERIFY(messages.recorder.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPowerCommands)
#include "tst_power_commands.moc"
