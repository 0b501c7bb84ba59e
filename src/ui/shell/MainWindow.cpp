/*
 * Builds the MDI main window: the MDI area, the three stacked status rows with the link indicator
 * and the progress bar, and the menus, followed by the scan actions, the child wiring and the
 * start-up sequence. The window hands status panel access to TStatusPanelBar, child windows to
 * TChildWindowRegistry, the session and settings to TChildWindowWiring, and show and close events
 * to TStartupSequence. The global MainMidiForm names the live window. An application-wide event
 * filter writes the hint of the control under the mouse into the hint line.
 */
#include "ui/shell/MainWindow.h"

#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "core/wits/WitsOutput.h"
#include "ui/shell/ChildWindowRegistry.h"
#include "ui/shell/ChildWindowWiring.h"
#include "ui/shell/LinkIndicator.h"
#include "ui/shell/StartupSequence.h"
#include "ui/windowbase/Hint.h"
#include "ui/windowbase/MidiChildForm.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still names that window.
TMainMidiForm* MainMidiForm = nullptr;

TMainMidiForm::TMainMidiForm(QWidget* parent)
    : QMainWindow(parent), instrument_(std::make_unique<TInstrument>()) {
    // Set before anything else is built, so code reading MainMidiForm during construction already
    // finds this window.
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
        // sub is null when no subwindow is active, and a subwindow whose widget is not a
        // TMidiChildForm selects nothing.
        if (auto* form = sub ? qobject_cast<TMidiChildForm*>(sub->widget()) : nullptr)
            SelectSettingsPage(form->SettingsPage());
    });
    layout->addWidget(MdiArea, 1);
    setCentralWidget(central);
    // Parented to this window, so Qt deletes it; DestroyAll in the destructor empties it earlier.
    children_ = new TChildWindowRegistry(*MdiArea, this);

    // The order matters: the status rows need the central layout set above, the Развертка menu
    // adds ActionStart and ActionStop made by CreateScanActions, and the wiring fills menus_ made
    // by CreateMenus.
    CreateStatusBars();
    CreateScanActions(*this, *instrument_, *this, *children_);
    CreateMenus();
    wiring_ = std::make_unique<TChildWindowWiring>(*this);
    startup_ = std::make_unique<TStartupSequence>(*this, *children_, *wiring_);

    // Runs after CreateMenus, so N45 exists when its stored checked state is applied.
    MainFormStorage().Restore(this);
    // The hint line follows the mouse over every control of this window and its children.
    qApp->installEventFilter(this);
}

TMainMidiForm::~TMainMidiForm() {
    // The WITS output tells this window nothing more on its way out.
    if (TWitsOutput* wits = WitsOutput())
        wits->disconnect(this);
    // The child windows go before the session (with the wiring) and the instrument state they
    // work on.
    children_->DestroyAll();
    // Reset explicitly while MainMidiForm still points here; wiring_ and then instrument_ go
    // afterwards by declaration order.
    startup_.reset();
    if (MainMidiForm == this)
        MainMidiForm = nullptr;
}

FormStorage TMainMidiForm::MainFormStorage() {
    // N45 is the only control kept, so the file holds the placement and whether "Настройка" is
    // checked.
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

    // Safe only because the constructor gave the central widget a QVBoxLayout before calling this.
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    Status = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {100, true}, {154, false}, {50, true}},
        centralWidget());
    Status->setObjectName(QStringLiteral("Status"));
    // Added after MdiArea, so Status sits above StatusBar2 and both sit above the QMainWindow
    // status bar.
    layout->addWidget(Status);

    StatusBar2 = new TStatusPanelBar(
        {{100, true}, {100, true}, {100, true}, {100, true}, {180, true}, {100, true}},
        centralWidget());
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    layout->addWidget(StatusBar2);

    // The progress bar lies over the panel without bevel.
    QLabel* under = Status->Panel(kProgressPanel);
    // A child of the panel label, filling it through its own layout with a 1-pixel margin, so it
    // follows the panel's size.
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

void TMainMidiForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    // The menus of the child windows are filled when those windows are created.
    QMenu* power = bar->addMenu(QStringLiteral("Блок питания"));
    power->setObjectName(QStringLiteral("MenuPower"));
    menus_.PowerSupply = power->addMenu(QStringLiteral("Общее питание"));
    // Disabled until the wiring fills it for the power window.
    menus_.PowerSupply->setEnabled(false);
    menus_.PowerNakal = power->addMenu(QStringLiteral("Накал"));
    menus_.PowerNakal->setEnabled(false);

    QMenu* calibration = bar->addMenu(QStringLiteral("Калибровка"));
    calibration->setObjectName(QStringLiteral("MenuCalibration"));
    for (const QString& title :
         {QStringLiteral("Диапазон масс  ..."), QStringLiteral("Переместить диапазон ..."),
          QStringLiteral("Диапазон на графике"), QStringLiteral("Запуск по диапазону(ам) ...")}) {
        QMenu* submenu = calibration->addMenu(title);
        // Each submenu stays disabled until a child window fills it.
        submenu->setEnabled(false);
        menus_.CalibrationSubmenus.append(submenu);
    }

    menus_.Karot = bar->addMenu(QStringLiteral("Каротаж"));
    menus_.Karot->setObjectName(QStringLiteral("MenuKarot"));
    for (const QString& title :
         {QStringLiteral("Диапазон масс ..."), QStringLiteral("Переместить диапазон ..."),
          QStringLiteral("Диапазон на графике ..."),
          QStringLiteral("Запуск по диапазону(ам) ...")}) {
        QMenu* submenu = menus_.Karot->addMenu(title);
        submenu->setEnabled(false);
        menus_.KarotSubmenus.append(submenu);
    }

    QMenu* scan = bar->addMenu(QStringLiteral("Развертка"));
    scan->setObjectName(QStringLiteral("MenuScan"));
    scan->addAction(ActionStart);
    scan->addAction(ActionStop);

    QMenu* report = bar->addMenu(QStringLiteral("Отчет"));
    report->setObjectName(QStringLiteral("MenuReport"));
    menus_.Report = report->addAction(QStringLiteral("Создать отчет"));
    menus_.Report->setObjectName(QStringLiteral("N50"));

    // "Газ": the gas windows, then the alarms' commands, whose shortcuts answer anywhere in the
    // window.
    menus_.Gas = bar->addMenu(QStringLiteral("Газ"));
    menus_.Gas->setObjectName(QStringLiteral("MenuGas"));
    menus_.Gas->setEnabled(false);
    // Marks where window entries end and the alarm commands begin.
    menus_.GasCommands = menus_.Gas->addSeparator();

    menus_.Window = bar->addMenu(QStringLiteral("Окно"));
    menus_.Window->setObjectName(QStringLiteral("MenuWindow"));
    N45 = menus_.Window->addAction(QStringLiteral("Настройка"));
    N45->setObjectName(QStringLiteral("N45"));
    // Checkable, since its checked state is what MainForm.cfg keeps and N45Click mirrors the
    // settings window's state in it.
    N45->setCheckable(true);
    N45->setChecked(false);
    connect(N45, &QAction::triggered, this, &TMainMidiForm::N45Click);
    menus_.Window->addSeparator();
    QAction* n44 = menus_.Window->addAction(QStringLiteral("Каскад "));
    n44->setObjectName(QStringLiteral("N44"));
    // Cascading goes straight to the MDI area, while tiling goes through the registry.
    connect(n44, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
    menus_.WindowArrange = n44;
    QAction* n42 = menus_.Window->addAction(QStringLiteral("Упорядочить по горизонтали"));
    n42->setObjectName(QStringLiteral("N42"));
    connect(n42, &QAction::triggered, this, [this] { children_->Tile(Qt::Horizontal); });
    QAction* n43 = menus_.Window->addAction(QStringLiteral("Упорядочить по вертикали"));
    n43->setObjectName(QStringLiteral("N43"));
    connect(n43, &QAction::triggered, this, [this] { children_->Tile(Qt::Vertical); });

    QMenu* exit = bar->addMenu(QStringLiteral("Выход "));
    exit->setObjectName(QStringLiteral("MenuExit"));
    QAction* n40 = exit->addAction(QStringLiteral("Выйти из приложения"));
    n40->setObjectName(QStringLiteral("N40"));
    // Exit takes the same path as closing the window: RequestShutdown hands it to the start-up
    // sequence.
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

void TMainMidiForm::ShowWitsStatus() {
    const TWitsOutput* wits = WitsOutput();
    // The panel is emptied when there is no session, no WITS output, or an inactive one.
    StatusBar2->SetPanelText(
        kWitsPanel,
        wits && wits->Active()
            ? WitsStatusText(wits->ClientCount(), wits->LastFrameTime(), wits->RefusedCount())
            : QString());
}

// ---- The logging session ----

TLoggingSession* TMainMidiForm::Session() const {
    // Null while wiring_ has not yet been made in the constructor.
    return wiring_ ? wiring_->Session() : nullptr;
}

TWitsOutput* TMainMidiForm::WitsOutput() const {
    TLoggingSession* session = Session();
    return session ? &session->Wits() : nullptr;
}

// ---- Start-up and shutdown ----

void TMainMidiForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Called after the base handler; spontaneous tells a show coming from the window system apart
    // from one the program made.
    startup_->Shown(event->spontaneous());
}

void TMainMidiForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the start-up sequence does not allow the close
    // yet.
    if (startup_->Close())
        event->accept();
    else
        event->ignore();
}

void TMainMidiForm::RequestShutdown() {
    startup_->RequestShutdown();
}

bool TMainMidiForm::StartupDone() const {
    return startup_->StartupDone();
}

bool TMainMidiForm::ShutdownDone() const {
    return startup_->ShutdownDone();
}

// ---- Child windows ----

QList<QWidget*> TMainMidiForm::ChildWindows() const {
    return children_->Forms();
}

QMdiSubWindow* TMainMidiForm::AttachChildWindow(QWidget* form, const FormStorage& storage) {
    return children_->Attach(form, storage);
}

TGasAlarms* TMainMidiForm::GasAlarms() const {
    TLoggingSession* session = Session();
    return session ? &session->Alarms() : nullptr;
}

TAlarmIndicator* TMainMidiForm::AlarmIndicator() const {
    return wiring_->AlarmIndicator();
}

void TMainMidiForm::SelectSettingsPage(int page) {
    // A negative page selects nothing.
    wiring_->SelectSettingsPage(page);
    emit SettingsPageSelected(page);
}

void TMainMidiForm::N45Click() {
    QMdiSubWindow* sub = children_->SubWindowOf(wiring_->SettingsWindow());
    if (!sub) {
        // The action toggled itself before triggered fired, so without a settings window it is
        // toggled back and nothing changes.
        N45->setChecked(!N45->isChecked());
        return;
    }
    // Minimised or maximised becomes normal and checked; normal becomes minimised and unchecked.
    if (sub->isMinimized() || sub->isMaximized()) {
        sub->showNormal();
        N45->setChecked(true);
    } else {
        sub->showMinimized();
        N45->setChecked(false);
    }
}

// ---- Hints ----

QString TMainMidiForm::HintUnderMouse(QWidget* widget) const {
    // The hint of the control, or of the nearest control around it that has one.
    for (; widget; widget = widget->parentWidget()) {
        // The status tip is preferred over the tool tip, and the search stops at this window so no
        // hint comes from outside it.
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
    // Enter events arrive from every widget in the application; only those inside this window, MDI
    // children included, set the hint, and returning false lets the event go on.
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // StatusHint is checked because the filter runs for every widget in the application.
        if (widget->window() == this && StatusHint)
            StatusHint->showMessage(HintUnderMouse(widget));
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}
