/*
 * Creates the scan and null-line actions on an owner widget and runs their handlers against the
 * instrument. Start and stop are queued commands whose results come back later through callbacks.
 * startPending_ and stopPending_ block repeats and disable both actions until the answer arrives,
 * and ScanRunning tracks the confirmed state. CreateScanActions must run before the other methods,
 * since it stores the instrument, status panels and registry that the handlers use. Saving and
 * dropping the null line enable each other, so only one of the two is offered at a time.
 */
#include "ui/shell/ScanCommands.h"

#include "core/acquisition/ScanStart.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/shell/ChildWindowRegistry.h"
#include "ui/windowbase/ActionGuard.h"
#include "ui/windowbase/Hint.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace {

const QString kStartErrorCaption = QStringLiteral("Ошибка запуска развертки");
const QString kStopErrorCaption = QStringLiteral("Ошибка остановки развертки");

QAction* NewAction(QWidget& owner, const QString& text, const char* name,
                   const QKeySequence& shortcut) {
    // Owned by the owner widget, so the actions are destroyed with it.
    auto* action = new QAction(text, &owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void TScanCommands::CreateScanActions(QWidget& owner, TInstrument& instrument,
                                      MainStatusPanels& status, TChildWindowRegistry& children) {
    instrument_ = &instrument;
    status_ = &status;
    children_ = &children;

    ActionStart = NewAction(owner, QStringLiteral("Старт"), "ActionStart",
                            QKeySequence(Qt::CTRL | Qt::Key_F2));
    SetHint(ActionStart, QStringLiteral("  Запустить развертку по загруженным в ДИРОН "
                                        "(калибровочным диапазонам) данным."));
    // The lambdas capture this, so this object must outlive the owner's actions.
    QObject::connect(ActionStart, &QAction::triggered, &owner, [this] { ActionStartExecute(); });

    ActionStop =
        NewAction(owner, QStringLiteral("Стоп"), "ActionStop", QKeySequence(Qt::CTRL | Qt::Key_F3));
    SetHint(ActionStop, QStringLiteral("Остановить развертку."));
    // Stop stays disabled until a start has been answered.
    ActionStop->setEnabled(false);
    QObject::connect(ActionStop, &QAction::triggered, &owner, [this] { ActionStopExecute(); });

    // The null-line commands win over an editor's undo and cut (TMidiChildForm), and as
    // window shortcuts they answer wherever the focus lies inside the window.
    ActionSaveNullLine = NewAction(owner, QStringLiteral("Установить"), "ActionSaveNullLine",
                                   QKeySequence(Qt::CTRL | Qt::Key_Z));
    SetHint(ActionSaveNullLine, QStringLiteral("Установить нулевую линию (при этом текущий спектр "
                                               "принимается за нулевую линию)."));
    QObject::connect(ActionSaveNullLine, &QAction::triggered, &owner,
                     [this] { ActionSaveNullLineExecute(); });

    ActionDropNullLine = NewAction(owner, QStringLiteral("Сбросить"), "ActionDropNullLine",
                                   QKeySequence(Qt::CTRL | Qt::Key_X));
    SetHint(ActionDropNullLine, QStringLiteral("Сбросить нулевую линию."));
    // Drop is offered only after a null line has been set.
    ActionDropNullLine->setEnabled(false);
    QObject::connect(ActionDropNullLine, &QAction::triggered, &owner,
                     [this] { ActionDropNullLineExecute(); });

    // It has no text or shortcut; ExecuteTerminateAll reaches it from code.
    ActionTerminateAll = new QAction(&owner);
    ActionTerminateAll->setObjectName(QStringLiteral("ActionTerminateAll"));
    QObject::connect(ActionTerminateAll, &QAction::triggered, &owner,
                     [this] { ActionTerminateAllExecute(); });

    // Added to the owner so that their shortcuts work in the owner's window.
    for (QAction* action :
         {ActionStart, ActionStop, ActionSaveNullLine, ActionDropNullLine, ActionTerminateAll})
        owner.addAction(action);
}

void TScanCommands::ExecuteTerminateAll() {
    ActionTerminateAllExecute();
}

void TScanCommands::SetDataLoaded() {
    DataLoaded = true;
}

void TScanCommands::ShowScanText(const QString& text) {
    status_->SetStatusBar2Text(kScanTextPanel, text);
}

void TScanCommands::EnableScanActions(bool scanRunning) {
    // Start and Stop are always opposite here; only the pending states disable both.
    ActionStart->setEnabled(!scanRunning);
    ActionStop->setEnabled(scanRunning);
}

bool TScanCommands::ScanCommandPending() const {
    return startPending_ || stopPending_;
}

void TScanCommands::ActionStartExecute() {
    if (!DataLoaded) {
        ShowError(kStartErrorCaption,
                  QStringLiteral("    Запуск развертки невозможен так как \nинициализация "
                                 "данных не была произведена!"));
        return;
    }
    if (startPending_ || ScanStartPending(instrument_->Scan))
        return; // the start under way reports for both presses
    const bool queued = instrument_->Scan.QueueStartScan(
        [this, guard = QPointer<QAction>(ActionStart)](const TCommandResult& result) {
            if (guard)
                StartEnded(result);
        });
    // If queueing is refused, nothing changes and no text is shown.
    if (!queued)
        return;
    BeginStart();
}

void TScanCommands::BeginStart() {
    // Neither Start nor Stop while the start goes out.
    startPending_ = true;
    ActionStart->setEnabled(false);
    ActionStop->setEnabled(false);
    ShowScanText(QStringLiteral("Запуск развертки ..."));
}

void TScanCommands::StartEnded(const TCommandResult& result) {
    startPending_ = false;
    if (result.Outcome == TCommandOutcome::Cancelled) {
        // A cancelled start puts the buttons back as they were before the press.
        EnableScanActions(ScanRunning);
        return;
    }
    if (result.Answered()) {
        ShowScanText(QStringLiteral("Запуск развертки произведен!"));
        EnableScanActions(true);
        ScanRunning = true;
        // A confirmed start clears the main spectrum series when a chart is attached, and it
        // resets the package's history counters.
        if (spectrumChart_)
            spectrumChart_->ClearSeries(kMainSpectrSeries);
        instrument_->Package.ResetHistoryCounters();
    } else {
        ShowScanText(QStringLiteral("Запуск провален!"));
        // After a failed start, Start stays available for another try and Stop stays off.
        EnableScanActions(false);
        ShowError(kStartErrorCaption, QStringLiteral("    Запуск развертки невозможен так как "
                                                     "\nконечный прибор не отвечает!"));
    }
}

void TScanCommands::ActionStopExecute() {
    // ScanRunning is set only in StartEnded, so Stop is refused until a start has been confirmed.
    if (!ScanRunning) {
        ShowError(kStopErrorCaption,
                  QStringLiteral("    Остановка развертки невозможна так как \nзапуск "
                                 "развертки не был произведен!"));
        return;
    }
    // A second press while the stop is still out is ignored without a message.
    if (stopPending_)
        return;
    const bool queued = instrument_->Scan.QueueStopScan(
        [this, guard = QPointer<QAction>(ActionStop)](const TCommandResult& result) {
            if (guard)
                StopEnded(result);
        });
    if (!queued)
        return;
    stopPending_ = true;
    ActionStart->setEnabled(false);
    ActionStop->setEnabled(false);
    ShowScanText(QStringLiteral("Остановка развертки ..."));
}

void TScanCommands::StopEnded(const TCommandResult& result) {
    stopPending_ = false;
    if (result.Outcome == TCommandOutcome::Cancelled) {
        // A cancelled stop restores the buttons from ScanRunning, which is still unchanged.
        EnableScanActions(ScanRunning);
        return;
    }
    if (result.Answered()) {
        ShowScanText(QStringLiteral("Развертка остановлена!"));
        ScanRunning = false;
        EnableScanActions(false);
    } else {
        // The scan counts as still running, and the polling has been started again.
        ShowScanText(QStringLiteral("Остановка провалена!"));
        EnableScanActions(true);
        ShowError(kStopErrorCaption, QStringLiteral("    Остановка развертки невозможна так как "
                                                    "\nконечный прибор не отвечает!"));
    }
}

void TScanCommands::ActionTerminateAllExecute() {
    TActionGuard guard(ActionTerminateAll);
    // The order is the child windows' periodic work first, then the logging run, then the scan
    // polling.
    children_->StopPeriodicWork();
    StopLoggingRun();
    instrument_->Scan.StopPolling();
}

void TScanCommands::StopLoggingRun() {
    // The logging-run callback is optional; without one, nothing happens.
    if (stopLoggingRun_)
        stopLoggingRun_();
}

void TScanCommands::ActionSaveNullLineExecute() {
    // Set once; "Сбросить" offers setting again.
    TActionGuard guard(ActionSaveNullLine);
    guard.LeaveEnabled(false);
    // Drop becomes available, and Save comes back only through Drop.
    ActionDropNullLine->setEnabled(true);
    SetNullLine(instrument_->Package);
}

void TScanCommands::ActionDropNullLineExecute() {
    TActionGuard guard(ActionDropNullLine);
    guard.LeaveEnabled(false);
    // This mirrors saving: Save is offered again and Drop is switched off.
    ActionSaveNullLine->setEnabled(true);
    instrument_->Package.DropNullLine();
}
