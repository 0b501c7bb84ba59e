// The power supply window: the grid and the slider after start-up, editing a set code and
// discarding an unwritten edit, the Enter flow that writes, the switches and their texts, the
// readings in the grid and the status bars, and the readings that follow written set codes on
// the simulated board.
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/files/WorkDir.h"
#include "core/power/PowerCommands.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"
#include "core/text/LittleEndian.h"
#include "ui/power/PowerWindow.h"
#include "ui/windowbase/MainStatusPanels.h"

#include "FakeStatusPanels.h"
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Answers reads with a reading (the filament in a reply of type 140), everything else with a
// status word.
void AnswerLikeBoard(const CommandFrame& frame, PseudoTerminal& terminal) {
    // Command 204 is answered apart from the other reads: its value is always 100, in a reply of
    // type ReplyFilamentReading rather than an echo of the command, so the filament's reading can
    // be told from the 1600 that every other read returns.
    QByteArray word;
    if (frame.command() == 204) {
        AppendLE<quint16>(word, 100);
        terminal.Write(MakeFrame(frame.unit(), ReplyFilamentReading, word));
        return;
    }
    // Any command listed in kPowerPollCommands counts as a polling read. Its reply type repeats
    // the command and carries 1600; every other command, whether a write or a switch, gets a
    // status word holding 0.
    const bool read = std::find(kPowerPollCommands.begin(), kPowerPollCommands.end(),
                                frame.command()) != kPowerPollCommands.end();
    AppendLE<quint16>(word, read ? 1600 : 0);
    terminal.Write(MakeFrame(frame.unit(), read ? frame.command() : ReplyStatusWord, word));
}

// The commands of the frames that are not read queries of the polling.
QList<quint8> WrittenCommands(const QList<CommandFrame>& frames) {
    // Keeps the order in which the frames were sent and keeps repeats, so a sequence check such as
    // {18, 18} sees each write.
    QList<quint8> commands;
    for (const CommandFrame& f : frames)
        if (std::find(kPowerPollCommands.begin(), kPowerPollCommands.end(), f.command()) ==
            kPowerPollCommands.end())
            commands << f.command();
    return commands;
}

qint16 FileCode(TPowerChannel channel) {
    // Returns -1 when the file is missing or too short to hold the channel's word. Otherwise it
    // reads the little-endian 16-bit word at byte offset 2 × channel, so the 22-byte file holds
    // eleven such words.
    QFile file(WorkFilePath(QStringLiteral("Power.cfg")));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 22)
        return -1;
    return ReadLE<qint16>(bytes.constData() + 2 * int(channel));
}

} // namespace

class TestPowerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    // The form takes the instrument and the panels by reference, so both must outlive form_.
    // cleanup resets them only after the form.
    std::unique_ptr<TInstrument> instrument_;
    std::unique_ptr<FakeStatusPanels> panels_;
    std::unique_ptr<PseudoTerminal> pty_;
    // The peer answers over *pty_, so it is created after pty_ and destroyed before it.
    std::unique_ptr<ScriptedPeer> peer_;
    std::unique_ptr<TPowerMidiChildForm> form_;

    // The window on a pseudo-terminal whose peer runs the script (none: a silent line).
    void Open(ScriptedPeer::Script script) {
        // The form starts polling as soon as it is built, as startUpWithDefaults shows. So the
        // line, its peer and the port name must all be in place before the form is created.
        pty_ = std::make_unique<PseudoTerminal>();
        QVERIFY(pty_->IsOpen());
        peer_ = std::make_unique<ScriptedPeer>(*pty_, std::move(script));
        instrument_->Link.SetPortName(pty_->SlavePath());
        form_ = std::make_unique<TPowerMidiChildForm>(*instrument_, *panels_);
    }
    // Assumes the cell has an item. Grid rows 1 to 11 and columns 0 to 3 all have one after
    // start-up.
    QString Cell(int row, int column) const { return form_->Grid()->item(row, column)->text(); }
    void SelectRow(int row) { form_->Grid()->setCurrentCell(row, 0); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        instrument_ = std::make_unique<TInstrument>();
        panels_ = std::make_unique<FakeStatusPanels>();
    }
    void cleanup() {
        // The form is destroyed first because it holds references to the instrument, the panels
        // and the line. The peer goes before the pseudo-terminal it reads from, and the work
        // folder goes last because Power.cfg lives in it.
        form_.reset();
        peer_.reset();
        pty_.reset();
        panels_.reset();
        instrument_.reset();
        dir_.reset();
    }

    void startUpWithDefaults();
    void sliderEditsTheSelectedRow();
    void writeOnlyRow();
    void unwrittenEditIsDiscarded();
    void enterInGridThenSliderWrites();
    void switchAllOnSendsTwelveCommands();
    void switchesWithoutBoard_data();
    void switchesWithoutBoard();
    void readingsInGridAndStatusBars();
    void readingsFollowTheSimulatedBoard();
};

