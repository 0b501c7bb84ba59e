#include "CalibrRanges.h"
#include "ProgramOnBoard.h"
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/DeviceLink.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/nullline/NullLineWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtMessageService.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/ShutdownSignals.h"
#include "ui/shell/SplashWindow.h"
#include "ui/shell/StatusPanelBar.h"
#include "ui/shell/Translations.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace {

const QStringList kStartupTexts = {
    QStringLiteral("Начало тстирования"),
    QStringLiteral("Модуль настройки..."),
    QStringLiteral("Модуль калибровки..."),
    QStringLiteral("Модуль каротажа..."),
    QStringLiteral("Модуль отображения каротажа..."),
    QStringLiteral("Модуль отображения калибровки..."),
    QStringLiteral("Модуль нулевой линии..."),
    QStringLiteral("Модуль блока питания..."),
    QStringLiteral("Тестирование закончено"),
    QStringLiteral("Запуск программы"),
};

const QStringList kShutdownTexts = {
    QStringLiteral("Остановка отображения спектров..."),
    QStringLiteral("Модуль отображения спектров..."),
    QStringLiteral("Остановка калибровки..."),
    QStringLiteral("Остановка каротажа..."),
    QStringLiteral("Остановка блока питания..."),
    QStringLiteral("Завершение отображения каротажа..."),
    QStringLiteral("Модуль отображения калибровки..."),
    QStringLiteral("Модуль нулевой линии..."),
    QStringLiteral("Завершение программы"),
};

QStringList Texts(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts.append(call.at(0).toString());
    return texts;
}

// A child window that counts the close events it gets.
class CountingChild : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// An object whose events throw, as a faulty handler would.
class ThrowingObject : public QObject {
public:
    bool standard = true;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (standard)
            throw std::runtime_error("Нет места на диске");
        throw 42;
    }
};

// Raises a signal once, as soon as a message box stands, and notes the texts of the boxes seen:
// the system shutting the program down while nobody is at the desk.
class SignalOnBox : public QObject {
public:
    explicit SignalOnBox(int signalNumber) : signal_(signalNumber) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || (!seen.isEmpty() && seen.last() == box->text()))
                return;
            seen.append(box->text());
            if (!raised_) {
                raised_ = true;
                std::raise(signal_);
            }
        });
        poll_.start(20);
    }

    QStringList seen;

private:
    QTimer poll_;
    int signal_;
    bool raised_ = false;
};

// The real boxes of the running program, for the lifetime of the guard.
struct ScopedBoxes {
    QtMessageService service;
    ScopedBoxes() { InstallMessageService(&service); }
    ~ScopedBoxes() { InstallMessageService(nullptr); }
    ScopedBoxes(const ScopedBoxes&) = delete;
    ScopedBoxes& operator=(const ScopedBoxes&) = delete;
};

