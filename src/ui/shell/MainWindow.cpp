#include "ui/shell/MainWindow.h"

#include "core/alarms/AlarmCycleOutput.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/ConcentrationOutput.h"
#include "core/files/WorkDir.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "core/wits/WitsOutput.h"
#include "ui/alarms/AlarmIndicator.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmSettingsPage.h"
#include "ui/analysis/GasAnalysisWiring.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/analysis/GasRatiosWindow.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/KarotDataActions.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/nullline/NullLineWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/ActionGuard.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/Hint.h"
#include "ui/shell/LinkIndicator.h"
#include "ui/shell/MidiChildForm.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SplashWindow.h"
#include "ui/shell/StatusPanelBar.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TMainMidiForm* MainMidiForm = nullptr;

namespace {

const QString kStartErrorCaption = QStringLiteral("Ошибка запуска развертки");
const QString kStopErrorCaption = QStringLiteral("Ошибка остановки развертки");

void ProcessPendingEvents() {
    QApplication::processEvents();
}

} // namespace

TMainMidiForm::TMainMidiForm(QWidget* parent)
    : QMainWindow(parent), instrument_(std::make_unique<TInstrument>()) {
    MainMidiForm = this;
    setObjectName(QStringLiteral("MainMidiForm"));
    setWindowTitle(QStringLiteral("MainMidiForm"));
    setMinimumSize(800, 600);
    resize(800, 600);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Activating a child window selects its page of the settings window.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (auto* form = sub ? qobject_cast<TMidiChildForm*>(sub->widget()) : nullptr)
            SelectSettingsPage(form->SettingsPage());
    });
    layout->addWidget(MdiArea, 1);
    setCentralWidget(central);

    CreateStatusBars();
    witsOutput_ = new TWitsOutput(this);
    connect(witsOutput_, &TWitsOutput::StatusChanged, this, &TMainMidiForm::ShowWitsStatus);
    CreateActions();
    // The report set-up dialog lives for the whole run, so what the operator entered stays.
    setupReportForm_ = new TSetupReportForm(this);
    CreateMenus();

    MainFormStorage().Restore(this);
    // The hint line follows the mouse over every control of this window and its children.
    qApp->installEventFilter(this);
}

TMainMidiForm::~TMainMidiForm() {
    // The WITS output goes first, and tells this window nothing more on its way out.
    witsOutput_->disconnect(this);
    delete witsOutput_;
    witsOutput_ = nullptr;
    // The child windows go before the instrument state they work on.
    DestroyChildWindows();
    if (WelcomeForm)
        delete WelcomeForm.data();
    if (MainMidiForm == this)
        MainMidiForm = nullptr;
}

FormStorage TMainMidiForm::MainFormStorage() {
    return FormStorage(QStringLiteral("MainForm.cfg"), QStringLiteral("MainMidiForm"),
                       {QStringLiteral("N45")});
}

void TMainMidiForm::CreateStatusBars() {
    // Stacked from the lower edge up: StatusHint, StatusBar2, Status.
    StatusHint = new QStatusBar(this);
    StatusHint->setObjectName(QStringLiteral("StatusHint"));
    setStatusBar(StatusHint);
    // The link's state at the right end of the hint line, which only uses its left part.
    StatusHint->addPermanentWidget(new TLinkIndicator(instrument_->Link, StatusHint));

    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    Status = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {100, true}, {154, false}, {50, true}},
        centralWidget());
    Status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(Status);

    StatusBar2 = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {180, true}, {100, true}},
        centralWidget());
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    layout->addWidget(StatusBar2);

    // The progress bar lies over the panel without bevel.
    QLabel* under = Status->Panel(kProgressPanel);
    JvXPProgressBar = new QProgressBar(under);
    JvXPProgressBar->setObjectName(QStringLiteral("JvXPProgressBar"));
    JvXPProgressBar->setTextVisible(false);
    JvXPProgressBar->setRange(0, 100);
    JvXPProgressBar->setValue(0);
    auto* overlay = new QVBoxLayout(under);
    overlay->setContentsMargins(1, 1, 1, 1);
    overlay->addWidget(JvXPProgressBar);
    SetHint(JvXPProgressBar,
            QStringLiteral("       Состояние, настройка <br>связи и текущий процесс."));
}