void TestPowerWindow::startUpWithDefaults() {
    // A null script gives a silent line, so no reading ever arrives and every reading cell stays
    // at its initial "0".
    Open(nullptr);
    QCOMPARE(form_->size(), QSize(312, 315));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->windowTitle(), u"Блок питания"_qs);
    QCOMPARE(form_->Botton()->text(), u"Изменить "_qs);
    QCOMPARE(form_->ParametrName()->title(), u"Изменение выбранного параметра"_qs);
    // The display refresh runs once a second, apart from the polling's own pacing.
    QCOMPARE(form_->UpdateTimer()->interval(), 1000);
    QVERIFY(form_->UpdateTimer()->isActive());
    QVERIFY(form_->Polling().Active());
    // A missing Power.cfg is created with the defaults.
    QCOMPARE(QFile(WorkFilePath(QStringLiteral("Power.cfg"))).size(), 22);

    QTableWidget* grid = form_->Grid();
    QCOMPARE(grid->rowCount(), 12);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE((QStringList{Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3)}),
             (QStringList{u" "_qs, u"СИ"_qs, u"Задано"_qs, u"Считано"_qs}));
    const QStringList names = {u"Ионизатор"_qs,      u"Анод"_qs,         u"Линза"_qs,
                               u"Конв. электрод"_qs, u"ВЭУ"_qs,          u"Диафрагма"_qs,
                               u"Лямбда"_qs,         u"Эмиссия"_qs,      u"Накал"_qs,
                               u"Шаг накала"_qs,     u"Период изм-ия"_qs};
    const QStringList set = {u"-10"_qs,   u"1"_qs,  u"-5,001"_qs, u"-5000"_qs,
                             u"-1000"_qs, u"1"_qs,  u"0"_qs,      u"0,125"_qs,
                             u"0"_qs,     u"32"_qs, u"0,999"_qs};
    // Only rows 1 to 9 have a reading cell showing "0". The filament step and the period (rows 10
    // and 11) are written but never read back, so their reading cells stay empty.
    for (int row = 1; row <= 11; ++row) {
        QCOMPARE(Cell(row, 0), names[row - 1]);
        QCOMPARE(Cell(row, 2), set[row - 1]);
        QCOMPARE(Cell(row, 3), row <= 9 ? u"0"_qs : QString());
    }
    QCOMPARE(Cell(1, 1), u"(B)"_qs);
    QCOMPARE(Cell(8, 1), u"(мкА)"_qs);

    // The ioniser row is selected at start-up, so the slider shows the ioniser's code range. Its
    // ends, 160 and 2400, are labelled -10 V and -150 V, which matches the 160 → -10 and 1600 →
    // -100 readings elsewhere (code / -16).
    QCOMPARE(form_->SelectedRow(), 1);
    QCOMPARE(grid->currentRow(), 1);
    QVERIFY(form_->SliderReady());
    QCOMPARE(form_->Scroll()->minimum(), 160);
    QCOMPARE(form_->Scroll()->maximum(), 2400);
    QCOMPARE(form_->Scroll()->value(), 160);
    QCOMPARE(form_->Mimimum()->text(), u"-10В"_qs);
    QCOMPARE(form_->Maximum()->text(), u"-150В"_qs);

    // The header row cannot be chosen.
    QVERIFY(!(grid->item(0, 2)->flags() & Qt::ItemIsSelectable));
}

