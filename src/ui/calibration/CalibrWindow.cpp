#include "ui/calibration/CalibrWindow.h"

#include "core/acquisition/ScanStart.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "core/text/FloatText.h"
#include "ui/calibration/CalibrGrid.h"
#include "ui/shell/ActionGuard.h"
#include "ui/shell/ActionTable.h"
#include "ui/shell/Hint.h"
#include "ui/shell/MainScanCommands.h"
#include "ui/shell/MainStatusPanels.h"
#include "ui/shell/StatusPanelsLoadProgress.h"
#include "ui/spectrum/ChartLocked.h"
#include "ui/widgets/ColorPickerButton.h"
#include "ui/widgets/FieldEditors.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("Калибровка");
constexpr int kEditWidth = 68;
constexpr int kDragThreshold = 5;

QLabel* MakeCaption(QWidget* parent, const QString& text) {
    return MakeFieldCaption(parent, text, kEditWidth);
}

template <typename Edit> Edit* FixedWidth(Edit* edit) {
    edit->setFixedWidth(kEditWidth);
    return edit;
}

// The amplitude edits are computed from the masses: they are shown greyed but stay editable.
void ShowGreyed(QWidget* edit) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
    edit->setPalette(palette);
}

} // namespace

TCalibrMidiChildForm::TCalibrMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                                           MainScanCommands& commands, QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent), instrument_(instrument), status_(status),
      commands_(commands) {
    setObjectName(QStringLiteral("CalibrMidiChildForm"));
    setWindowTitle(QStringLiteral("Калибровка "));
    setFixedWidth(703);
    setMinimumHeight(155);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(fields);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("GridKalibr"));
    SetupCalibrGrid(*grid_);
    grid_->setMinimumHeight(2 * 16 + 4);
    SetHint(grid_, QStringLiteral("Таблица всех доступных калибровочных диапазонов масс (от 1 до "
                                  "30 )."));
    layout->addWidget(grid_, 1);

    syncPanel_ = BuildSyncPanel();
    layout->addWidget(syncPanel_);

    BuildEditFields();
    BuildActions();
    BuildPopupMenu();

    grafUpdateTimer_ = new QTimer(this);
    grafUpdateTimer_->setObjectName(QStringLiteral("GrafUpdateTimer"));
    grafUpdateTimer_->setInterval(kGrafUpdateIntervalMs);
    connect(grafUpdateTimer_, &QTimer::timeout, this, &TCalibrMidiChildForm::GrafUpdateTimerTimer);
    connect(&instrument_.StartGate, &TScanStartGate::StartBegins, this,
            [this](const QObject* starter) { OtherStartBegins(starter); });
    connect(&instrument_.StartGate, &TScanStartGate::StartEnds, this,
            &TCalibrMidiChildForm::OtherStartEnds);

    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { GridCellSelected(row, column); });
    grid_->viewport()->installEventFilter(this);
    WatchKeys(grid_);

    // Creation: the sync panel hidden, the first cell selected, the table loaded and shown.
    syncPanel_->hide();
    selectedColumn_ = 0;
    selectedRow_ = 0;
    ClearCalibrTable(); // the table holds what the file holds, also for a window made anew
    LoadCalibrTable();
    FillCalibrGrid(*grid_);
    {
        const QSignalBlocker blocker(grid_);
        grid_->setCurrentCell(0, 0);
    }
}

TCalibrMidiChildForm::~TCalibrMidiChildForm() {
    grafUpdateTimer_->stop();
    SaveCalibrTable();
}

void TCalibrMidiChildForm::SetChartWindow(TSpectrumSeriesSink* chart) {
    chart_ = chart;
}

void TCalibrMidiChildForm::StopPeriodicWork() {
    grafUpdateTimer_->stop();
}

QStringList TCalibrMidiChildForm::StoredControls() {
    return {QStringLiteral("RxSpinEdit7"),  QStringLiteral("RxSpinEdit3"),
            QStringLiteral("RxSpinEdit2"),  QStringLiteral("RxSpinEdit4"),
            QStringLiteral("RxSpinEdit5"),  QStringLiteral("RxSpinEdit11"),
            QStringLiteral("RxSpinEdit13"), QStringLiteral("RxSpinEdit1"),
            QStringLiteral("RxSpinEdit6"),  QStringLiteral("JvOfficeColorButton1")};
}