void TMainMidiForm::CreateActions() {
    ActionStart = new QAction(QStringLiteral("Старт"), this);
    ActionStart->setObjectName(QStringLiteral("ActionStart"));
    ActionStart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    SetHint(ActionStart, QStringLiteral("  Запустить развертку по загруженным в ДИРОН "
                                        "(калибровочным диапазонам) данным."));
    connect(ActionStart, &QAction::triggered, this, &TMainMidiForm::ActionStartExecute);

    ActionStop = new QAction(QStringLiteral("Стоп"), this);
    ActionStop->setObjectName(QStringLiteral("ActionStop"));
    ActionStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    SetHint(ActionStop, QStringLiteral("Остановить развертку."));
    ActionStop->setEnabled(false);
    connect(ActionStop, &QAction::triggered, this, &TMainMidiForm::ActionStopExecute);

    // The null-line commands win over an editor's undo and cut (TMidiChildForm), and as
    // window shortcuts they answer wherever the focus lies inside this window.
    ActionSaveNullLine = new QAction(QStringLiteral("Установить"), this);
    ActionSaveNullLine->setObjectName(QStringLiteral("ActionSaveNullLine"));
    ActionSaveNullLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    SetHint(ActionSaveNullLine, QStringLiteral("Установить нулевую линию (при этом текущий спектр "
                                               "принимается за нулевую линию)."));
    connect(ActionSaveNullLine, &QAction::triggered, this,
            &TMainMidiForm::ActionSaveNullLineExecute);

    ActionDropNullLine = new QAction(QStringLiteral("Сбросить"), this);
    ActionDropNullLine->setObjectName(QStringLiteral("ActionDropNullLine"));
    ActionDropNullLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    SetHint(ActionDropNullLine, QStringLiteral("Сбросить нулевую линию."));
    ActionDropNullLine->setEnabled(false);
    connect(ActionDropNullLine, &QAction::triggered, this,
            &TMainMidiForm::ActionDropNullLineExecute);

    ActionTerminateAll = new QAction(this);
    ActionTerminateAll->setObjectName(QStringLiteral("ActionTerminateAll"));
    connect(ActionTerminateAll, &QAction::triggered, this,
            &TMainMidiForm::ActionTerminateAllExecute);

    for (QAction* action :
         {ActionStart, ActionStop, ActionSaveNullLine, ActionDropNullLine, ActionTerminateAll})
        addAction(action);
}

void TMainMidiForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    // Filled with the power window's switches when that window is created.
    QMenu* power = bar->addMenu(QStringLiteral("Блок питания"));
    power->setObjectName(QStringLiteral("MenuPower"));
    powerSupplySubmenu_ = power->addMenu(QStringLiteral("Общее питание"));
    powerSupplySubmenu_->setEnabled(false);
    powerNakalSubmenu_ = power->addMenu(QStringLiteral("Накал"));
    powerNakalSubmenu_->setEnabled(false);

    menuCalibration_ = bar->addMenu(QStringLiteral("Калибровка"));
    menuCalibration_->setObjectName(QStringLiteral("MenuCalibration"));
    // Filled with the calibration window's actions when that window is created.
    for (const QString& title :
         {QStringLiteral("Диапазон масс  ..."), QStringLiteral("Переместить диапазон ..."),
          QStringLiteral("Диапазон на графике"), QStringLiteral("Запуск по диапазону(ам) ...")}) {
        QMenu* submenu = menuCalibration_->addMenu(title);
        submenu->setEnabled(false);
        calibrationSubmenus_.append(submenu);
    }

    menuKarot_ = bar->addMenu(QStringLiteral("Каротаж"));
    menuKarot_->setObjectName(QStringLiteral("MenuKarot"));
    // Filled with the logging ranges window's actions when that window is created.
    for (const QString& title :
         {QStringLiteral("Диапазон масс ..."), QStringLiteral("Переместить диапазон ..."),
          QStringLiteral("Диапазон на графике ..."),
          QStringLiteral("Запуск по диапазону(ам) ...")}) {
        QMenu* submenu = menuKarot_->addMenu(title);
        submenu->setEnabled(false);
        karotSubmenus_.append(submenu);
    }

    QMenu* scan = bar->addMenu(QStringLiteral("Развертка"));
    scan->setObjectName(QStringLiteral("MenuScan"));
    scan->addAction(ActionStart);
    scan->addAction(ActionStop);

    QMenu* report = bar->addMenu(QStringLiteral("Отчет"));
    report->setObjectName(QStringLiteral("MenuReport"));
    QAction* n50 = report->addAction(QStringLiteral("Создать отчет"));
    n50->setObjectName(QStringLiteral("N50"));
    connect(n50, &QAction::triggered, setupReportForm_, &QDialog::exec);

    QMenu* window = bar->addMenu(QStringLiteral("Окно"));
    window->setObjectName(QStringLiteral("MenuWindow"));
    N45 = window->addAction(QStringLiteral("Настройка"));
    N45->setObjectName(QStringLiteral("N45"));
    N45->setCheckable(true);
    N45->setChecked(false);
    connect(N45, &QAction::triggered, this, &TMainMidiForm::N45Click);
    window->addSeparator();
    QAction* composition = window->addAction(kGasCompositionCaption);
    composition->setObjectName(QStringLiteral("ActionShowComposition"));
    connect(composition, &QAction::triggered, this, [this] {
        auto* sub = compositionForm_
                        ? qobject_cast<QMdiSubWindow*>(compositionForm_->parentWidget())
                        : nullptr;
        if (sub) {
            sub->showNormal();
            MdiArea->setActiveSubWindow(sub);
        }
    });
    QAction* n44 = window->addAction(QStringLiteral("Каскад "));
    n44->setObjectName(QStringLiteral("N44"));
    connect(n44, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
    QAction* n42 = window->addAction(QStringLiteral("Упорядочить по горизонтали"));
    n42->setObjectName(QStringLiteral("N42"));
    connect(n42, &QAction::triggered, this, [this] { TileChildWindows(Qt::Horizontal); });
    QAction* n43 = window->addAction(QStringLiteral("Упорядочить по вертикали"));
    n43->setObjectName(QStringLiteral("N43"));
    connect(n43, &QAction::triggered, this, [this] { TileChildWindows(Qt::Vertical); });

    QMenu* exit = bar->addMenu(QStringLiteral("Выход "));
    exit->setObjectName(QStringLiteral("MenuExit"));
    QAction* n40 = exit->addAction(QStringLiteral("Выйти из приложения"));
    n40->setObjectName(QStringLiteral("N40"));
    connect(n40, &QAction::triggered, this, &TMainMidiForm::RequestShutdown);
}