void TestPowerWindow::sliderEditsTheSelectedRow() {
    Open(nullptr);
    // Selecting a row sets the slider's range to that channel's range: 200 to 4000 for the lens.
    SelectRow(3); // the lens
    QCOMPARE(form_->SelectedChannel(), pcLinza);
    QCOMPARE(form_->Scroll()->minimum(), 200);
    QCOMPARE(form_->Scroll()->maximum(), 4000);
    // Moving the slider rewrites the set cell and the stored set code at once: 400 shows "-10,001"
    // and 200 shows "-5,001".
    form_->Scroll()->setValue(400);
    QCOMPARE(Cell(3, 2), u"-10,001"_qs);
    form_->Scroll()->setValue(200);
    QCOMPARE(Cell(3, 2), u"-5,001"_qs);
    QCOMPARE(form_->Power().SetCode(pcLinza), qint16(200));

    // The emission's setter refuses code 0 although the slider offers it.
    SelectRow(8);
    QCOMPARE(form_->Scroll()->minimum(), 0);
    // Code 40 shows as "5" in the emission row. After the refused 0, both the code and the cell
    // stay at 40 and "5".
    form_->Scroll()->setValue(40);
    QCOMPARE(Cell(8, 2), u"5"_qs);
    form_->Scroll()->setValue(0);
    QCOMPARE(form_->Power().SetCode(pcAmissi), qint16(40));
    QCOMPARE(Cell(8, 2), u"5"_qs);
    // Nothing was sent by moving the slider.
    QCOMPARE(WrittenCommands(peer_->Frames()), QList<quint8>{});
}

void TestPowerWindow::writeOnlyRow() {
    Open(nullptr);
    // Row 10 (the filament step) has the range 1 to 8, with labels 32 mA and 256 mA, i.e. 32 ×
    // code at both ends.
    SelectRow(10);
    QCOMPARE(form_->Scroll()->minimum(), 1);
    QCOMPARE(form_->Scroll()->maximum(), 8);
    QCOMPARE(form_->Scroll()->value(), 1);
    QCOMPARE(form_->Mimimum()->text(), u"32мА"_qs);
    QCOMPARE(form_->Maximum()->text(), u"256мА"_qs);
    // The refresh is called directly so the grid updates without waiting for the one-second timer.
    form_->UpdateTimerTimer();
    QCOMPARE(Cell(10, 3), QString());
    QCOMPARE(Cell(11, 3), QString());
    QCOMPARE(Cell(9, 3), u"0"_qs);
}

void TestPowerWindow::unwrittenEditIsDiscarded() {
    Open(nullptr);
    SelectRow(2); // the anode
    // On the anode, 500 shows "6,25" and the default 80 shows "1", both code / 80.
    form_->Scroll()->setValue(500);
    QCOMPARE(Cell(2, 2), u"6,25"_qs);
    // Leaving the row without writing brings back the stored code: the cell returns to "1", the
    // slider to 80, and Power.cfg keeps 80 rather than 500.
    SelectRow(4);
    QCOMPARE(Cell(2, 2), u"1"_qs);
    SelectRow(2);
    QCOMPARE(form_->Scroll()->value(), 80);
    QCOMPARE(form_->Power().SetCode(pcAnod), qint16(80));
    QCOMPARE(FileCode(pcAnod), qint16(80));
}

void TestPowerWindow::enterInGridThenSliderWrites() {
    Open(AnswerLikeBoard);
    form_->show();
    // Key clicks and focus checks need the window to be active; otherwise hasFocus would never
    // become true.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->Grid()->setFocus();
    // Row 1 (the ioniser) is selected by default, so 320 becomes the ioniser's set code.
    form_->Scroll()->setValue(320);

    // Return in the grid only moves focus to the slider. The second Return, on the slider, writes
    // the code and hands focus back to the grid.
    QTest::keyClick(form_->Grid(), Qt::Key_Return);
    QTRY_VERIFY(form_->Scroll()->hasFocus());
    QTest::keyClick(form_->Scroll(), Qt::Key_Return);
    QTRY_VERIFY(form_->Grid()->hasFocus());
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Запись ионизатора!"_qs, 5000);
    // A successful write also stores the code in Power.cfg.
    QCOMPARE(FileCode(pcIoniz), qint16(320));

    // A click on the button sends the same frame.
    panels_->status[kPowerResultPanel].clear();
    form_->Botton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Запись ионизатора!"_qs, 5000);

    QList<CommandFrame> writes;
    // Command 18 is the only written command that appears here. WrittenCommands below confirms
    // that nothing else was sent.
    for (const CommandFrame& f : peer_->Frames())
        if (f.command() == 18)
            writes << f;
    QCOMPARE(writes.size(), 2);
    for (const CommandFrame& f : writes) {
        QCOMPARE(f.unit(), PowerUnitAddress);
        // 320 is 0x0140, which goes out little-endian as the bytes 40 01.
        QCOMPARE(f.payload(), QByteArray::fromHex("4001"));
    }
    QCOMPARE(WrittenCommands(peer_->Frames()), (QList<quint8>{18, 18}));
}