void TCalibrMidiChildForm::BuildEditFields() {
    QWidget* fields = findChild<QWidget*>(QStringLiteral("Panel1"));
    auto* layout = new QGridLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(2);

    startMass_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit7", 0.05, 200, 0.05, 2, 1));
    startAmplitude_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit2", 0.00061, 2.5, 0.0001, 4, 1));
    endMass_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit3", 1.05, 200, 0.05, 2, 2));
    endAmplitude_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit4", 0.0006, 2.5, 0.0001, 4, 2));
    lambda_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit5", 0.1, 2, 0.001, 3, 0.164));
    delayTime_ = FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit11", 0.015, 50, 0.001, 3, 2));
    registrationTime_ =
        FixedWidth(MakeDoubleEdit(fields, "RxSpinEdit13", 0.3, 255000, 0.001, 3, 0.3));
    visualResolution_ = FixedWidth(MakeIntegerEdit(fields, "RxSpinEdit1", 1024, 4096, 1024, 1024));
    baseIncrement_ = FixedWidth(MakeIntegerEdit(fields, "RxSpinEdit6", -100, 100, 1, -100));
    groupColor_ = new TColorPickerButton(fields);
    groupColor_->setObjectName(QStringLiteral("JvOfficeColorButton1"));
    groupColor_->setFixedSize(kEditWidth, startMass_->sizeHint().height());
    ShowGreyed(startAmplitude_);
    ShowGreyed(endAmplitude_);

    struct Field {
        QWidget* control;
        const char* caption;
        const char* hint;
    };
    const Field table[] = {
        {startMass_, "Начальная\nмасса\n(а.е.м.)",
         "Начальная масса сканируемого диапазона масс (от 0,05 до 200 а.е.м)."},
        {startAmplitude_, "Начальная\nамплитуда\nВЧ, Вольт",
         "Начальная амплитуда высокой частоты соответствующая начальной массе сканируемого "
         "диапазона (от 0,0006 до 2,5 отн.ед.)."},
        {endMass_, "Конечная\nмасса\n(а.е.м.)",
         "Начальная масса сканируемого диапазона (от начальной массы до 200 а.е.м)."},
        {endAmplitude_, "Конечная\nамплитуда\nВЧ, Вольт",
         "Конечная амплитуда высокой частоты соответствующая конечной массе сканируемого "
         "диапазона (от начальной частоты до 2,5 отн.ед. )."},
        {lambda_, "Лямбда\n(отн.ед.)",
         "Отношение высокочастотных сигналов на данном диапазоне масс (от 0,1  до 2 отн.ед.) ."},
        {delayTime_, "Время\nзадержки\n(мс)",
         "Время задержки на установление реального напряженияв генераторе высокой частоты  для "
         "диапазона масс (от 0,015 до 2 мсек.)."},
        {registrationTime_, "Время\nрегистрации\n(мс)",
         "Время на регистрацию ионов  для диапазона масс (от 0,3 до 255000 мсек.)."},
        {visualResolution_, "Визуальное\nразрешение\n(отн.ед.)",
         "Количесттво условных точек на диапазон  от 1 до 200 а.е.м  для данного диапазона масс "
         "(от 1024 до 4096 отн.ед.)."},
        {baseIncrement_, "Подставка\nамплитуда\n(отн.ед.)",
         "Дополнительный инкремент опорного напряжения для данного диапазона масс (от-100 до 100 "
         "отн.ед.).\r\n "},
        {groupColor_, "Цвет\nгруппы на\nграфике",
         "Цвет диапазона масс на графике спектра при его принудительном отображении."},
    };
    int column = 0;
    for (const Field& field : table) {
        layout->addWidget(MakeCaption(fields, QString::fromUtf8(field.caption)), 0, column);
        layout->addWidget(field.control, 1, column, Qt::AlignHCenter);
        SetHint(field.control, QString::fromUtf8(field.hint));
        WatchKeys(field.control);
        ++column;
    }
    layout->setColumnStretch(column, 1);

    // Tags 0 ... 8: the edit fields in the order of the table's fields.
    enterOrder_ = {startMass_, startAmplitude_,   endMass_,          endAmplitude_, lambda_,
                   delayTime_, registrationTime_, visualResolution_, baseIncrement_};

    connect(startMass_, &QDoubleSpinBox::valueChanged, this,
            &TCalibrMidiChildForm::StartMassChanged);
    connect(endMass_, &QDoubleSpinBox::valueChanged, this, &TCalibrMidiChildForm::EndMassChanged);
}

