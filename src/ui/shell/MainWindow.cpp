#include "ui/shell/MainWindow.h"

#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/ActionGuard.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/Hint.h"
#include "ui/shell/MidiChildForm.h"
#include "ui/shell/SplashWindow.h"
#include "ui/shell/StatusPanelBar.h"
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
    CreateActions();
    // The report set-up dialog lives for the whole run, so what the operator entered stays.
    setupReportForm_ = new TSetupReportForm(this);
    CreateMenus();

    MainFormStorage().Restore(this);
    // The hint line follows the mouse over every control of this window and its children.
    qApp->installEventFilter(this);
}

TMainMidiForm::~TMainMidiForm() {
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

    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    Status = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {100, true}, {154, false}, {50, true}},
        centralWidget());
    Status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(Status);

    StatusBar2 = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {100, true}, {100, true}},
        centralWidget());
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    layout->addWidget(StatusBar2);

    // The progress bar lies over the panel without bevel.
    QLabel* under = Status->Panel(5);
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

    // The null-line commands ActionSaveNullLine (Ctrl+Z) and ActionDropNullLine (Ctrl+X) come
    // here with the null-line window.

    ActionTerminateAll = new QAction(this);
    ActionTerminateAll->setObjectName(QStringLiteral("ActionTerminateAll"));
    connect(ActionTerminateAll, &QAction::triggered, this,
            &TMainMidiForm::ActionTerminateAllExecute);

    for (QAction* action : {ActionStart, ActionStop, ActionTerminateAll})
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

    // "Каротаж" comes here with the logging ranges window.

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
    SetStatusBar2Text(5, text);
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
            chartForm_->ClearSeries(TChartMidiChildForm::kMainSpectrSeries);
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
    // The logging cycle (StopKarot) stops here with the logging run.
    instrument_->Scan.StopPolling();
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
        SplashStatus(QStringLiteral("Модуль калибровки..."));
        CreateCalibrWindow();
        SplashStatus(QStringLiteral("Модуль каротажа..."));
        SplashStatus(QStringLiteral("Модуль отображения каротажа..."));
        SplashStatus(QStringLiteral("Модуль отображения калибровки..."));
        CreateChartWindow();
        SplashStatus(QStringLiteral("Модуль нулевой линии..."));
        SplashStatus(QStringLiteral("Модуль блока питания..."));
        CreatePowerWindow();
        SplashStatus(QStringLiteral("Тестирование закончено"));

        ShowChildWindows();
        ConnectReportSources();
        // The settings window applies its spectrum axis settings to the chart here.

        SplashStatus(QStringLiteral("Запуск программы"));
        Pause(500);
        ProcessPendingEvents();
        CloseSplash();
        // The settings window applies all its settings here.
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

        // The logging ranges window's GrafUpdateTimer stops here with that window.
        SplashStatus(QStringLiteral("Остановка отображения спектров..."));
        if (calibrForm_)
            calibrForm_->GrafUpdateTimer()->stop();
        SplashStatus(QStringLiteral("Модуль отображения спектров..."));
        if (chartForm_)
            chartForm_->SetSpectrUpdateEnabled(false);
        SplashStatus(QStringLiteral("Остановка калибровки..."));
        instrument_->Scan.StopPolling();
        SplashStatus(QStringLiteral("Остановка каротажа..."));
        // The logging cycle (StopKarot) stops here with the logging run.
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

void TMainMidiForm::CreateChartWindow() {
    chartForm_ = new TChartMidiChildForm(*instrument_, *this);
    // The marker timer runs while the spectrum is polled; closing the chart ends the polling.
    connect(&instrument_->Scan, &TScanControl::PollingChanged, chartForm_,
            &TChartMidiChildForm::SetSpectrUpdateEnabled);
    if (calibrForm_)
        calibrForm_->SetChartWindow(chartForm_);
    connect(chartForm_, &TChartMidiChildForm::StopPollingRequested, &instrument_->Scan,
            [this] { instrument_->Scan.StopPolling(); });
    AttachChildWindow(chartForm_, FormStorage(QStringLiteral("ChartForm.cfg"),
                                              QStringLiteral("ChartMidiChildForm")));
}

void TMainMidiForm::ConnectReportSources() {
    TSetupReportForm::Sources sources;
    sources.Package = &instrument_->Package;
    sources.Chart = chartForm_;
    sources.GridKalibr = calibrForm_ ? calibrForm_->GridKalibr() : nullptr;
    sources.PowerGrid = powerForm_ ? powerForm_->Grid() : nullptr;
    // The logging ranges (sources.KarotRanges) come here with the logging ranges window.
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
    // The settings window, once it exists, shows the page (a negative page selects nothing).
    Q_UNUSED(page);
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
        setupWindow_, chartForm_, powerForm_,
        // logging ranges
        calibrForm_,
        // logging chart, null line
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
        calibrForm_,
        // logging ranges, logging chart
        chartForm_, powerForm_, setupWindow_,
        // null line
    };
    for (QWidget* form : order) {
        if (form)
            DestroyChildWindow(form);
    }
    while (!children_.isEmpty())
        DestroyChildWindow(children_.first().form);
}

void TMainMidiForm::StopChildTimers() {
    // The range redraw of the logging ranges window stops here with that window.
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
