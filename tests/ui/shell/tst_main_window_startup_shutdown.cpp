// The program's start-up and shutdown: the splash texts, the forms saved for the next run, and
// shutting down on a signal, also during a logging run and while a box is open.
#include "CalibrRanges.h"
#include "ProgramOnBoard.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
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
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <csignal>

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
    QTRY_VERIFY_WITH_TIMEOUT(karot->ActionRunAll->isEnabled(), 30000); // the start has ended
    QVERIFY(karot->Timer1()->isActive());
    QVERIFY(main.ScanRunning);
}

} // namespace

class TestMainWindowStartupShutdown : public QObject {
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

private:
    std::unique_ptr<ScopedWorkDir> dir_;
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestMainWindowStartupShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window_startup_shutdown.moc"