// ---- Status panels ----

void TMainMidiForm::SetStatusBar2Text(int panel, const QString& text) {
    StatusBar2->SetPanelText(panel, text);
}

QString TMainMidiForm::StatusBar2Text(int panel) const {
    return StatusBar2->PanelText(panel);
}

void TMainMidiForm::SetStatusText(int panel, const QString& text) {
    Status->SetPanelText(panel, text);
}

QString TMainMidiForm::StatusText(int panel) const {
    return Status->PanelText(panel);
}

QProgressBar* TMainMidiForm::ProgressBar() {
    return JvXPProgressBar;
}

// ---- Scan commands ----

void TMainMidiForm::ExecuteTerminateAll() {
    ActionTerminateAllExecute();
}

void TMainMidiForm::SetDataLoaded() {
    DataLoaded = true;
}

void TMainMidiForm::ExecuteStart() {
    // The handler itself: a start of newly loaded points runs even while the previous scan
    // keeps Start disabled.
    ActionStartExecute();
}

void TMainMidiForm::ShowScanText(const QString& text) {
    SetStatusBar2Text(kScanTextPanel, text);
    ProcessPendingEvents();
}

void TMainMidiForm::EnableScanActions(bool scanRunning) {
    ActionStart->setEnabled(!scanRunning);
    ActionStop->setEnabled(scanRunning);
}

void TMainMidiForm::ActionStartExecute() {
    if (!DataLoaded) {
        ShowError(kStartErrorCaption,
                  QStringLiteral("    Запуск развертки невозможен так как \nинициализация "
                                 "данных не была произведена!"));
        return;
    }
    EnableScanActions(true);
    ShowScanText(QStringLiteral("Запуск развертки ..."));

    bool started = false;
    try {
        started = instrument_->Scan.StartScan();
    } catch (...) {
        EnableScanActions(false);
        throw;
    }
    if (started) {
        ShowScanText(QStringLiteral("Запуск развертки произведен!"));
        EnableScanActions(true);
        ScanRunning = true;
        if (chartForm_)
            chartForm_->ClearSeries(kMainSpectrSeries);
        instrument_->Package.ResetHistoryCounters();
    } else {
        ShowScanText(QStringLiteral("Запуск провален!"));
        ShowError(kStartErrorCaption, QStringLiteral("    Запуск развертки невозможен так как "
                                                     "\nконечный прибор не отвечает!"));
        EnableScanActions(false);
    }
}

void TMainMidiForm::ActionStopExecute() {
    if (!ScanRunning) {
        ShowError(kStopErrorCaption,
                  QStringLiteral("    Остановка развертки невозможна так как \nзапуск "
                                 "развертки не был произведен!"));
        return;
    }
    ActionStop->setEnabled(false);

    bool stopped = false;
    try {
        stopped = instrument_->Scan.StopScan();
    } catch (...) {
        // The scan counts as still running: Stop can be tried again.
        EnableScanActions(true);
        throw;
    }
    if (stopped) {
        ShowScanText(QStringLiteral("Развертка остановлена!"));
        ScanRunning = false;
        EnableScanActions(false);
    } else {
        // The scan counts as still running, and StopScan has restarted the polling.
        ShowScanText(QStringLiteral("Остановка провалена!"));
        ShowError(kStopErrorCaption, QStringLiteral("    Остановка развертки невозможна так как "
                                                    "\nконечный прибор не отвечает!"));
        EnableScanActions(true);
    }
}

void TMainMidiForm::ActionTerminateAllExecute() {
    TActionGuard guard(ActionTerminateAll);
    StopChildTimers();
    if (karotForm_)
        karotForm_->Run().Stop();
    instrument_->Scan.StopPolling();
}

// ---- Null line ----

void TMainMidiForm::ActionSaveNullLineExecute() {
    // Set once; "Сбросить" offers setting again.
    TActionGuard guard(ActionSaveNullLine);
    guard.LeaveEnabled(false);
    ActionDropNullLine->setEnabled(true);
    SetNullLine(instrument_->Package);
}

void TMainMidiForm::ActionDropNullLineExecute() {
    TActionGuard guard(ActionDropNullLine);
    guard.LeaveEnabled(false);
    ActionSaveNullLine->setEnabled(true);
    instrument_->Package.DropNullLine();
}

// ---- Start-up and shutdown ----

void TMainMidiForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!startupStarted_ && !event->spontaneous()) {
        startupStarted_ = true;
        StartUp();
    }
}