// A logging run of one range (methane) on the simulated board, started with "Всем".
void StartLoggingRun(TMainMidiForm& main, const QString& port) {
    main.Instrument().Link.SetPortName(port);
    QVERIFY(AppendBoardCalibr({{12.0f, 19.5f}}));
    QVERIFY(InsertKarotRecord(0, 14.8f, 15.2f, 4096, QStringLiteral("Метан"), 1.0f, 0xFF, 0.0f,
                              0.0f, 1, 1, 0));
    TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
    karot->SetCyclePeriod(200);
    karot->ActionRunAll->trigger();
    QVERIFY(karot->Timer1()->isActive());
    QVERIFY(main.ScanRunning);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
    }

    // Each start-up step shows its text in the splash window before its child window exists,
    // and that window exists by the next text.
    void startupShowsSplashTextsInOrder() {
        TMainMidiForm window;
        // The child windows in the order of their steps' texts.
        const QList<std::pair<QString, std::function<QWidget*()>>> steps = {
            {QStringLiteral("Модуль настройки..."),
             [&] { return window.Child<TSetupMidiChildForm>(); }},
            {QStringLiteral("Модуль калибровки..."),
             [&] { return window.Child<TCalibrMidiChildForm>(); }},
            {QStringLiteral("Модуль каротажа..."),
             [&] { return window.Child<TKalibrMidiChildForm>(); }},
            {QStringLiteral("Модуль отображения каротажа..."),
             [&] { return window.Child<TChartKarotMidiChildForm>(); }},
            {QStringLiteral("Модуль отображения калибровки..."),
             [&] { return window.Child<TChartMidiChildForm>(); }},
            {QStringLiteral("Модуль нулевой линии..."), [&] { return window.Child<TNullForm>(); }},
            {QStringLiteral("Модуль блока питания..."),
             [&] { return window.Child<TPowerMidiChildForm>(); }},
        };
        QStringList shown; // the splash window's own status line at each step
        QStringList wrong; // a text shown with the wrong windows in existence
        connect(&window, &TMainMidiForm::SplashStatusShown, &window, [&](const QString&) {
            const QString text = WelcomeForm ? WelcomeForm->StatusText() : QStringLiteral("-");
            shown.append(text);
            // At the text of step k the windows of the steps before it exist, its own and the
            // later ones not yet; after the last step all of them exist.
            qsizetype step = steps.size();
            for (qsizetype k = 0; k < steps.size(); ++k) {
                if (steps[k].first == text)
                    step = k;
            }
            if (text == QStringLiteral("Начало тстирования"))
                step = 0;
            for (qsizetype k = 0; k < steps.size(); ++k) {
                if ((steps[k].second() != nullptr) != (k < step))
                    wrong.append(text + QStringLiteral(": ") + steps[k].first);
            }
        });
        window.show();
        QVERIFY(window.StartupDone());
        QCOMPARE(shown, kStartupTexts);
        QCOMPARE(wrong, QStringList());
        // The splash closed itself after "Запуск программы".
        QTRY_VERIFY(WelcomeForm.isNull());
        QCOMPARE(MainMidiForm, &window);
        // The child windows stand in the MDI area.
        for (QWidget* form : {static_cast<QWidget*>(window.Child<TCalibrMidiChildForm>()),
                              static_cast<QWidget*>(window.Child<TChartMidiChildForm>()),
                              static_cast<QWidget*>(window.Child<TPowerMidiChildForm>())}) {
            QVERIFY(form);
            QVERIFY(form->isVisible());
            QVERIFY(window.ChildWindows().contains(form));
        }
    }

    // Activating a child window turns the settings window to that window's page.
    void activationSelectsTheSettingsPage() {
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pages(&window, &TMainMidiForm::SettingsPageSelected);
        // The calibration window, shown last, is the active one after start-up.
        const QList<QPair<QWidget*, int>> expected = {
            {window.Child<TChartMidiChildForm>(), 5},
            {window.Child<TPowerMidiChildForm>(), 0},
            {window.Child<TCalibrMidiChildForm>(), 1},
            {window.Child<TChartMidiChildForm>(), 5},
        };
        for (const auto& [form, page] : expected) {
            window.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
            QTRY_VERIFY(!pages.isEmpty());
            QCOMPARE(pages.takeLast().at(0).toInt(), page);
            pages.clear();
        }
    }

    void designPlacementAndStatusAreas() {
        TMainMidiForm window;
        QCOMPARE(window.windowTitle(), QStringLiteral("MainMidiForm"));
        QCOMPARE(window.size(), QSize(800, 600));
        QCOMPARE(window.minimumSize(), QSize(800, 600));
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("N45"))->isChecked());
        QCOMPARE(window.StatusBar2->PanelCount(), 6);
        QCOMPARE(window.Status->PanelCount(), 7);
        QVERIFY(window.JvXPProgressBar->toolTip().contains(QStringLiteral("<br>")));
        // The panels the other windows write through MainStatusPanels; others are ignored.
        MainStatusPanels& panels = window;
        panels.SetStatusBar2Text(5, QStringLiteral("Загрузка данных  ..."));
        panels.SetStatusText(6, QStringLiteral("Накал включен"));
        panels.SetStatusText(7, QStringLiteral("lost"));
        QCOMPARE(window.StatusBar2->PanelText(5), QStringLiteral("Загрузка данных  ..."));
        QCOMPARE(panels.StatusText(6), QStringLiteral("Накал включен"));
        QCOMPARE(panels.StatusText(7), QString());
        QCOMPARE(panels.ProgressBar(), window.JvXPProgressBar);
        // Stacked from the lower edge up: StatusHint, StatusBar2, Status.
        window.show();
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

    void scanCommandsRefuse() {
        QFETCH(bool, start);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        PseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
        });
        ScopedMessageRecorder messages;
        TMainMidiForm window;
        window.Instrument().Link.SetPortName(pty.SlavePath());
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
        QCOMPARE(messages.recorder.boxes[0].kind, MessageKind::Error);
        QCOMPARE(messages.recorder.boxes[0].caption, caption);
        QCOMPARE(messages.recorder.boxes[0].text, text);
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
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
        window.DataLoaded = true;

        window.ActionStart->trigger();
        QCOMPARE(window.StatusBar2->PanelText(5), QStringLiteral("Запуск развертки произведен!"));
        QVERIFY(window.ScanRunning);
        QVERIFY(!window.ActionStart->isEnabled());
        QVERIFY(window.ActionStop->isEnabled());
        QVERIFY(window.Instrument().Scan.PollingActive());
        QVERIFY(chart->SpectrUpdateTimer()->isActive());

        window.ActionStop->trigger();
        QCOMPARE(window.StatusBar2->PanelText(5), QStringLiteral("Развертка остановлена!"));
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
        QVERIFY(!window.Instrument().Scan.PollingActive());
        QVERIFY(!chart->SpectrUpdateTimer()->isActive());
        QVERIFY(messages.recorder.boxes.isEmpty());

        window.ActionStart->trigger();
        QVERIFY(window.Instrument().Scan.PollingActive());
        window.close();
        QVERIFY(window.ShutdownDone());
        QVERIFY(!window.Instrument().Scan.PollingActive());
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    // Without a board the start fails with its box and can be tried again.
    void scanStartWithoutBoard() {
        ScopedMessageRecorder messages;
        TMainMidiForm window;
        window.Instrument().Link.SetPortName(dir_->filePath(QStringLiteral("no-such-port")));
        window.DataLoaded = true;
        window.ActionStart->trigger();
        QCOMPARE(window.StatusBar2->PanelText(5), QStringLiteral("Запуск провален!"));
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes[0].caption, QStringLiteral("Ошибка запуска развертки"));
        QCOMPARE(messages.recorder.boxes[0].text,
                 QStringLiteral("    Запуск развертки невозможен так как \nконечный прибор не "
                                "отвечает!"));
        QVERIFY(!window.ScanRunning);
        QVERIFY(window.ActionStart->isEnabled());
        QVERIFY(!window.ActionStop->isEnabled());
        QVERIFY(!window.Instrument().Scan.PollingActive());
    }

    void menusAndShortcuts() {
        TMainMidiForm window;
        QStringList titles;
        for (QAction* menu : window.menuBar()->actions())
            titles.append(menu->text());
        QVERIFY(titles.indexOf(QStringLiteral("Калибровка")) <
                titles.indexOf(QStringLiteral("Развертка")));
        QVERIFY(titles.indexOf(QStringLiteral("Развертка")) <
                titles.indexOf(QStringLiteral("Окно")));
        QCOMPARE(titles.last(), QStringLiteral("Выход "));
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
        for (const char* name : {"AForm", "BForm"}) {
            auto* form = new QWidget;
            subs.append(window.AttachChildWindow(
                form, FormStorage(QString::fromLatin1(name) + ".cfg", QString::fromLatin1(name))));
            FormStorage::ShowRestored(form);
        }
        const QRect area = window.MdiArea->viewport()->rect();
        window.findChild<QAction*>(QStringLiteral("N42"))->trigger();
        QCOMPARE(subs[0]->geometry().width(), area.width());
        QCOMPARE(subs[1]->geometry().top(), subs[0]->geometry().bottom() + 1);
        window.findChild<QAction*>(QStringLiteral("N43"))->trigger();
        QCOMPARE(subs[0]->geometry().height(), area.height());
        QCOMPARE(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);
    }

    // A fixed form keeps its size whatever a stored placement or a tile asks for; a form fixed in
    // width only still follows in height.
    void fixedChildrenKeepTheirExtent() {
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
        fixed->setFixedSize(312, 315);
        auto* widthOnly = new QWidget;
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
        QVERIFY(!sub->close());
        QCOMPARE(child->closes, 1);
        QVERIFY(sub->isMinimized());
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
        auto* inner = new QLabel(QStringLiteral("x"), child);
        window.AttachChildWindow(
            child, FormStorage(QStringLiteral("ChildForm.cfg"), QStringLiteral("ChildForm")));
        FormStorage::ShowRestored(child);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(inner, &enter);
        QCOMPARE(window.StatusHint->currentMessage(), QStringLiteral("Диапазон <br><b>масс</b>"));
        QCoreApplication::sendEvent(window.JvXPProgressBar, &enter);
        QCOMPARE(window.StatusHint->currentMessage(),
                 QStringLiteral("       Состояние, настройка <br>связи и текущий процесс."));
        QCoreApplication::sendEvent(window.MdiArea, &enter);
        QCOMPARE(window.StatusHint->currentMessage(), QString());
    }

    // Shutdown writes every form file; the next run finds the placements and N45 again.
    void shutdownSavesFormsForNextRun() {
        {
            TMainMidiForm window;
            window.show();
            auto* child = new QWidget;
            window.AttachChildWindow(child, FormStorage(QStringLiteral("ChildForm.cfg"),
                                                        QStringLiteral("ChildMidiChildForm")));
            FormStorage::ShowRestored(child);
            window.setGeometry(QRect(20, 30, 900, 700));
            window.findChild<QAction*>(QStringLiteral("N45"))->setChecked(true);
            QSignalSpy spy(&window, &TMainMidiForm::SplashStatusShown);
            window.findChild<QAction*>(QStringLiteral("N40"))->trigger();
            QVERIFY(window.ShutdownDone());
            QCOMPARE(Texts(spy), kShutdownTexts);
            QVERIFY(window.ChildWindows().isEmpty());
            QVERIFY(!window.Child<TChartMidiChildForm>());
            QVERIFY(!window.isVisible());
        }
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("ChartForm.cfg"))));
        QSettings child(WorkFilePath(QStringLiteral("ChildForm.cfg")), QSettings::IniFormat);
        QCOMPARE(child.value(QStringLiteral("ChildMidiChildForm/WindowState")).toString(),
                 QStringLiteral("Normal"));

        TMainMidiForm again;
        QCOMPARE(again.geometry(), QRect(20, 30, 900, 700));
        QVERIFY(again.findChild<QAction*>(QStringLiteral("N45"))->isChecked());
    }

    // A close during start-up waits for start-up to end, then shuts down.
    void closeDuringStartupShutsDownAfterIt() {
        TMainMidiForm window;
        QSignalSpy spy(&window, &TMainMidiForm::SplashStatusShown);
        connect(&window, &TMainMidiForm::SplashStatusShown, &window, [&](const QString& text) {
            if (text == QStringLiteral("Модуль калибровки..."))
                window.close();
        });
        window.show();
        QTRY_VERIFY(window.ShutdownDone());
        QCOMPARE(Texts(spy), kStartupTexts + kShutdownTexts);
    }

    // A logout (SIGTERM) or Ctrl+C (SIGINT) runs the same shutdown as closing the window.
    void signalRunsShutdown_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalRunsShutdown() {
        QFETCH(int, signalNumber);
        TMainMidiForm window;
        TShutdownSignals signals_;
        QVERIFY(signals_.Active());
        connect(&signals_, &TShutdownSignals::ShutdownRequested, &window,
                &TMainMidiForm::RequestShutdown);
        // Two ranges on disk; the run moves the first one down, which only the shutdown writes.
        ClearCalibrTable();
        InsertCalibr(0, 10, 0.07f, 20, 0.14f, 0.164f, 2, 65535, 0.3f, 1, 1024, 0, 0xFF);
        InsertCalibr(1, 30, 0.21f, 40, 0.28f, 0.164f, 2, 65535, 0.3f, 1, 1024, 0, 0xFF00);
        QVERIFY(SaveCalibrTable());
        ClearCalibrTable();

        window.show();
        QVERIFY(!QFile::exists(WorkFilePath(QStringLiteral("MainForm.cfg"))));
        TCalibrMidiChildForm* calibr = window.Child<TCalibrMidiChildForm>();
        QVERIFY(calibr);
        QCOMPARE(CalibrCount(), 2u);
        calibr->GridKalibr()->setCurrentCell(0, 0);
        calibr->ActionBackward->trigger();
        calibr->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit5"))->setValue(0.5);

        std::raise(signalNumber);
        QTRY_VERIFY_WITH_TIMEOUT(window.ShutdownDone(), 20000);
        QSettings stored(WorkFilePath(QStringLiteral("MainForm.cfg")), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("MainMidiForm/Width")).toInt(), 800);
        QCOMPARE(stored.value(QStringLiteral("MainMidiForm/N45")).toString(),
                 QStringLiteral("FALSE"));
        QSettings calibrForm(WorkFilePath(QStringLiteral("CalibrForm.cfg")), QSettings::IniFormat);
        QCOMPARE(calibrForm.value(QStringLiteral("CalibrMidiChildForm/RxSpinEdit5")).toDouble(),
                 0.5);

        ClearCalibrTable();
        QVERIFY(LoadCalibrTable());
        QCOMPARE(CalibrCount(), 2u);
        QCOMPARE(CalibrAt(0).StartMass(), 30.0f);
        QCOMPARE(CalibrAt(1).StartMass(), 10.0f);
        ClearCalibrTable();
    }

    // The order of shutdown while a logging run goes on: the logging cycle stops before the
    // power polling, which stops before any window goes; the windows go in their fixed order.
    void shutdownDuringLoggingRun() {
        ProgramOnBoard program(
            {QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("5")});
        QVERIFY2(program.Start(), qPrintable(program.Failure()));
        TMainMidiForm& window = program.main;
        StartLoggingRun(window, program.board.PortName());
        if (QTest::currentTestFailed())
            return;
        TKalibrMidiChildForm* karot = window.Child<TKalibrMidiChildForm>();
        TPowerPolling& power = window.Child<TPowerMidiChildForm>()->Polling();
        QVERIFY(power.Running());

        QStringList order;
        connect(&window, &TMainMidiForm::SplashStatusShown, &window, [&](const QString& text) {
            if (text == QStringLiteral("Остановка каротажа...") ||
                text == QStringLiteral("Остановка блока питания...") ||
                text == QStringLiteral("Завершение отображения каротажа..."))
                order << QStringLiteral("%1 logging %2, power %3")
                             .arg(text, karot->Timer1()->isActive() ? "on" : "off",
                                  power.Running() ? "on" : "off");
        });
        const QList<QWidget*> forms = window.ChildWindows();
        QStringList destroyed;
        for (QWidget* form : forms)
            connect(form, &QObject::destroyed, &window,
                    [&destroyed, name = form->objectName()] { destroyed << name; });

        window.close();
        QVERIFY(window.ShutdownDone());
        QCOMPARE(order, (QStringList{
                            "Остановка каротажа... logging on, power on",
                            "Остановка блока питания... logging off, power on",
                            "Завершение отображения каротажа... logging off, power off",
                        }));
        QVERIFY(destroyed.size() >= 7);
        QCOMPARE(destroyed.mid(0, 7), (QStringList{
                                          "CalibrMidiChildForm",
                                          "KalibrMidiChildForm",
                                          "ChartKarotMidiChildForm",
                                          "ChartMidiChildForm",
                                          "PowerMidiChildForm",
                                          "SetupMidiChildForm",
                                          "NullForm",
                                      }));
        ClearKarotTable();
        ClearCalibrTable();
    }

    // A box that stands at start-up (the missing calibration) does not hold up a SIGTERM: it
    // is closed, the boxes after it are not shown, and the normal shutdown runs.
    void signalClosesStartupBox() {
        const ScopedBoxes messages;
        TMainMidiForm window;
        TShutdownSignals signals_;
        connect(&signals_, &TShutdownSignals::ShutdownRequested, &window,
                &TMainMidiForm::RequestShutdown);
        SignalOnBox watcher(SIGTERM);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.ShutdownDone(), 20000);
        QCOMPARE(watcher.seen,
                 QStringList{QStringLiteral(
                     "Не удается открыть файл калибровки!\n Файл будет создан заново.")});
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("MainForm.cfg"))));
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("NullLineForm.cfg"))));
        QVERIFY(window.ChildWindows().isEmpty());
    }

    // A question that stands during a logging run is answered "no" by a SIGTERM; the run stops
    // and the shutdown runs, its records kept.
    void signalAnswersQuestionDuringRun() {
        SimulatorRunner board(
            {QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("6")});
        QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
        TMainMidiForm window;
        TShutdownSignals signals_;
        connect(&signals_, &TShutdownSignals::ShutdownRequested, &window,
                &TMainMidiForm::RequestShutdown);
        {
            ScopedMessageRecorder boxes; // the missing files of a fresh folder
            window.show();
            QVERIFY(window.StartupDone());
        }
        StartLoggingRun(window, board.PortName());
        if (QTest::currentTestFailed())
            return;
        TKalibrMidiChildForm* karot = window.Child<TKalibrMidiChildForm>();
        QTRY_VERIFY_WITH_TIMEOUT(window.Child<TChartKarotMidiChildForm>()->PointCount(0) >= 1,
                                 30000);

        const ScopedBoxes messages;
        SignalOnBox watcher(SIGTERM);
        karot->GridKarot()->setCurrentCell(0, 0);
        karot->ActionDelete->trigger(); // returns once the box is closed
        QTRY_VERIFY_WITH_TIMEOUT(window.ShutdownDone(), 20000);
        QCOMPARE(watcher.seen, QStringList{QStringLiteral("Удалить запись ?")});
        // "No": the range is still there, in the table and in its file.
        QCOMPARE(KarotCount(), 1);
        ClearKarotTable();
        {
            ScopedMessageRecorder boxes;
            QVERIFY(LoadKarotTable());
        }
        QCOMPARE(KarotCount(), 1);
        QVERIFY(window.ChildWindows().isEmpty());
        ClearKarotTable();
        ClearCalibrTable();
    }

    // An exception escaping an event handler ends in the error box, not in a dead program.
    void escapingExceptionIsShown() {
        ScopedMessageRecorder messages;
        ThrowingObject object;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&object, &event);
        object.standard = false;
        QCoreApplication::sendEvent(&object, &event);
        QCOMPARE(messages.recorder.boxes.size(), 2);
        QCOMPARE(messages.recorder.boxes[0].kind, MessageKind::Error);
        QCOMPARE(messages.recorder.boxes[0].caption, ApplicationTitle());
        QCOMPARE(messages.recorder.boxes[0].text, QStringLiteral("Нет места на диске"));
        QCOMPARE(messages.recorder.boxes[1].text, QString());
    }

    void qtDialogsSpeakRussian() {
        QVERIFY(InstallRussianQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes").remove(u'&'),
                 QStringLiteral("Да"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No").remove(u'&'),
                 QStringLiteral("Нет"));
    }

private:
    std::unique_ptr<ScopedWorkDir> dir_;
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
