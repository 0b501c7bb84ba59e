// The main window: its placement and status areas, the scan commands, the menus and shortcuts,
// the arrangement of its child windows, the hint line, escaping exceptions and the Russian Qt
// dialogs.
#include "BoxFields.h"
#include "ProgramOnBoard.h"
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/nullline/NullLineWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/Translations.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <stdexcept>

namespace {

// A child window that counts the close events it gets.
class CountingChild : public QWidget {
public:
    // Counts each close event the form receives; closingChildMinimisesIt expects exactly one after
    // a single close of the sub-window.
    int closes = 0;

protected:
    // Accepts every close, so when the sub-window still refuses to close, that refusal comes from
    // the main window's handling of its children and not from this form.
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// An object whose events throw, as a faulty handler would.
class ThrowingObject : public QObject {
public:
    // Chooses what the User event throws: true gives a std::runtime_error whose message should
    // reach the box text, false gives a bare int that carries no text.
    bool standard = true;
    bool event(QEvent* event) override {
        // Every other event type goes to QObject::event, so only the event the test sends on
        // purpose throws.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (standard)
            throw std::runtime_error("Нет места на диске");
        throw 42;
    }
};

} // namespace

// Runs under TDironApplication (see main) and gives each test function a fresh work folder through
// init.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, so form files written by one test are never
    // read by the next.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
    }

    // Activating a child window turns the settings window to that window's page.
    void activationSelectsTheSettingsPage() {
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Records each page index the main window asks the settings window to show; argument 0 of
        // an emission is that index.
        QSignalSpy pages(&window, &TMainMidiForm::SettingsPageSelected);
        // The calibration window, shown last, is the active one after start-up.
        const QList<QPair<QWidget*, int>> expected = {
            {window.Child<TChartMidiChildForm>(), 5},
            {window.Child<TPowerMidiChildForm>(), 0},
            {window.Child<TCalibrMidiChildForm>(), 1},
            {window.Child<TChartMidiChildForm>(), 5},
        };
        // The list starts with the chart window because the calibration window is already active,
        // and activating it would emit nothing new; its last entry returns to the chart to show
        // that a page can be selected again.
        for (const auto& [form, page] : expected) {
            // The form's parent widget is the QMdiSubWindow frame that AttachChildWindow wrapped
            // it in; activation works on that frame.
            window.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
            // The selection may be emitted through the event loop, so the spy is polled rather
            // than read at once.
            QTRY_VERIFY(!pages.isEmpty());
            // takeLast reads the newest emission in case activation produced several; clear then
            // drops the rest before the next step.
            QCOMPARE(pages.takeLast().at(0).toInt(), page);
            pages.clear();
        }
    }

    void designPlacementAndStatusAreas() {
        TMainMidiForm window;
        QCOMPARE(window.windowTitle(), QStringLiteral("MainMidiForm"));
        QCOMPARE(window.size(), QSize(800, 600));
        QCOMPARE(window.minimumSize(), QSize(800, 600));
        // A fresh work folder has no MainForm.cfg, so N45 starts unchecked.
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("N45"))->isChecked());
        QCOMPARE(window.StatusBar2->PanelCount(), 6);
        QCOMPARE(window.Status->PanelCount(), 7);
        QVERIFY(window.JvXPProgressBar->toolTip().contains(QStringLiteral("<br>")));
        // The panels the other windows write through MainStatusPanels; others are ignored.
        MainStatusPanels& panels = window;
        panels.SetStatusBar2Text(5, QStringLiteral("Загрузка данных  ..."));
        panels.SetStatusText(6, QStringLiteral("Накал включен"));
        // Status has 7 panels, numbered 0 to 6, so index 7 is out of range; writing it is ignored
        // and reading it gives an empty string.
        panels.SetStatusText(7, QStringLiteral("lost"));
        QCOMPARE(window.StatusBar2->PanelText(5), QStringLiteral("Загрузка данных  ..."));
        QCOMPARE(panels.StatusText(6), QStringLiteral("Накал включен"));
        QCOMPARE(panels.StatusText(7), QString());
        QCOMPARE(panels.ProgressBar(), window.JvXPProgressBar);
        // Stacked from the lower edge up: StatusHint, StatusBar2, Status.
        window.show();
        // Maps each widget's origin into window coordinates; a larger y means the widget sits
        // lower.
        const auto top = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).y(); };
        QVERIFY(top(window.StatusHint) > top(window.StatusBar2));
        QVERIFY(top(window.StatusBar2) > top(window.Status));
        QVERIFY(top(window.Status) > top(window.MdiArea));
    }

    // Start before any loading and Stop before any start refuse with their boxes and leave the
    // board alone (the port is opened on the first exchange).
    void scanCommandsRefuse_data() {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("start before loading")
            << true << QStringLiteral("Ошибка запуска развертки")
            << QStringLiteral("    Запуск развертки невозможен так как \nинициализация данных "
                              "не была произведена!");
        QTest::newRow("stop before starting")
            << false << QStringLiteral("Ошибка остановки развертки")
            << QStringLiteral("    Остановка развертки невозможна так как \nзапуск развертки "
                              "не был произведен!");
    }

    // Each row runs one command that should be refused before it touches the port.
    void scanCommandsRefuse() {
        QFETCH(bool, start);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        PseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        // The peer answers every frame with a zero status word, so any frame the main window sends
        // would be counted and answered.
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
        });
        ScopedMessageRecorder messages;
        TMainMidiForm window;
        window.Instrument().Link.SetPortName(pty.SlavePath());
        // Stop is reached through ActionStopExecute because the Stop action is disabled before a
        // start, and QAction::trigger does nothing on a disabled action.
        if (start)
            window.ActionStart->trigger();
        else
            window.ActionStopExecute();
        // One spectrum request after the refusal: the board sees that request and nothing
        // before it.
        QVERIFY(window.Instrument().Scan.RequestSpectrum());
        QCOMPARE(peer.FrameCount(), 1);
        QCOMPARE(peer.Frames().at(0).command(), CmdReadSpectrum);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Error, caption, text}));
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
        // A refusal writes nothing to panel 5; the success and failure texts appear there only
        // after a real attempt.
        QCOMPARE(window.StatusBar2->PanelText(5), QString());
    }

    // Start and Stop on the simulated board; then a close while the scan runs stops the polling
    // and the chart's marker timer.
    void scanStartsAndStopsOnBoard() {
        ProgramOnBoard program;
        QVERIFY2(program.Start(), qPrintable(program.Failure()));
        TMainMidiForm& window = program.main;
        ScopedMessageRecorder& messages = program.boxes;
        TChartMidiChildForm* chart = window.Child<TChartMidiChildForm>();
        // Marks the data as loaded so the start is not refused the way it is in
        // scanCommandsRefuse.
        window.DataLoaded = true;

        window.ActionStart->trigger();
        // Start and stop go through board exchanges before they report, so panel 5 is polled for
        // up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusBar2->PanelText(5),
                                  QStringLiteral("Запуск развертки произведен!"), 15000);
        QVERIFY(window.ScanRunning);
        QVERIFY(!window.ActionStart->isEnabled());
        QVERIFY(window.ActionStop->isEnabled());
        QVERIFY(window.Instrument().Scan.PollingActive());
        QVERIFY(chart->SpectrUpdateTimer()->isActive());

        window.ActionStop->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusBar2->PanelText(5),
                                  QStringLiteral("Развертка остановлена!"), 15000);
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
        QVERIFY(!window.Instrument().Scan.PollingActive());
        QVERIFY(!chart->SpectrUpdateTimer()->isActive());
        QVERIFY(messages.recorder.boxes.isEmpty());

        // A second start followed by a close checks that shutdown also stops polling that is still
        // running.
        window.ActionStart->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.Instrument().Scan.PollingActive(), 15000);
        window.close();
        QVERIFY(window.ShutdownDone());
        QVERIFY(!window.Instrument().Scan.PollingActive());
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    // Without a board the start fails with its box and can be tried again.
    void scanStartWithoutBoard() {
        ScopedMessageRecorder messages;
        TMainMidiForm window;
        // A path inside the temporary folder that does not exist, so opening the port fails and
        // the board seems silent.
        window.Instrument().Link.SetPortName(dir_->filePath(QStringLiteral("no-such-port")));
        window.DataLoaded = true;
        window.ActionStart->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusBar2->PanelText(5),
                                  QStringLiteral("Запуск провален!"), 15000);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes[0].caption, QStringLiteral("Ошибка запуска развертки"));
        QCOMPARE(messages.recorder.boxes[0].text,
                 QStringLiteral("    Запуск развертки невозможен так как \nконечный прибор не "
                                "отвечает!"));
        // After the failure the state matches a never-started scan, so Start can be tried again.
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
        QVERIFY(!window.Instrument().Scan.PollingActive());
    }

    void menusAndShortcuts() {
        TMainMidiForm window;
        QStringList titles;
        // The menu bar's actions are its top-level menus in display order, so index order is menu
        // order.
        for (QAction* menu : window.menuBar()->actions())
            titles.append(menu->text());
        QVERIFY(titles.indexOf(QStringLiteral("Калибровка")) <
                titles.indexOf(QStringLiteral("Развертка")));
        QVERIFY(titles.indexOf(QStringLiteral("Развертка")) <
                titles.indexOf(QStringLiteral("Окно")));
        // The exit menu title ends in a space, and the comparison is exact.
        QCOMPARE(titles.last(), QStringLiteral("Выход "));
        // Pairs each object name with its expected caption; the texts are UTF-8 byte literals and
        // are decoded with fromUtf8 before comparing.
        const struct {
            const char* name;
            const char* text;
        } items[] = {{"N45", "Настройка"},
                     {"N44", "Каскад "},
                     {"N42", "Упорядочить по горизонтали"},
                     {"N43", "Упорядочить по вертикали"},
                     {"N40", "Выйти из приложения"}};
        for (const auto& item : items) {
            auto* action = window.findChild<QAction*>(QString::fromLatin1(item.name));
            // Prints the object name if the action is missing, instead of crashing on a null
            // pointer.
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QString::fromUtf8(item.text));
        }
        QCOMPARE(window.ActionStart->text(), QStringLiteral("Старт"));
        QCOMPARE(window.ActionStart->shortcut(), QKeySequence(QStringLiteral("Ctrl+F2")));
        QCOMPARE(window.ActionStop->text(), QStringLiteral("Стоп"));
        QCOMPARE(window.ActionStop->shortcut(), QKeySequence(QStringLiteral("Ctrl+F3")));
        // The hint line shows a hint as it is, markup included.
        QCOMPARE(window.ActionStart->statusTip(),
                 QStringLiteral("  Запустить развертку по загруженным в ДИРОН (калибровочным "
                                "диапазонам) данным."));
    }

    void tilingArrangesVisibleChildren() {
        TMainMidiForm window;
        window.show();
        QList<QMdiSubWindow*> subs;
        // Two plain forms, each with its own form file; the fresh folder holds no stored placement
        // for them.
        for (const char* name : {"AForm", "BForm"}) {
            auto* form = new QWidget;
            subs.append(window.AttachChildWindow(
                form, FormStorage(QString::fromLatin1(name) + ".cfg", QString::fromLatin1(name))));
            FormStorage::ShowRestored(form);
        }
        // The viewport is the area that tiling fills, so its rectangle is the reference size.
        const QRect area = window.MdiArea->viewport()->rect();
        window.findChild<QAction*>(QStringLiteral("N42"))->trigger();
        QCOMPARE(subs[0]->geometry().width(), area.width());
        // QRect::bottom() is top plus height minus one, so the next frame starting at bottom()+1
        // means no gap and no overlap; for example, a top of 0 and a height of 200 give bottom 199
        // and a next top of 200.
        QCOMPARE(subs[1]->geometry().top(), subs[0]->geometry().bottom() + 1);
        window.findChild<QAction*>(QStringLiteral("N43"))->trigger();
        QCOMPARE(subs[0]->geometry().height(), area.height());
        QCOMPARE(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);
    }

    // A fixed form keeps its size whatever a stored placement or a tile asks for; a form fixed in
    // width only still follows in height.
    void fixedChildrenKeepTheirExtent() {
        // Writes a 200 by 200 placement at 0,0 before the window exists, so attaching each form
        // restores it; each QSettings flushes when it goes out of scope at the end of its
        // iteration.
        for (const char* name : {"FixedForm", "WidthForm"}) {
            QSettings stored(WorkFilePath(QString::fromLatin1(name) + ".cfg"),
                             QSettings::IniFormat);
            stored.beginGroup(QString::fromLatin1(name));
            stored.setValue("Left", 0);
            stored.setValue("Top", 0);
            stored.setValue("Width", 200);
            stored.setValue("Height", 200);
        }
        TMainMidiForm window;
        window.show();
        auto* fixed = new QWidget;
        // 312 by 315 is larger than the stored 200 by 200, so restoring that placement would clip
        // the form if the fixed size did not win.
        fixed->setFixedSize(312, 315);
        auto* widthOnly = new QWidget;
        // The width is fixed at 703 while the height only has a minimum of 155, so tiling may
        // still change the height.
        widthOnly->setFixedWidth(703);
        widthOnly->setMinimumHeight(155);
        for (auto [form, name] : {std::pair{fixed, "FixedForm"}, {widthOnly, "WidthForm"}}) {
            window.AttachChildWindow(
                form, FormStorage(QString::fromLatin1(name) + ".cfg", QString::fromLatin1(name)));
            FormStorage::ShowRestored(form);
        }
        // The whole form shows inside its frame: the frame is not smaller than the form.
        const auto wholeFormShows = [](QWidget* form) {
            const QWidget* frame = form->parentWidget();
            return frame->rect().contains(QRect(form->mapTo(frame, QPoint()), form->size()));
        };
        QVERIFY(wholeFormShows(fixed));
        QVERIFY(wholeFormShows(widthOnly));
        window.findChild<QAction*>(QStringLiteral("N43"))->trigger();
        QVERIFY(wholeFormShows(fixed));
        QVERIFY(wholeFormShows(widthOnly));
        QCOMPARE(fixed->size(), QSize(312, 315));
        QCOMPARE(widthOnly->width(), 703);
        // After the vertical tile the width-fixed form's frame takes the viewport's full height,
        // while its width stays at 703.
        QCOMPARE(widthOnly->parentWidget()->height(), window.MdiArea->viewport()->height());
    }

    // A child window lives for the whole run: closing it tells the window, then minimises it.
    void closingChildMinimisesIt() {
        TMainMidiForm window;
        window.show();
        auto* child = new CountingChild;
        QMdiSubWindow* sub = window.AttachChildWindow(
            child, FormStorage(QStringLiteral("ChildForm.cfg"), QStringLiteral("ChildForm")));
        FormStorage::ShowRestored(child);
        // close() returns false: the child saw its close event and accepted it, but the sub-window
        // stays open and is only minimised.
        QVERIFY(!sub->close());
        QCOMPARE(child->closes, 1);
        QVERIFY(sub->isMinimized());
        // The form stays registered and its frame stays in the MDI area, so it can be shown again
        // later in the same run.
        QVERIFY(window.ChildWindows().contains(child));
        QVERIFY(window.MdiArea->subWindowList().contains(sub));
    }

    // The hint line shows the hint of the control under the mouse (or of the nearest one around
    // it) as it is, markup included; a control without one clears it.
    void hintLineFollowsMouse() {
        TMainMidiForm window;
        window.show();
        auto* child = new QWidget;
        child->setToolTip(QStringLiteral("Диапазон <br><b>масс</b>"));
        // The label has no tooltip of its own, so entering it has to show the hint of its parent
        // form.
        auto* inner = new QLabel(QStringLiteral("x"), child);
        window.AttachChildWindow(
            child, FormStorage(QStringLiteral("ChildForm.cfg"), QStringLiteral("ChildForm")));
        FormStorage::ShowRestored(child);
        // An Enter event sent directly stands in for the mouse moving onto a control, so no real
        // pointer is needed.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(inner, &enter);
        QCOMPARE(window.StatusHint->currentMessage(), QStringLiteral("Диапазон <br><b>масс</b>"));
        QCoreApplication::sendEvent(window.JvXPProgressBar, &enter);
        QCOMPARE(window.StatusHint->currentMessage(),
                 QStringLiteral("       Состояние, настройка <br>связи и текущий процесс."));
        // The MDI area has no tooltip, so entering it clears the hint line.
        QCoreApplication::sendEvent(window.MdiArea, &enter);
        QCOMPARE(window.StatusHint->currentMessage(), QString());
    }

    // An exception escaping an event handler ends in the error box, not in a dead program.
    void escapingExceptionIsShown() {
        ScopedMessageRecorder messages;
        ThrowingObject object;
        QEvent event(QEvent::User);
        // sendEvent goes through the application's notify, and TDironApplication turns the
        // escaping exception into a box; without that the exception would leave the test.
        QCoreApplication::sendEvent(&object, &event);
        object.standard = false;
        QCoreApplication::sendEvent(&object, &event);
        QCOMPARE(messages.recorder.boxes.size(), 2);
        QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Error, ApplicationTitle(),
                             QStringLiteral("Нет места на диске")}));
        // A non-standard exception carries no message, so its box text is empty.
        QCOMPARE(messages.recorder.boxes[1].text, QString());
    }

    void qtDialogsSpeakRussian() {
        QVERIFY(InstallRussianQtTranslations(*QCoreApplication::instance()));
        // The '&' accelerator marker is removed before comparing, so only the translated word is
        // checked, not where the marker sits.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes").remove(u'&'),
                 QStringLiteral("Да"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No").remove(u'&'),
                 QStringLiteral("Нет"));
    }

private:
    // Owns the current test's work folder; init replaces it before each test function.
    std::unique_ptr<ScopedWorkDir> dir_;
};

// A custom main is used instead of QTEST_MAIN so the tests run under the program's own
// TDironApplication, which the exception test relies on.
int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