QFrame* TCalibrMidiChildForm::BuildSyncPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel12"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);

    auto makeMass = [panel](const char* name) {
        auto* edit = new QDoubleSpinBox(panel);
        edit->setObjectName(QLatin1String(name));
        edit->setDecimals(2);
        edit->setRange(0.05, 200);
        edit->setSingleStep(0.05);
        edit->setValue(0.05);
        edit->setKeyboardTracking(false);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    auto makeResult = [panel](const char* name) {
        auto* edit = new QLineEdit(QStringLiteral("0,0"), panel);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    syncStartCurrent_ = makeMass("JvSpinEdit1");
    syncStartNew_ = makeMass("JvSpinEdit4");
    syncEndCurrent_ = makeMass("JvSpinEdit2");
    syncEndNew_ = makeMass("JvSpinEdit3");
    syncStartShift_ = makeResult("JvEdit2");
    syncEndShift_ = makeResult("JvEdit1");

    computeButton_ = new QPushButton(QStringLiteral("Вычислить"), panel);
    computeButton_->setObjectName(QStringLiteral("BitBtn1"));
    connect(computeButton_, &QPushButton::clicked, this, &TCalibrMidiChildForm::BitBtn1Click);

    auto label = [panel](const char* text) {
        auto* caption = new QLabel(QString::fromUtf8(text), panel);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignCenter);
        return caption;
    };
    layout->addWidget(label("Текущее значение"), 0, 1);
    layout->addWidget(label("Новое значение"), 0, 2);
    layout->addWidget(label("Результирующеесмещение масс"), 0, 3);
    layout->addWidget(label("Начальная точка синхронизации"), 1, 0);
    layout->addWidget(label("Конечная точка синхронизации"), 2, 0);
    layout->addWidget(syncStartCurrent_, 1, 1);
    layout->addWidget(syncStartNew_, 1, 2);
    layout->addWidget(syncStartShift_, 1, 3);
    layout->addWidget(syncEndCurrent_, 2, 1);
    layout->addWidget(syncEndNew_, 2, 2);
    layout->addWidget(syncEndShift_, 2, 3);
    layout->addWidget(computeButton_, 1, 4, 2, 1, Qt::AlignVCenter);
    layout->setColumnStretch(5, 1);
    for (QWidget* edit :
         {static_cast<QWidget*>(syncStartCurrent_), static_cast<QWidget*>(syncStartNew_),
          static_cast<QWidget*>(syncEndCurrent_), static_cast<QWidget*>(syncEndNew_)})
        edit->setFixedWidth(90);
    syncStartShift_->setFixedWidth(150);
    syncEndShift_->setFixedWidth(150);
    for (QWidget* control :
         {static_cast<QWidget*>(syncStartCurrent_), static_cast<QWidget*>(syncStartNew_),
          static_cast<QWidget*>(syncEndCurrent_), static_cast<QWidget*>(syncEndNew_),
          static_cast<QWidget*>(computeButton_)})
        WatchKeys(control);
    return panel;
}