void TestPowerWindow::switchAllOnSendsTwelveCommands() {
    Open(AnswerLikeBoard);
    SelectRow(11);
    // 3000 is written to the period row first, so switching on has a known period code to send
    // later.
    form_->Scroll()->setValue(3000);
    form_->Botton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Запись пер.накала!"_qs, 5000);
    // Frames sent before the switch-on are counted so that only the switch-on's own commands are
    // compared below.
    const int before = int(WrittenCommands(peer_->Frames()).size());

    form_->ActionOn()->trigger();
    // The "restoring" text and the disabled action appear synchronously on trigger. The action is
    // enabled again only when the twelve-command run reports success.
    QCOMPARE(panels_->status[kPowerResultPanel], u"Восстановление значений!"_qs);
    QVERIFY(!form_->ActionOn()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Блок включен!"_qs, 5000);
    QVERIFY(form_->ActionOn()->isEnabled());
    const QList<quint8> commands = WrittenCommands(peer_->Frames()).mid(before);
    QCOMPARE(commands, (QList<quint8>{18, 20, 22, 28, 26, 24, 32, 16, 38, 36, 37, 34}));
    // The period goes out with the code that was written before.
    const QList<CommandFrame> frames = peer_->Frames();
    // The search runs from the end, so it finds the switch-on's command 37. The period's own write
    // above may have used the same command.
    const auto period = std::find_if(frames.rbegin(), frames.rend(),
                                     [](const CommandFrame& f) { return f.command() == 37; });
    // 3000 is 0x0BB8, sent little-endian as b8 0b.
    QCOMPARE(period->payload(), QByteArray::fromHex("b80b"));
}

void TestPowerWindow::switchesWithoutBoard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failure");
    QTest::newRow("all on") << u"ActionOn"_qs << u"Сбой включения!"_qs;
    QTest::newRow("all off") << u"ActionOff"_qs << u"Сбой выключения!"_qs;
    QTest::newRow("filament on") << u"ActionNakalOn"_qs << u"Сбой вкл. накала!"_qs;
    QTest::newRow("filament off") << u"ActionNakalOff"_qs << u"Сбой выкл. накала!"_qs;
    QTest::newRow("write") << u"ActionWriteKonvers"_qs << u"Сбой записи конв. эл.!"_qs;
}

void TestPowerWindow::switchesWithoutBoard() {
    QFETCH(QString, action);
    QFETCH(QString, failure);
    // A silent simulator opens a real port but never answers, so each switch times out and reports
    // its failure text.
    SimulatorRunner simulator({QStringLiteral("--silent")});
    QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
    instrument_->Link.SetPortName(simulator.PortName());
    form_ = std::make_unique<TPowerMidiChildForm>(*instrument_, *panels_);

    QAction* a = form_->findChild<QAction*>(action);
    QVERIFY(a);
    a->trigger();
    // The action stays disabled while its exchange is pending, and comes back after the failure is
    // shown within the 10-second wait.
    QVERIFY(!a->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], failure, 10000);
    QVERIFY(a->isEnabled());
    // The form is destroyed while the simulator still runs, since the simulator would otherwise go
    // first at the end of the function.
    form_.reset();
}

