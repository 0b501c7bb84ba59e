#include "ui/shell/StartupSequence.h"

#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/wits/WitsOutput.h"
#include "ui/shell/ChildWindowRegistry.h"
#include "ui/shell/ChildWindowWiring.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SplashWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

namespace {

void ProcessPendingEvents() {
    QApplication::processEvents();
}

void AddMenuEntries(const TMenuEntries& entries) {
    entries.Menu->insertActions(entries.Before, entries.Actions);
    entries.Menu->setEnabled(true);
}

} // namespace

TStartupSequence::TStartupSequence(TMainMidiForm& main, TChildWindowRegistry& children,
                                   TChildWindowWiring& wiring)
    : main_(main), children_(children), wiring_(wiring) {}

TStartupSequence::~TStartupSequence() {
    if (WelcomeForm)
        delete WelcomeForm.data();
}

void TStartupSequence::Shown(bool spontaneous) {
    if (!startupStarted_ && !spontaneous) {
        startupStarted_ = true;
        StartUp();
    }
}

bool TStartupSequence::Close() {
    if (startupRunning_) {
        // Closing in the middle of start-up: shut down as soon as it has ended.
        closeRequested_ = true;
        return false;
    }
    ShutDown();
    return true;
}

void TStartupSequence::RequestShutdown() {
    if (startupRunning_) {
        closeRequested_ = true;
        return;
    }
    // A box's caller still waits for its answer (the box has been closed, or is about to be):
    // shut down once the caller has its answer and has gone on, not from under it.
    if (Messages().WaitingBoxes() > 0) {
        QTimer::singleShot(10, &main_, [this] { RequestShutdown(); });
        return;
    }
    if (!shutdownStarted_)
        main_.close();
}

void TStartupSequence::SplashStatus(const QString& text) {
    if (WelcomeForm)
        WelcomeForm->SetStatus(text);
    emit main_.SplashStatusShown(text);
    ProcessPendingEvents();
}

void TStartupSequence::CloseSplash() {
    // The splash window frees itself when it is closed.
    if (WelcomeForm)
        WelcomeForm->close();
}

void TStartupSequence::Pause(int milliseconds) {
    // The splash keeps painting; the operator's input waits.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TStartupSequence::StartUp() {
    startupRunning_ = true;
    try {
        WelcomeForm = new TWelcomeForm;
        WelcomeForm->show();
        ProcessPendingEvents();
        SplashStatus(QStringLiteral("Начало тстирования"));
        // The logging session first: the windows made next register with it.
        wiring_.Starting();

        for (const TChildWindowRow& row : wiring_.Rows()) {
            if (!row.SplashText.isEmpty())
                SplashStatus(row.SplashText);
            QWidget* form = row.Create();
            if (!form) // a window that has nothing to show here (no gas analysis, say)
                continue;
            children_.Attach(form, row.Storage, row.ShowRank, row.DestroyRank,
                             row.HiddenUntilOpened);
            if (row.Menus) {
                for (const TMenuEntries& entries : row.Menus(form))
                    AddMenuEntries(entries);
            }
            if (row.Wire)
                row.Wire(form);
        }
        SplashStatus(QStringLiteral("Тестирование закончено"));

        wiring_.AllCreated();
        children_.ShowAll();
        wiring_.Shown();

        SplashStatus(QStringLiteral("Запуск программы"));
        Pause(500);
        ProcessPendingEvents();
        CloseSplash();
        wiring_.Started();
    } catch (...) {
        CloseSplash();
        ShowCurrentException();
    }
    startupRunning_ = false;
    startupDone_ = true;
    if (closeRequested_)
        QTimer::singleShot(0, &main_, [this] { RequestShutdown(); });
}

void TStartupSequence::ShutDown() {
    if (shutdownStarted_)
        return;
    shutdownStarted_ = true;
    // A command still pending ends here: nothing more goes to the board.
    main_.Instrument().Link.CancelCommands();
    // The placement as the operator left it, before the window is hidden.
    TMainMidiForm::MainFormStorage().Save(&main_);
    try {
        if (WelcomeForm)
            delete WelcomeForm.data();
        WelcomeForm = new TWelcomeForm;
        main_.hide();
        WelcomeForm->show();
        ProcessPendingEvents();

        // The redraw timers and the chart's marker timer.
        children_.StopPeriodicWork();
        SplashStatus(QStringLiteral("Остановка отображения спектров..."));
        SplashStatus(QStringLiteral("Модуль отображения спектров..."));
        SplashStatus(QStringLiteral("Остановка калибровки..."));
        main_.Instrument().Scan.StopPolling();
        SplashStatus(QStringLiteral("Остановка каротажа..."));
        main_.StopLoggingRun();
        if (TWitsOutput* wits = main_.WitsOutput())
            wits->Stop();
        SplashStatus(QStringLiteral("Остановка блока питания..."));
        wiring_.ShuttingDown();
        SplashStatus(QStringLiteral("Завершение отображения каротажа..."));
        SplashStatus(QStringLiteral("Модуль отображения калибровки..."));
        SplashStatus(QStringLiteral("Модуль нулевой линии..."));
        SplashStatus(QStringLiteral("Завершение программы"));
        Pause(500);
        ProcessPendingEvents();

        children_.DestroyAll();
        CloseSplash();
    } catch (...) {
        CloseSplash();
        ShowCurrentException();
    }
    shutdownDone_ = true;
}