void TCalibrMidiChildForm::BuildActions() {
    CreateActionTable<TCalibrMidiChildForm>(
        this,
        {
            {&ActionNew, "ActionNew", "Создать", QKeySequence(Qt::CTRL | Qt::Key_Insert),
             "Создать новый массовый диапазон.", &TCalibrMidiChildForm::ActionNewExecute},
            {&ActionConfig, "ActionConfig", "Изменить ", QKeySequence(Qt::CTRL | Qt::Key_S),
             "Сохранить изменения в параметрах массового диапазона..",
             &TCalibrMidiChildForm::ActionConfigExecute},
            {&ActionDelete, "ActionDelete", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete),
             "Удалить массовый диапазон.", &TCalibrMidiChildForm::ActionDeleteExecute},
            {&ActionForward, "ActionForward", "Вверх", QKeySequence(),
             "Переместить в калибровочной таблице массовый диапазон на одну позицию вверх.",
             &TCalibrMidiChildForm::ActionForwardExecute},
            {&ActionBackward, "ActionBackward", "Вниз", QKeySequence(),
             "Переместить в калибровочной таблице массовый диапазон на одну позицию вниз.",
             &TCalibrMidiChildForm::ActionBackwardExecute},
            {&ActionStartGroup, "ActionStartGroup", "Текущему", QKeySequence(Qt::CTRL | Qt::Key_O),
             "Загрузить текущий массовый диапазон в ДИРОН и запустить снятие спектра.",
             &TCalibrMidiChildForm::ActionStartGroupExecute},
            {&ActionStartAll, "ActionStartAll", "Всем", QKeySequence(Qt::CTRL | Qt::Key_A),
             "Загрузить все массовые диапазоны в ДИРОН и запустить снятие спектра.",
             &TCalibrMidiChildForm::ActionStartAllExecute},
            {&ActionPrintGroup, "ActionPrintGroup", "Отобразить",
             QKeySequence(Qt::CTRL | Qt::Key_P),
             "Отобразить выбранный массовый диапазон на графике спектра соответствующим цветом.",
             &TCalibrMidiChildForm::ActionPrintGroupExecute},
            {&ActionClearSeries, "ActionClearSeries", "Очистить ",
             QKeySequence(Qt::CTRL | Qt::Key_C),
             "Убрать с графика спектра выбранный массовый диапазон.",
             &TCalibrMidiChildForm::ActionClearSeriesExecute},
            {&ActionBrashAll, "ActionBrashAll", " Отобразить все спектры ", QKeySequence(), "",
             &TCalibrMidiChildForm::ActionBrashAllExecute},
            {&ActionClearAll, "ActionClearAll", "Очистить все спектры.", QKeySequence(), "",
             &TCalibrMidiChildForm::ActionClearAllExecute},
            {&ActionRoll, "ActionRoll", "Задать смещение", QKeySequence(), "",
             &TCalibrMidiChildForm::ActionRollExecute},
        });
    ActionRoll->setCheckable(true);
}

void TCalibrMidiChildForm::BuildPopupMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* ranges = popupMenu_->addMenu(QStringLiteral("Диапазон масс ..."));
    ranges->addActions({ActionNew, ActionConfig, ActionDelete});
    QMenu* move = popupMenu_->addMenu(QStringLiteral("Переместить диапазон ..."));
    move->addActions({ActionForward, ActionBackward});
    QMenu* chart = popupMenu_->addMenu(QStringLiteral("Диапазон на графике ..."));
    chart->addActions({ActionPrintGroup, ActionClearSeries, ActionBrashAll, ActionClearAll});
    QMenu* start = popupMenu_->addMenu(QStringLiteral("Запуск по диапазону(ам) ..."));
    start->addActions({ActionStartGroup, ActionStartAll});
    popupMenu_->addAction(ActionRoll);
}

void TCalibrMidiChildForm::WatchKeys(QWidget* control) {
    // The base filters every control of the window; Enter and Ctrl+Up/Down are this window's
    // only in the row of edit fields and the grid. A spin box hands its keys to its inner line
    // edit; both count.
    keyControls_.insert(control);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        if (auto* line = spin->findChild<QLineEdit*>())
            keyControls_.insert(line);
}

// --- Edit fields ---------------------------------------------------------------------------

void TCalibrMidiChildForm::StartMassChanged(double mass) {
    startAmplitude_->setValue(AmplitudeForMass(mass));
}

void TCalibrMidiChildForm::EndMassChanged(double mass) {
    endAmplitude_->setValue(AmplitudeForMass(mass));
}

void TCalibrMidiChildForm::ShowCalibrInEditors(int index) {
    if (index < 0 || index >= int(CalibrCount()))
        return;
    const TCalibrData& range = CalibrAt(index);
    startMass_->setValue(range.StartMass());
    endMass_->setValue(range.EndMass());
    startAmplitude_->setValue(range.StartAmplitude());
    endAmplitude_->setValue(range.EndAmplitude());
    lambda_->setValue(range.Lambda());
    delayTime_->setValue(range.DelayTime());
    registrationTime_->setValue(range.RegistrationTime());
    visualResolution_->setValue(range.VisualResolution());
    baseIncrement_->setValue(range.BaseIncrement());
    groupColor_->SetStoredColor(range.GroupColor());
}