void TestPowerWindow::readingsInGridAndStatusBars() {
    Open(AnswerLikeBoard);
    // A full cycle of queries: every reading is 1600, the filament's 100 in a reply of type 140.
    QTRY_VERIFY_WITH_TIMEOUT(form_->Power().ReadCode(pcInakala) == 100, 20000);
    form_->UpdateTimerTimer();
    // The filament's 100 shows as 400 mA (×4). The ioniser's 1600 shows as -100 and the anode's as
    // 20 (1600 / 80). The emission status shows 200 µA.
    QCOMPARE(Cell(9, 3), u"400"_qs);
    QCOMPARE(Cell(1, 3), u"-100"_qs);
    QCOMPARE(Cell(2, 3), u"20"_qs);
    QCOMPARE(Cell(10, 3), QString());
    QCOMPARE(panels_->bar2[3], u"Iнак=400(мА)"_qs);
    QCOMPARE(panels_->status[0], u"Iэм=200(мкА)"_qs);
    QCOMPARE(panels_->status[1], u"Uион=-100(B)"_qs);
    QCOMPARE(panels_->status[2], u"Uан=20(В)"_qs);
    QCOMPARE(panels_->status[3], u"Uлин=-40,001(В)"_qs);
    QCOMPARE(panels_->status[4], u"Uдиаф=40(В)"_qs);
    QCOMPARE(panels_->bar2[0], u"Uвэу= -1600(В)"_qs);
    QCOMPARE(panels_->bar2[2], u"Uлям=80(В)"_qs);
    // 1600 lies below the conversion electrode's readable range: the reading stays 0.
    QCOMPARE(panels_->bar2[1], u"Uкон=0(В)"_qs);

    // Shutdown stops the polling for good.
    form_->Shutdown();
    // After Shutdown the polling is neither active nor running, so no later query can overwrite
    // the stored reading.
    QVERIFY(!form_->Polling().Active());
    QVERIFY(!form_->Polling().Running());

    // The display timer goes on by itself; code 160 reads -10 on the ioniser.
    QVERIFY(form_->Power().StoreReadCode(pcIoniz, 160));
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[1], u"Uион=-10(B)"_qs, 5000);
    QCOMPARE(Cell(1, 3), u"-10"_qs);
}

void TestPowerWindow::readingsFollowTheSimulatedBoard() {
    // A fixed seed makes the simulated board's readings repeat from run to run.
    SimulatorRunner simulator({QStringLiteral("--seed"), QStringLiteral("3")});
    QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
    instrument_->Link.SetPortName(simulator.PortName());
    form_ = std::make_unique<TPowerMidiChildForm>(*instrument_, *panels_);

    // Ioniser at code 1600 (-100 V), anode at 2000 (25 V), then everything on.
    form_->Scroll()->setValue(1600);
    form_->Botton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Запись ионизатора!"_qs, 5000);
    SelectRow(2);
    form_->Scroll()->setValue(2000);
    form_->Botton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Запись анода!"_qs, 5000);
    form_->ActionOn()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(panels_->status[kPowerResultPanel], u"Блок включен!"_qs, 5000);

    // The readings come back near the set codes within a cycle or two and show on screen.
    const auto near = [this](TPowerChannel channel, int code) {
        // A reading counts as following the set code within 20 codes: 20 / 80 = 0.25 V on the
        // anode and 20 / 16 = 1.25 V on the ioniser.
        return qAbs(form_->Power().ReadCode(channel) - code) <= 20;
    };
    QTRY_VERIFY_WITH_TIMEOUT(near(pcIoniz, 1600) && near(pcAnod, 2000), 30000);
    // A reading just under 1600 shows as -99,… (e.g. 1590 / -16 = -99,375), so "-9" and "-10" are
    // both accepted.
    QTRY_VERIFY_WITH_TIMEOUT(Cell(1, 3).startsWith(u"-9"_qs) || Cell(1, 3).startsWith(u"-10"_qs),
                             5000);
    QVERIFY(panels_->status[1].startsWith(u"Uион=-"_qs));
    QVERIFY(panels_->status[1].endsWith(u"(B)"_qs));
    bool ok = false;
    // The cell is parsed with the default Russian locale, which reads the decimal comma.
    const double anode = QLocale().toDouble(Cell(2, 3), &ok);
    QVERIFY(ok);
    QVERIFY2(qAbs(anode - 25.0) < 0.5, qPrintable(Cell(2, 3)));
    form_.reset();
}

QTEST_MAIN(TestPowerWindow)
#include "tst_power_window.moc"