void TMainMidiForm::closeEvent(QCloseEvent* event) {
    if (startupRunning_) {
        // Closing in the middle of start-up: shut down as soon as it has ended.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

void TMainMidiForm::RequestShutdown() {
    if (startupRunning_) {
        closeRequested_ = true;
        return;
    }
    // A box's caller still waits for its answer (the box has been closed, or is about to be):
    // shut down once the caller has its answer and has gone on, not from under it.
    if (Messages().WaitingBoxes() > 0) {
        QTimer::singleShot(10, this, &TMainMidiForm::RequestShutdown);
        return;
    }
    if (!shutdownStarted_)
        close();
}

void TMainMidiForm::SplashStatus(const QString& text) {
    if (WelcomeForm)
        WelcomeForm->SetStatus(text);
    emit SplashStatusShown(text);
    ProcessPendingEvents();
}

void TMainMidiForm::CloseSplash() {
    // The splash window frees itself when it is closed.
    if (WelcomeForm)
        WelcomeForm->close();
}

void TMainMidiForm::Pause(int milliseconds) {
    // The splash keeps painting; the operator's input waits.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TMainMidiForm::StartUp() {
    startupRunning_ = true;
    try {
        WelcomeForm = new TWelcomeForm;
        WelcomeForm->show();
        ProcessPendingEvents();
        SplashStatus(QStringLiteral("Начало тстирования"));

        // One step per child window, in this order: a window may use only those created before
        // it, and none talks to the board while it is created.
        SplashStatus(QStringLiteral("Модуль настройки..."));
        CreateSetupWindow();
        SplashStatus(QStringLiteral("Модуль калибровки..."));
        CreateCalibrWindow();
        SplashStatus(QStringLiteral("Модуль каротажа..."));
        CreateKarotWindow();
        SplashStatus(QStringLiteral("Модуль отображения каротажа..."));
        CreateKarotChartWindow();
        CreateGasWindows();
        CreateCompositionWindow();
        SplashStatus(QStringLiteral("Модуль отображения калибровки..."));
        CreateChartWindow();
        SplashStatus(QStringLiteral("Модуль нулевой линии..."));
        CreateNullWindow();
        SplashStatus(QStringLiteral("Модуль блока питания..."));
        CreatePowerWindow();
        SplashStatus(QStringLiteral("Тестирование закончено"));

        BindSettingsWindow();
        ShowChildWindows();
        if (setupWindow_)
            setupWindow_->ApplySpectrumAxisSettings();
        ConnectReportSources();

        SplashStatus(QStringLiteral("Запуск программы"));
        Pause(500);
        ProcessPendingEvents();
        CloseSplash();
        if (setupWindow_)
            setupWindow_->ApplyAllSettings();
        StartWitsOutput();
    } catch (...) {
        CloseSplash();
        ShowCurrentException();
    }
    startupRunning_ = false;
    startupDone_ = true;
    if (closeRequested_)
        QTimer::singleShot(0, this, &TMainMidiForm::RequestShutdown);
}

void TMainMidiForm::ShutDown() {
    if (shutdownStarted_)
        return;
    shutdownStarted_ = true;
    // The placement as the operator left it, before the window is hidden.
    MainFormStorage().Save(this);
    try {
        if (WelcomeForm)
            delete WelcomeForm.data();
        WelcomeForm = new TWelcomeForm;
        hide();
        WelcomeForm->show();
        ProcessPendingEvents();

        if (karotForm_)
            karotForm_->GrafUpdateTimer()->stop();
        SplashStatus(QStringLiteral("Остановка отображения спектров..."));
        if (calibrForm_)
            calibrForm_->GrafUpdateTimer()->stop();
        SplashStatus(QStringLiteral("Модуль отображения спектров..."));
        if (chartForm_)
            chartForm_->SetSpectrUpdateEnabled(false);
        SplashStatus(QStringLiteral("Остановка калибровки..."));
        instrument_->Scan.StopPolling();
        SplashStatus(QStringLiteral("Остановка каротажа..."));
        if (karotForm_)
            karotForm_->Run().Stop();
        witsOutput_->Stop();
        SplashStatus(QStringLiteral("Остановка блока питания..."));
        if (powerForm_)
            powerForm_->Shutdown();
        SplashStatus(QStringLiteral("Завершение отображения каротажа..."));
        SplashStatus(QStringLiteral("Модуль отображения калибровки..."));
        SplashStatus(QStringLiteral("Модуль нулевой линии..."));
        SplashStatus(QStringLiteral("Завершение программы"));
        Pause(500);
        ProcessPendingEvents();

        DestroyChildWindows();
        CloseSplash();
    } catch (...) {
        CloseSplash();
        ShowCurrentException();
    }
    shutdownDone_ = true;
}

// ---- Child windows ----

TChartMidiChildForm* TMainMidiForm::ChartMidiChildForm() const {
    return chartForm_;
}

TCalibrMidiChildForm* TMainMidiForm::CalibrMidiChildForm() const {
    return calibrForm_;
}

void TMainMidiForm::CreateCalibrWindow() {
    // Loads CalibrData.dat; the spectrum chart is handed over when it has been created.
    calibrForm_ = new TCalibrMidiChildForm(*instrument_, *this, *this);
    AttachChildWindow(calibrForm_, FormStorage(QStringLiteral("CalibrForm.cfg"),
                                               QStringLiteral("CalibrMidiChildForm"),
                                               TCalibrMidiChildForm::StoredControls()));
    const QList<QList<QAction*>> items = {
        {calibrForm_->ActionNew, calibrForm_->ActionConfig, calibrForm_->ActionDelete},
        {calibrForm_->ActionForward, calibrForm_->ActionBackward},
        {calibrForm_->ActionPrintGroup, calibrForm_->ActionClearSeries, calibrForm_->ActionBrashAll,
         calibrForm_->ActionClearAll},
        {calibrForm_->ActionStartGroup, calibrForm_->ActionStartAll},
    };
    for (qsizetype i = 0; i < items.size() && i < calibrationSubmenus_.size(); ++i) {
        calibrationSubmenus_[i]->addActions(items[i]);
        calibrationSubmenus_[i]->setEnabled(true);
    }
}

TKalibrMidiChildForm* TMainMidiForm::KalibrMidiChildForm() const {
    return karotForm_;
}

TGasCompositionForm* TMainMidiForm::CompositionForm() const {
    return compositionForm_;
}

void TMainMidiForm::CreateCompositionWindow() {
    compositionForm_ = new TGasCompositionForm;
    AttachChildWindow(compositionForm_, FormStorage(QStringLiteral("GasCompositionForm.cfg"),
                                                    QStringLiteral("GasCompositionForm")));
    if (karotForm_)
        gasAnalysis_ = AttachGasAnalysis(*karotForm_, *compositionForm_, *this,
                                         {witsOutput_, gasRatiosForm_.data(), gasAlarms_});
}

void TMainMidiForm::CreateKarotWindow() {
    // Loads ktd.dat, whose masses the calibration loaded just before converts to codes. The
    // spectrum chart and the logging chart are handed over as they are created.
    karotForm_ = new TKalibrMidiChildForm(*instrument_, *this, *this);
    karotForm_->SetCalibrWindow(calibrForm_);
    if (calibrForm_) {
        connect(calibrForm_, &TCalibrMidiChildForm::ScanStartBegins, karotForm_,
                &TKalibrMidiChildForm::CalibrStartBegins);
        connect(calibrForm_, &TCalibrMidiChildForm::ScanStartEnds, karotForm_,
                &TKalibrMidiChildForm::CalibrStartEnds);
    }
    AttachChildWindow(karotForm_, FormStorage(QStringLiteral("KarotForm.cfg"),
                                              QStringLiteral("KalibrMidiChildForm"),
                                              TKalibrMidiChildForm::StoredControls()));
    TKalibrMidiChildForm* karot = karotForm_;
    const QList<QList<QAction*>> items = {
        {karot->ActionNew, karot->ActionDelete, karot->ActionSetup},
        {karot->ActionUp, karot->ActionDown},
        {karot->ActionPrintGroup, karot->ActionClearGroup, karot->ActionBrashAll,
         karot->ActionClearAll},
        {karot->ActionRunGroup, karot->ActionRunAll},
    };
    for (qsizetype i = 0; i < items.size() && i < karotSubmenus_.size(); ++i) {
        karotSubmenus_[i]->addActions(items[i]);
        karotSubmenus_[i]->setEnabled(true);
    }
}

TPowerMidiChildForm* TMainMidiForm::PowerMidiChildForm() const {
    return powerForm_;
}

void TMainMidiForm::CreatePowerWindow() {
    powerForm_ = new TPowerMidiChildForm(*instrument_, *this);
    AttachChildWindow(powerForm_, FormStorage(QStringLiteral("PowerForm.cfg"),
                                              QStringLiteral("PowerMidiChildForm")));
    powerSupplySubmenu_->addAction(powerForm_->ActionOn());
    powerSupplySubmenu_->addAction(powerForm_->ActionOff());
    powerSupplySubmenu_->setEnabled(true);
    powerNakalSubmenu_->addAction(powerForm_->ActionNakalOn());
    powerNakalSubmenu_->addAction(powerForm_->ActionNakalOff());
    powerNakalSubmenu_->setEnabled(true);
}

TNullForm* TMainMidiForm::NullForm() const {
    return nullForm_;
}

void TMainMidiForm::CreateNullWindow() {
    nullForm_ = new TNullForm;
    AttachChildWindow(nullForm_,
                      FormStorage(QStringLiteral("NullLineForm.cfg"), QStringLiteral("NullForm"),
                                  TNullForm::StoredControls()));
}

void TMainMidiForm::CreateChartWindow() {
    chartForm_ = new TChartMidiChildForm(*instrument_, *this);
    // The marker timer runs while the spectrum is polled; closing the chart ends the polling.
    connect(&instrument_->Scan, &TScanControl::PollingChanged, chartForm_,
            &TChartMidiChildForm::SetSpectrUpdateEnabled);
    if (calibrForm_)
        calibrForm_->SetChartWindow(chartForm_);
    if (karotForm_)
        karotForm_->SetChartWindow(chartForm_);
    connect(chartForm_, &TChartMidiChildForm::StopPollingRequested, &instrument_->Scan,
            [this] { instrument_->Scan.StopPolling(); });
    AttachChildWindow(chartForm_, FormStorage(QStringLiteral("ChartForm.cfg"),
                                              QStringLiteral("ChartMidiChildForm")));
}

TSetupMidiChildForm* TMainMidiForm::SetupMidiChildForm() const {
    return setupWindow_;
}

TChartKarotMidiChildForm* TMainMidiForm::ChartKarotMidiChildForm() const {
    return karotChartForm_;
}

void TMainMidiForm::CreateSetupWindow() {
    setupWindow_ = new TSetupMidiChildForm(instrument_->Link);
    AttachChildWindow(setupWindow_, FormStorage(TSetupMidiChildForm::FormFileName(),
                                                TSetupMidiChildForm::FormSection(),
                                                TSetupMidiChildForm::StoredControls()));
}

void TMainMidiForm::CreateKarotChartWindow() {
    karotChartForm_ = new TChartKarotMidiChildForm;
    AttachChildWindow(karotChartForm_, FormStorage(QStringLiteral("ChartKarotForm.cfg"),
                                                   QStringLiteral("ChartKarotMidiChildForm")));
    if (karotForm_)
        karotForm_->SetLoggingChart(karotChartForm_);
    // Past runs: open on the logging chart, export as CSV.
    TKarotDataActions* data = karotChartForm_->KarotData();
    menuKarot_->addSeparator();
    menuKarot_->addAction(data->ActionOpenKarotData);
    menuKarot_->addAction(data->ActionExportKarotCsv);
    menuKarot_->addAction(data->ActionExportKarotLas);
    connect(menuKarot_, &QMenu::aboutToShow, data, &TKarotDataActions::Refresh);
}

// ---- Gas ratios and gas alarms ----

TGasRatiosForm* TMainMidiForm::GasRatiosForm() const {
    return gasRatiosForm_;
}

TAlarmListForm* TMainMidiForm::AlarmListForm() const {
    return alarmListForm_;
}

void TMainMidiForm::CreateGasWindows() {
    gasRatiosForm_ = new TGasRatiosForm(
        [this] { return karotChartForm_ ? karotChartForm_->KarotSpanIndex() : 0; });
    AttachChildWindow(gasRatiosForm_, FormStorage(QStringLiteral("GasRatiosForm.cfg"),
                                                  QStringLiteral("GasRatiosForm")));

    if (!gasAlarms_) {
        gasAlarms_ = new TGasAlarms(WorkFilePath(QStringLiteral("alarms.log")), this);
        gasAlarms_->SetThresholds(
            LoadAlarmThresholds(WorkFilePath(TSetupMidiChildForm::FormFileName())));
        gasAlarms_->SetRunningSource([] { return KarotRunning(); });
        gasAlarms_->StartChecking();
        if (karotForm_)
            karotForm_->Run().AddOutput(std::make_unique<TAlarmCycleOutput>(*gasAlarms_));
        alarmIndicator_ = new TAlarmIndicator(*gasAlarms_, StatusHint);
        StatusHint->addPermanentWidget(alarmIndicator_);
    }
    alarmListForm_ = new TAlarmListForm(*gasAlarms_);
    AttachChildWindow(alarmListForm_, FormStorage(QStringLiteral("AlarmListForm.cfg"),
                                                  QStringLiteral("AlarmListForm")));
    if (setupWindow_ && setupWindow_->AlarmsPage)
        connect(setupWindow_->AlarmsPage, &TAlarmSettingsPage::Applied, gasAlarms_,
                &TGasAlarms::SetThresholds);

    QMenu* gas = new QMenu(QStringLiteral("Газ"), menuBar());
    gas->setObjectName(QStringLiteral("MenuGas"));
    const auto bringUp = [this](QWidget* form) {
        for (const ChildWindow& child : children_) {
            if (child.form == form && child.subWindow) {
                child.subWindow->showNormal();
                MdiArea->setActiveSubWindow(child.subWindow);
            }
        }
    };
    QAction* ratios = gas->addAction(kGasRatiosCaption);
    ratios->setObjectName(QStringLiteral("MenuGasRatios"));
    connect(ratios, &QAction::triggered, this, [this, bringUp] { bringUp(gasRatiosForm_); });
    QAction* list = gas->addAction(kAlarmListCaption);
    list->setObjectName(QStringLiteral("MenuAlarmList"));
    connect(list, &QAction::triggered, this, [this, bringUp] { bringUp(alarmListForm_); });
    // "Пороги...": the settings window on its page "Тревоги".
    connect(alarmListForm_, &TAlarmListForm::ThresholdsRequested, this, [this, bringUp] {
        if (!setupWindow_)
            return;
        bringUp(setupWindow_);
        setupWindow_->SelectPage(TSetupMidiChildForm::kAlarmsPage);
    });
    gas->addSeparator();
    gas->addAction(alarmListForm_->ActionAcknowledge);
    gas->addAction(alarmListForm_->ActionAcknowledgeAll);
    gas->addAction(alarmListForm_->ActionThresholds);
    // Before "Окно", so the acknowledgement shortcuts answer anywhere in the window.
    QMenu* window = menuBar()->findChild<QMenu*>(QStringLiteral("MenuWindow"));
    menuBar()->insertMenu(window ? window->menuAction() : nullptr, gas);
}

void TMainMidiForm::StartWitsOutput() {
    if (!setupWindow_)
        return;
    TWitsSettings wits = setupWindow_->WitsSettings();
    if (const std::optional<TWitsListen> listen = ParseWitsListen(StartupWitsTcp())) {
        wits.TcpEnabled = true;
        wits.Address = listen->Address;
        wits.Port = listen->Port;
        setupWindow_->WitsPage->SetSettings(wits);
    }
    connect(setupWindow_, &TSetupMidiChildForm::WitsSettingsApplied, witsOutput_,
            &TWitsOutput::Apply);
    witsOutput_->Apply(wits);
}

void TMainMidiForm::ShowWitsStatus() {
    StatusBar2->SetPanelText(
        kWitsPanel, witsOutput_->Active()
                        ? WitsStatusText(witsOutput_->ClientCount(), witsOutput_->LastFrameTime())
                        : QString());
}

void TMainMidiForm::BindSettingsWindow() {
    TSetupMidiChildForm* setup = setupWindow_;
    if (!setup)
        return;
    setup->SetSpectrumChart(chartForm_);
    setup->SetLoggingChart(karotChartForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kPowerPage, powerForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kCalibrPage, calibrForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotChartPage, karotChartForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kSpectrumPage, chartForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotPage, karotForm_);
    setup->SetPageWindow(TSetupMidiChildForm::kNullLinePage, nullForm_);
    setup->BindButton(QStringLiteral("MainActionStart"), ActionStart);
    setup->BindButton(QStringLiteral("MainActionSaveNullLine"), ActionSaveNullLine);
    setup->BindButton(QStringLiteral("MainActionDropNullLine"), ActionDropNullLine);
    if (TKalibrMidiChildForm* karot = karotForm_) {
        // Every cycle reads its settings afresh; the period follows "Обновление, мс ".
        karot->SetCycleSettingsSource([setup = QPointer<TSetupMidiChildForm>(setup)] {
            return setup ? setup->LoggingCycleSettings() : TLoggingCycleSettings{};
        });
        connect(setup, &TSetupMidiChildForm::CarTimeOutChanged, karot,
                &TKalibrMidiChildForm::SetCyclePeriod);
        const QList<std::pair<const char*, QAction*>> buttons = {
            {"KarotActionNew", karot->ActionNew},
            {"KarotActionSetup", karot->ActionSetup},
            {"KarotActionDelete", karot->ActionDelete},
            {"KarotActionUp", karot->ActionUp},
            {"KarotActionDown", karot->ActionDown},
            {"KarotActionPrintGroup", karot->ActionPrintGroup},
            {"KarotActionClearGroup", karot->ActionClearGroup},
            {"KarotActionRunGroup", karot->ActionRunGroup},
            {"KarotActionRunAll", karot->ActionRunAll},
        };
        for (const auto& [name, action] : buttons)
            setup->BindButton(QString::fromLatin1(name), action);
    }
    if (TNullForm* null = nullForm_) {
        const QList<std::pair<const char*, QAction*>> buttons = {
            {"NullActionNew", null->ActionNew},
            {"NullActionSetup", null->ActionSetup},
            {"NullActionDelete", null->ActionDelete},
            {"NullActionForward", null->ActionForward},
            {"NullActionBackward", null->ActionBackward},
        };
        for (const auto& [name, action] : buttons)
            setup->BindButton(QString::fromLatin1(name), action);
    }
    setup->BindButton(QStringLiteral("MainActionStop"), ActionStop);
    if (powerForm_) {
        setup->BindButton(QStringLiteral("PowerActionOn"), powerForm_->ActionOn());
        setup->BindButton(QStringLiteral("PowerActionOff"), powerForm_->ActionOff());
        setup->BindButton(QStringLiteral("PowerActionNakalOn"), powerForm_->ActionNakalOn());
        setup->BindButton(QStringLiteral("PowerActionNakalOff"), powerForm_->ActionNakalOff());
    }
    if (TCalibrMidiChildForm* calibr = calibrForm_) {
        const QList<std::pair<const char*, QAction*>> buttons = {
            {"CalibrActionNew", calibr->ActionNew},
            {"CalibrActionConfig", calibr->ActionConfig},
            {"CalibrActionDelete", calibr->ActionDelete},
            {"CalibrActionForward", calibr->ActionForward},
            {"CalibrActionBackward", calibr->ActionBackward},
            {"CalibrActionPrintGroup", calibr->ActionPrintGroup},
            {"CalibrActionClearSeries", calibr->ActionClearSeries},
            {"CalibrActionStartGroup", calibr->ActionStartGroup},
            {"CalibrActionStartAll", calibr->ActionStartAll},
        };
        for (const auto& [name, action] : buttons)
            setup->BindButton(QString::fromLatin1(name), action);
    }
}

void TMainMidiForm::ConnectReportSources() {
    TSetupReportForm::Sources sources;
    sources.Package = &instrument_->Package;
    sources.Chart = chartForm_;
    sources.GridKalibr = calibrForm_ ? calibrForm_->GridKalibr() : nullptr;
    sources.PowerGrid = powerForm_ ? powerForm_->Grid() : nullptr;
    sources.KarotRanges = [this] {
        QList<TReportRange> ranges;
        if (!karotForm_)
            return ranges;
        for (int i = 0; i < KarotCount(); ++i)
            ranges.append({GridRowTexts(*karotForm_->GridKarot(), i), KarotStartCode(i),
                           KarotEndCode(i), quint32(KarotColor(i)), KarotName(i), KarotPercent(i)});
        return ranges;
    };
    sources.Gas = [this]() -> std::optional<TGasComposition> {
        // The analysis lives with the logging window's run.
        if (!karotForm_ || !gasAnalysis_ || !gasAnalysis_->Last().Time.isValid())
            return std::nullopt;
        return gasAnalysis_->Last();
    };
    sources.MdiArea = MdiArea;
    setupReportForm_->SetSources(sources);
}

// A child whose form has a fixed width or height keeps it in its frame too, whatever a stored
// placement or a tile asks for (the power window is fixed, the calibration window is fixed in
// width).
void TMainMidiForm::KeepFixedExtent(QMdiSubWindow* sub, QWidget* form) {
    const QMargins frame = sub->contentsMargins();
    if (form->minimumWidth() == form->maximumWidth())
        sub->setFixedWidth(form->minimumWidth() + frame.left() + frame.right());
    if (form->minimumHeight() == form->maximumHeight())
        sub->setFixedHeight(form->minimumHeight() + frame.top() + frame.bottom());
}

QMdiSubWindow* TMainMidiForm::AttachChildWindow(QWidget* form, const FormStorage& storage) {
    QMdiSubWindow* sub = MdiArea->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(form->windowIcon());
    KeepFixedExtent(sub, form);
    FormStorage::TrackNormalPlacement(sub);
    storage.Restore(form);
    children_.append({form, sub, storage});
    return sub;
}

void TMainMidiForm::SelectSettingsPage(int page) {
    // A negative page selects nothing.
    if (setupWindow_)
        setupWindow_->SelectPage(page);
    emit SettingsPageSelected(page);
}

QList<QWidget*> TMainMidiForm::ChildWindows() const {
    QList<QWidget*> forms;
    for (const ChildWindow& child : children_) {
        if (child.form)
            forms.append(child.form);
    }
    return forms;
}

void TMainMidiForm::ShowChildWindows() {
    // The last one shown ends up in front.
    const QList<QWidget*> order = {
        setupWindow_, chartForm_, powerForm_, karotForm_, calibrForm_, karotChartForm_, nullForm_,
    };
    QList<QWidget*> rest = ChildWindows();
    for (QWidget* form : order) {
        if (form) {
            FormStorage::ShowRestored(form);
            rest.removeAll(form);
        }
    }
    for (QWidget* form : rest)
        FormStorage::ShowRestored(form);
}

void TMainMidiForm::DestroyChildWindow(QWidget* form) {
    for (qsizetype i = 0; i < children_.size(); ++i) {
        if (children_[i].form != form)
            continue;
        ChildWindow child = children_.takeAt(i);
        if (child.form)
            child.storage.Save(child.form);
        // The form goes first, while its subwindow still stands around it.
        delete child.form.data();
        delete child.subWindow.data();
        return;
    }
}

void TMainMidiForm::DestroyChildWindows() {
    const QList<QWidget*> order = {
        calibrForm_, karotForm_, karotChartForm_, chartForm_, powerForm_, setupWindow_, nullForm_,
    };
    for (QWidget* form : order) {
        if (form)
            DestroyChildWindow(form);
    }
    while (!children_.isEmpty())
        DestroyChildWindow(children_.first().form);
}

void TMainMidiForm::StopChildTimers() {
    if (karotForm_)
        karotForm_->GrafUpdateTimer()->stop();
    if (calibrForm_)
        calibrForm_->GrafUpdateTimer()->stop();
    if (chartForm_)
        chartForm_->SetSpectrUpdateEnabled(false);
}

QString TMainMidiForm::HintUnderMouse(QWidget* widget) const {
    // The hint of the control, or of the nearest control around it that has one.
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->statusTip().isEmpty())
            return widget->statusTip();
        if (!widget->toolTip().isEmpty())
            return widget->toolTip();
        if (widget == this)
            break;
    }
    return QString();
}