void TCalibrMidiChildForm::StoreFromEditors(bool change) {
    // The corrections go through the edits, so the amplitude edits follow the masses.
    if (startMass_->value() > 200)
        startMass_->setValue(200);
    if (startMass_->value() <= 0.05)
        startMass_->setValue(0.05);
    if (!(endMass_->value() > startMass_->value()))
        endMass_->setValue(startMass_->value() + 0.05);

    const quint32 color = groupColor_->StoredColor();
    const qint32 baseIncrement = baseIncrement_->value();
    const qint32 resolution = visualResolution_->value();
    const float registration = float(registrationTime_->value());
    const float delay = float(delayTime_->value());
    const float lambda = float(lambda_->value());
    const float endAmplitude = float(endAmplitude_->value());
    const float endMass = float(endMass_->value());
    const float startAmplitude = float(startAmplitude_->value());
    const float startMass = float(startMass_->value());
    constexpr quint32 reserved = 65535;
    constexpr float massScale = 1.0f;

    if (!change) {
        InsertCalibr(selectedRow_, startMass, startAmplitude, endMass, endAmplitude, lambda, delay,
                     reserved, registration, massScale, resolution, baseIncrement, color);
    } else if (AskYesNo(kCaption, QStringLiteral("Изменить запись ?"))) {
        ChangeCalibr(selectedRow_, startMass, startAmplitude, endMass, endAmplitude, lambda, delay,
                     reserved, registration, massScale, resolution, baseIncrement, color);
    }
    SaveCalibrTable();
    FillCalibrGrid(*grid_);
}

// --- Table actions -------------------------------------------------------------------------

void TCalibrMidiChildForm::ActionNewExecute() {
    TActionGuard running(ActionNew);
    TakeTypedValues();
    StoreFromEditors(false);
}

void TCalibrMidiChildForm::ActionConfigExecute() {
    TActionGuard running(ActionConfig);
    TakeTypedValues();
    StoreFromEditors(true);
}

void TCalibrMidiChildForm::ActionDeleteExecute() {
    TActionGuard running(ActionDelete);
    if (AskYesNo(kCaption, QStringLiteral("Удалить запись ?")))
        DeleteCalibr(selectedRow_);
    SaveCalibrTable();
    FillCalibrGrid(*grid_);
}

void TCalibrMidiChildForm::MoveSelected(bool up) {
    int newRow = selectedRow_;
    if (MoveCalibr(selectedRow_, up, &newRow)) {
        // The selection follows the moved range (and fills the edit fields from it).
        grid_->setCurrentCell(newRow, std::max(selectedColumn_, 0));
        selectedRow_ = newRow;
    }
    FillCalibrGrid(*grid_);
}

void TCalibrMidiChildForm::ActionForwardExecute() {
    TActionGuard running(ActionForward);
    MoveSelected(true);
}

void TCalibrMidiChildForm::ActionBackwardExecute() {
    TActionGuard running(ActionBackward);
    MoveSelected(false);
}

// --- Scans ---------------------------------------------------------------------------------

void TCalibrMidiChildForm::ShowStatus(const QString& text) {
    status_.SetStatusBar2Text(kScanTextPanel, text);
    QCoreApplication::processEvents();
}

void TCalibrMidiChildForm::StartScanOf(int index, QAction* own) {
    TActionGuard running(own);
    const bool all = index < 0;
    ActionStartAll->setEnabled(false);
    ActionStartGroup->setEnabled(false);
    instrument_.StartGate.Begin(this, all);

    StartCalibrScan(index, instrument_.Package);

    // Whatever the outcome, the panel names the run and the live display follows the board.
    ShowStatus(all ? QStringLiteral("Калибровка всех групп") : QStringLiteral("Калибровка группы"));
    grafUpdateTimer_->start();

    ActionStartAll->setEnabled(true);
    ActionStartGroup->setEnabled(true);
    instrument_.StartGate.End(this);
}

void TCalibrMidiChildForm::OtherStartBegins(const QObject* starter) {
    if (starter == this)
        return;
    ActionStartAll->setEnabled(false);
    ActionStartGroup->setEnabled(false);
    grafUpdateTimer_->stop();
}

void TCalibrMidiChildForm::OtherStartEnds(const QObject* starter) {
    if (starter == this)
        return;
    ActionStartAll->setEnabled(true);
    ActionStartGroup->setEnabled(true);
}

void TCalibrMidiChildForm::ActionStartGroupExecute() {
    // Without a selected range (a press outside the rows) the first range is scanned, as the
    // change rewrites the first range: -1 would otherwise ask for every range.
    StartScanOf(std::max(selectedRow_, 0), ActionStartGroup);
}

void TCalibrMidiChildForm::ActionStartAllExecute() {
    StartScanOf(-1, ActionStartAll);
}

bool TCalibrMidiChildForm::StartCalibrScan(int index, TCodePackage& package) {
    TScanStart start;
    start.TerminateAll = [this] { commands_.ExecuteTerminateAll(); };
    start.Prepare.push_back({[&package, index] { return PrepareCalibrPoints(package, index); },
                             kCaption,
                             QStringLiteral("Введены неверные начальные данные!\n     Запуск "
                                            "развертки отменен! "),
                             QStringLiteral("Подготовка кодов завершена")});
    start.BoardCaption = kCaption;
    start.InitDoneText = QStringLiteral("Инициализация ДИРОН произведена");
    start.LoadDoneText = QStringLiteral("Загрузка данных завершена");
    start.SetDataLoaded = [this] { commands_.SetDataLoaded(); };
    start.Start = [this] { commands_.ExecuteStart(); };
    start.ShowStatus = [this](const QString& text) { ShowStatus(text); };
    StatusPanelsLoadProgress progress(status_);
    return RunScanStart(instrument_.Scan, progress, start);
}

void TCalibrMidiChildForm::GrafUpdateTimerTimer() {
    if (!chart_)
        return;
    TSpectrumSeriesSink& chart = *chart_;
    TChartLocked locked(&chart);
    grafUpdateTimer_->stop();
    for (int s = kTempGroupSeries; s < kTempGroupSeries + kGroupSeriesCount; ++s)
        chart.ClearSeries(s);
    const int count = int(CalibrCount());
    for (int i = 0; i < count; ++i) {
        chart.ClearSeries(kTempGroupSeries + i);
        ShowRangeInSeries(kTempGroupSeries + i, i);
    }
    grafUpdateTimer_->start();
}

// --- Chart actions -------------------------------------------------------------------------

void TCalibrMidiChildForm::ShowRangeInSeries(int series, int range) {
    chart_->ShowPointsInSeries(series, int(CalibrStartCode(range)), int(CalibrEndCode(range)),
                               CalibrColor(range));
}

void TCalibrMidiChildForm::ActionPrintGroupExecute() {
    TActionGuard running(ActionPrintGroup);
    const int row = selectedRow_;
    if (!chart_ || row < 0 || row >= int(CalibrCount()))
        return;
    ShowRangeInSeries(kCalibrGroupSeries + row, row);
}

void TCalibrMidiChildForm::ActionClearSeriesExecute() {
    TActionGuard running(ActionClearSeries);
    const int row = selectedRow_;
    if (!chart_ || row < 0 || row >= kGroupSeriesCount)
        return;
    chart_->ClearSeries(kCalibrGroupSeries + row);
}

void TCalibrMidiChildForm::ActionBrashAllExecute() {
    TActionGuard running(ActionBrashAll);
    if (!chart_)
        return;
    TChartLocked locked(chart_);
    const int count = int(CalibrCount());
    for (int i = 0; i < count; ++i)
        ShowRangeInSeries(kCalibrGroupSeries + i, i);
}

void TCalibrMidiChildForm::ActionClearAllExecute() {
    TActionGuard running(ActionClearAll);
    if (!chart_)
        return;
    TChartLocked locked(chart_);
    for (int s = kCalibrGroupSeries; s < kCalibrGroupSeries + kGroupSeriesCount; ++s)
        chart_->ClearSeries(s);
}

// --- Sync points ---------------------------------------------------------------------------

void TCalibrMidiChildForm::ActionRollExecute() {
    const bool show = syncPanel_->isHidden();
    syncPanel_->setVisible(show);
    ActionRoll->setChecked(show);
    if (show) {
        // Give the window the height the panel needs.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        const int needed = frame->sizeHint().height();
        if (frame->height() < needed)
            frame->resize(frame->width(), needed);
    }
}