bool TMainMidiForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && StatusHint)
            StatusHint->showMessage(HintUnderMouse(widget));
        return false;
    }
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        for (const ChildWindow& child : children_) {
            if (!sub || child.subWindow != sub || !child.form)
                continue;
            // A child window lives for the whole run: closing it lets it do what it does on
            // closing, then only minimises it.
            QCloseEvent formClose;
            QCoreApplication::sendEvent(child.form, &formClose);
            sub->showMinimized();
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window menu ----

void TMainMidiForm::N45Click() {
    QMdiSubWindow* sub = nullptr;
    for (const ChildWindow& child : children_) {
        if (child.form && child.form == setupWindow_)
            sub = child.subWindow;
    }
    if (!sub) {
        N45->setChecked(!N45->isChecked());
        return;
    }
    if (sub->isMinimized() || sub->isMaximized()) {
        sub->showNormal();
        N45->setChecked(true);
    } else {
        sub->showMinimized();
        N45->setChecked(false);
    }
}

void TMainMidiForm::TileChildWindows(Qt::Orientation orientation) {
    // Horizontally: full-width windows one below another; vertically: side by side. Minimised
    // windows stay where they are.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized())
            sub->showNormal();
        QRect rect;
        if (orientation == Qt::Horizontal) {
            const int top = area.height() * i / n;
            const int bottom = area.height() * (i + 1) / n;
            rect = QRect(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n;
            const int right = area.width() * (i + 1) / n;
            rect = QRect(left, 0, right - left, area.height());
        }
        sub->setGeometry(rect);
    }
}