void TCalibrMidiChildForm::BitBtn1Click() {
    TakeTypedValues();
    const double startShift = SyncPointShift(syncStartCurrent_->value(), syncStartNew_->value());
    syncStartShift_->setText(FormatGeneral(startShift));
    const double endShift = SyncPointShift(syncEndCurrent_->value(), syncEndNew_->value());
    syncEndShift_->setText(FormatGeneral(endShift));
    startAmplitude_->setValue(startAmplitude_->value() + startShift);
    endAmplitude_->setValue(endAmplitude_->value() + endShift);
    ActionConfig->trigger();
}

// --- Selection, keys and mouse -------------------------------------------------------------

void TCalibrMidiChildForm::GridCellSelected(int row, int column) {
    if (row < 0)
        return;
    selectedColumn_ = column;
    selectedRow_ = row;
    if (grid_->rowCount() >= 2)
        ShowCalibrInEditors(row);
}

bool TCalibrMidiChildForm::HandleKey(QObject* watched, QKeyEvent* key) {
    const int code = key->key();
    if (key->modifiers() & Qt::ControlModifier) {
        if (code == Qt::Key_Up) {
            ActionForward->trigger();
            return true;
        }
        if (code == Qt::Key_Down) {
            ActionBackward->trigger();
            return true;
        }
        return false;
    }
    if (code != Qt::Key_Return && code != Qt::Key_Enter)
        return false;
    if (watched == grid_) {
        startMass_->setFocus(Qt::TabFocusReason);
        return true;
    }
    QWidget* control = qobject_cast<QWidget*>(watched);
    if (qobject_cast<QLineEdit*>(watched) && control->parentWidget())
        control = control->parentWidget();
    // Enter walks the row: the greyed amplitude edits are passed over.
    static const int next[] = {2, 2, 4, 4, 5, 6, 7, 8, -1};
    const int tag = int(enterOrder_.indexOf(control));
    if (tag < 0)
        return false;
    if (next[tag] < 0)
        grid_->setFocus(Qt::TabFocusReason);
    else
        enterOrder_[next[tag]]->setFocus(Qt::TabFocusReason);
    return true;
}

bool TCalibrMidiChildForm::HandleGridMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const int row = grid_->rowAt(pos.y());
        const int column = grid_->columnAt(pos.x());
        selectedRow_ = (row < 0 || column < 0) ? -1 : row;
        dragPressed_ = mouse->button() == Qt::LeftButton;
        dragging_ = false;
        dragOrigin_ = pos;
        return false;
    }
    case QEvent::MouseMove:
        if (!dragPressed_)
            return false;
        if (!dragging_ && (pos - dragOrigin_).manhattanLength() >= kDragThreshold)
            dragging_ = true;
        // While the button is held the grid does not drag its own selection around.
        return true;
    case QEvent::MouseButtonRelease: {
        const bool dropped = dragging_;
        dragPressed_ = false;
        dragging_ = false;
        if (!dropped)
            return false;
        const int target = grid_->rowAt(pos.y());
        if (target < 0)
            return true;
        // Move the range one row at a time until it lies on the target row; a move that leaves
        // the selection where it was ends the walk.
        while (target < selectedRow_) {
            const int before = selectedRow_;
            ActionForward->trigger();
            if (selectedRow_ == before)
                break;
        }
        while (selectedRow_ >= 0 && target > selectedRow_) {
            const int before = selectedRow_;
            ActionBackward->trigger();
            if (selectedRow_ == before)
                break;
        }
        return true;
    }
    default:
        return false;
    }
}

bool TCalibrMidiChildForm::eventFilter(QObject* watched, QEvent* event) {
    // The base watches every widget as it is added, before the grid exists.
    if (grid_ && watched == grid_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return HandleGridMouse(event);
        default:
            break;
        }
    }
    if (event->type() == QEvent::KeyPress && keyControls_.contains(watched) &&
        HandleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return TMidiChildForm::eventFilter(watched, event);
}

void TCalibrMidiChildForm::closeEvent(QCloseEvent* event) {
    SaveCalibrTable();
    // The window lives until shutdown: closing it only minimises it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        event->ignore();
        frame->showMinimized();
        return;
    }
    QWidget::closeEvent(event);
}

void TCalibrMidiChildForm::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu_->exec(event->globalPos());
}
