/*
 * Implements the calibration window: the constructor builds the grid, the hidden sync panel, the
 * actions, the key handling and the row of edit fields, then loads the calibration table and fills
 * the grid. Selecting a cell records selectedRow_ and copies that range into the edit fields. The
 * table actions read the edits back through StoreFromEditors, or call the table's move and delete
 * operations with selectedRow_, and then refill the grid; inserts, changes and deletes also save
 * the table. Scan actions go through StartScanOf, which holds an action guard and a start-gate
 * pass until StartCalibrScan reports its end, and then restarts the live redraw. The sync panel's
 * button adds its shifts to both amplitudes and triggers ActionConfig, so a correction is stored
 * like a manual change.
 */
#include "ui/calibration/CalibrWindow.h"

#include "core/acquisition/ScanStart.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/calibration/CalibrGrid.h"
#include "ui/calibration/CalibrRowDrag.h"
#include "ui/calibration/CalibrSyncPanel.h"
#include "ui/spectrum/RangeChartActions.h"
#include "ui/widgets/ColorPickerButton.h"
#include "ui/widgets/FieldEditors.h"
#include "ui/widgets/RangeGrid.h"
#include "ui/widgets/RangePopupMenu.h"
#include "ui/widgets/RangeTableKeys.h"
#include "ui/windowbase/ActionGuard.h"
#include "ui/windowbase/ActionTable.h"
#include "ui/windowbase/Hint.h"
#include "ui/windowbase/MainScanCommands.h"
#include "ui/windowbase/MainStatusPanels.h"
#include "ui/windowbase/StartGateActions.h"
#include "ui/windowbase/StatusPanelsLoadProgress.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString kCaption = QStringLiteral("Калибровка");
constexpr int kEditWidth = 68;

// The amplitude edits are computed from the masses: they are shown greyed but stay editable.
void ShowGreyed(QWidget* edit) {
    // Copies the disabled text colour into the active Text role, so the edit looks greyed while it
    // stays enabled and accepts input.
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

    // The frame supplies the outer layout, which takes the grid and the sync panel, and the Fields
    // widget that BuildEditFields fills.
    const TRangeTableFrame frame = MakeRangeTableFrame(this, 4);
    grid_ = AddRangeGrid(frame, "GridKalibr");
    SetupCalibrGrid(*grid_);
    SetHint(grid_, QStringLiteral("Таблица всех доступных калибровочных диапазонов масс (от 1 до "
                                  "30 )."));

    syncPanel_ = new TCalibrSyncPanel(this);
    frame.Layout->addWidget(syncPanel_);
    connect(syncPanel_->ComputeButton(), &QPushButton::clicked, this,
            &TCalibrMidiChildForm::BitBtn1Click);

    // Order matters: BuildActions creates ActionForward and ActionBackward, which TRangeTableKeys
    // takes on the next line, and BuildEditFields calls keys_->Watch and SetEnterWalk, so keys_
    // must exist before it runs.
    BuildActions();
    keys_ = std::make_unique<TRangeTableKeys>(grid_, ActionForward, ActionBackward);
    SetKeyPreview(keys_->Preview());
    BuildEditFields(frame.Fields);
    // The context menu gets four groups of actions, and ActionRoll is appended after the last
    // group.
    popupMenu_ = MakeRangePopupMenu(
        this, {ActionNew, ActionConfig, ActionDelete}, {ActionForward, ActionBackward},
        {ActionPrintGroup, ActionClearSeries, ActionBrashAll, ActionClearAll},
        {ActionStartGroup, ActionStartAll});
    popupMenu_->addAction(ActionRoll);

    // The callbacks read the calibration table and selectedRow_ each time they run, so ranges that
    // are inserted, moved or deleted later are seen without rebuilding chartRanges_.
    chartRanges_ = new TRangeChartActions(
        this, {kCalibrGroupSeries, [] { return int(CalibrCount()); },
               [](int range) {
                   return TChartRange{int(CalibrStartCode(range)), int(CalibrEndCode(range)),
                                      CalibrColor(range)};
               },
               [this] { return selectedRow_; }});
    // The four chart actions have no slot in the action table; this call gives them their work.
    chartRanges_->Connect(ActionPrintGroup, ActionClearSeries, ActionBrashAll, ActionClearAll);
    startGate_ = new TStartGateActions(instrument_.StartGate, this,
                                       {ActionStartAll, ActionStartGroup}, chartRanges_->Timer());

    // Every change of the current cell, from the mouse, the keys or setCurrentCell, goes to
    // GridCellSelected.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { GridCellSelected(row, column); });
    // The drag object is a child of the grid, which deletes it, and it writes selectedRow_
    // directly through its reference.
    new TCalibrRowDrag(grid_, ActionForward, ActionBackward, selectedRow_);
    keys_->Watch(grid_);
    // The sync panel's edits and button are watched too, so the window's keys also act there.
    for (QWidget* control : syncPanel_->KeyControls())
        keys_->Watch(control);

    // Creation: the sync panel hidden, the first cell selected, the table loaded and shown.
    syncPanel_->hide();
    selectedColumn_ = 0;
    selectedRow_ = 0;
    ClearCalibrTable(); // the table holds what the file holds, also for a window made anew
    LoadCalibrTable();
    FillCalibrGrid(*grid_);
    {
        // With the signal blocked, selecting the first cell does not run GridCellSelected: the
        // edit fields are not overwritten from row 0, and selectedRow_ is already 0.
        const QSignalBlocker blocker(grid_);
        grid_->setCurrentCell(0, 0);
    }
}

TCalibrMidiChildForm::~TCalibrMidiChildForm() {
    // The live redraw stops before the table is saved and the window's members are destroyed.
    chartRanges_->Timer()->stop();
    SaveCalibrTable();
}

void TCalibrMidiChildForm::SetChartWindow(TSpectrumSeriesSink* chart) {
    chartRanges_->SetChart(chart);
}

QTimer* TCalibrMidiChildForm::GrafUpdateTimer() const {
    return chartRanges_->Timer();
}

void TCalibrMidiChildForm::StopPeriodicWork() {
    chartRanges_->Timer()->stop();
}

// The names are the objectName values set in BuildEditFields; for example RxSpinEdit7 (start mass)
// and RxSpinEdit3 (end mass) come before RxSpinEdit2 and RxSpinEdit4, their amplitudes.
QStringList TCalibrMidiChildForm::StoredControls() {
    return {QStringLiteral("RxSpinEdit7"),  QStringLiteral("RxSpinEdit3"),
            QStringLiteral("RxSpinEdit2"),  QStringLiteral("RxSpinEdit4"),
            QStringLiteral("RxSpinEdit5"),  QStringLiteral("RxSpinEdit11"),
            QStringLiteral("RxSpinEdit13"), QStringLiteral("RxSpinEdit1"),
            QStringLiteral("RxSpinEdit6"),  QStringLiteral("JvOfficeColorButton1")};
}

void TCalibrMidiChildForm::BuildEditFields(QWidget* fields) {
    QGridLayout* layout = MakeFieldRowLayout(fields);

    startMass_ = MakeDoubleEdit(fields, "RxSpinEdit7", 0.05, 200, 0.05, 2, 1);
    startAmplitude_ = MakeDoubleEdit(fields, "RxSpinEdit2", 0.00061, 2.5, 0.0001, 4, 1);
    endMass_ = MakeDoubleEdit(fields, "RxSpinEdit3", 1.05, 200, 0.05, 2, 2);
    endAmplitude_ = MakeDoubleEdit(fields, "RxSpinEdit4", 0.0006, 2.5, 0.0001, 4, 2);
    lambda_ = MakeDoubleEdit(fields, "RxSpinEdit5", 0.1, 2, 0.001, 3, 0.164);
    delayTime_ = MakeDoubleEdit(fields, "RxSpinEdit11", 0.015, 50, 0.001, 3, 2);
    registrationTime_ = MakeDoubleEdit(fields, "RxSpinEdit13", 0.3, 255000, 0.001, 3, 0.3);
    visualResolution_ = MakeIntegerEdit(fields, "RxSpinEdit1", 1024, 4096, 1024, 1024);
    baseIncrement_ = MakeIntegerEdit(fields, "RxSpinEdit6", -100, 100, 1, -100);
    groupColor_ = new TColorPickerButton(fields);
    groupColor_->setObjectName(QStringLiteral("JvOfficeColorButton1"));
    // The colour button takes the field width and the spin box's height, so it lines up with the
    // edits in the row.
    groupColor_->setFixedSize(kEditWidth, startMass_->sizeHint().height());
    // Both amplitude edits are greyed, because the mass handlers keep proposing their values.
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
    // Each of the ten entries takes one column, its caption in row 0 and its control centred in
    // row 1, so column k holds table entry k.
    for (const Field& field : table) {
        layout->addWidget(MakeFieldCaption(fields, QString::fromUtf8(field.caption), kEditWidth), 0,
                          column);
        field.control->setFixedWidth(kEditWidth);
        layout->addWidget(field.control, 1, column, Qt::AlignHCenter);
        SetHint(field.control, QString::fromUtf8(field.hint));
        keys_->Watch(field.control);
        ++column;
    }
    // The stretch sits on the column after the last field. In the Enter walk below, each edit's
    // entry is the index of the next one: Enter in the start mass (0) goes to the end mass (2),
    // and the base increment's -1 ends the walk.
    layout->setColumnStretch(column, 1);

    // Enter walks the edit fields in the order of the table's fields (tags 0 ... 8); the
    // greyed amplitude edits are passed over.
    keys_->SetEnterWalk({startMass_, startAmplitude_, endMass_, endAmplitude_, lambda_, delayTime_,
                         registrationTime_, visualResolution_, baseIncrement_},
                        {2, 2, 4, 4, 5, 6, 7, 8, -1});

    // valueChanged also fires on setValue from code, so every mass change, typed or loaded,
    // proposes a new amplitude through AmplitudeForMass.
    connect(startMass_, &QDoubleSpinBox::valueChanged, this,
            &TCalibrMidiChildForm::StartMassChanged);
    connect(endMass_, &QDoubleSpinBox::valueChanged, this, &TCalibrMidiChildForm::EndMassChanged);
}

void TCalibrMidiChildForm::BuildActions() {
    // Each entry binds a member action to its object name, text, shortcut, hint and slot. The four
    // chart actions get nullptr here and are connected by chartRanges_->Connect in the
    // constructor.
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
             nullptr},
            {&ActionClearSeries, "ActionClearSeries", "Очистить ",
             QKeySequence(Qt::CTRL | Qt::Key_C),
             "Убрать с графика спектра выбранный массовый диапазон.", nullptr},
            {&ActionBrashAll, "ActionBrashAll", " Отобразить все спектры ", QKeySequence(), "",
             nullptr},
            {&ActionClearAll, "ActionClearAll", "Очистить все спектры.", QKeySequence(), "",
             nullptr},
            {&ActionRoll, "ActionRoll", "Задать смещение", QKeySequence(), "",
             &TCalibrMidiChildForm::ActionRollExecute},
        });
    // Checkable so that ActionRollExecute can mirror the sync panel's visibility in the checked
    // state.
    ActionRoll->setCheckable(true);
}

// --- Edit fields ---------------------------------------------------------------------------

void TCalibrMidiChildForm::StartMassChanged(double mass) {
    // setValue clamps the proposed amplitude to the edit's range and rounds it to the edit's
    // decimals.
    startAmplitude_->setValue(AmplitudeForMass(mass));
}

void TCalibrMidiChildForm::EndMassChanged(double mass) {
    endAmplitude_->setValue(AmplitudeForMass(mass));
}

void TCalibrMidiChildForm::ShowCalibrInEditors(int index) {
    // An index outside the table, such as -1 after a press outside the rows, leaves the edits as
    // they are.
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
    // For example, a start mass of 0.03 becomes 0.05, and exactly 0.05 is set again unchanged.
    if (startMass_->value() <= 0.05)
        startMass_->setValue(0.05);
    // The end mass must exceed the start mass: a start of 10 and an end of 8 give an end of 10.05,
    // and equal masses get the same 0.05 gap.
    if (!(endMass_->value() > startMass_->value()))
        endMass_->setValue(startMass_->value() + 0.05);

    // The values are read only after the corrections; the doubles are narrowed to float for the
    // table.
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

    // A new range goes to InsertCalibr at the selected row without a question. A change asks
    // first, and a No still saves the table and refills the grid unchanged.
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
    // The table is saved and the grid refilled even when the question is declined.
    if (AskYesNo(kCaption, QStringLiteral("Удалить запись ?")))
        DeleteCalibr(selectedRow_);
    SaveCalibrTable();
    FillCalibrGrid(*grid_);
}

void TCalibrMidiChildForm::MoveSelected(bool up) {
    int newRow = selectedRow_;
    // MoveCalibr reports through its result whether the range moved, and through newRow where it
    // now lies. A refused move leaves selectedRow_ unchanged, which is how TCalibrRowDrag knows to
    // stop its walk.
    if (MoveCalibr(selectedRow_, up, &newRow)) {
        // The selection follows the moved range (and fills the edit fields from it).
        grid_->setCurrentCell(newRow, std::max(selectedColumn_, 0));
        // The std::max above turns a column of -1 into 0, so the grid never gets a negative
        // column.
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
}

void TCalibrMidiChildForm::StartScanOf(int index, QAction* own) {
    // A negative index means all ranges, both for the status text and for the start-gate pass.
    const bool all = index < 0;
    // Both held until the start has ended: the start commands stay off meanwhile.
    auto running = std::make_shared<TActionGuard>(own);
    // Both objects are shared with the end callback, so they stay alive until that callback is
    // destroyed, whether or not it ever reaches the window's code.
    auto pass = std::make_shared<TStartGateActions::Pass>(*startGate_, all);
    // If the window is gone when the start ends, the callback only returns; the guard and the pass
    // are still released along with it.
    QPointer<TCalibrMidiChildForm> self(this);
    StartCalibrScan(index, instrument_.Package, [self, running, pass, all] {
        if (!self)
            return;
        // Whatever the outcome, the panel names the run and the live display follows the board.
        self->ShowStatus(all ? QStringLiteral("Калибровка всех групп")
                             : QStringLiteral("Калибровка группы"));
        self->chartRanges_->Timer()->start();
    });
}

void TCalibrMidiChildForm::ActionStartGroupExecute() {
    // Without a selected range (a press outside the rows) the first range is scanned, as the
    // change rewrites the first range: -1 would otherwise ask for every range.
    StartScanOf(std::max(selectedRow_, 0), ActionStartGroup);
}

void TCalibrMidiChildForm::ActionStartAllExecute() {
    // -1 passes through StartScanOf and StartCalibrScan to PrepareCalibrPoints, where it stands
    // for all ranges.
    StartScanOf(-1, ActionStartAll);
}

bool TCalibrMidiChildForm::StartCalibrScan(int index, TCodePackage& package,
                                           std::function<void()> ended) {
    // The start is described as data, a preparation step plus texts and callbacks into the main
    // window's commands, and is then run by RunScanStart.
    TScanStart start;
    start.TerminateAll = [this] { commands_.ExecuteTerminateAll(); };
    // The preparation captures package by reference, so the package must outlive the start; both
    // callers pass instrument_.Package.
    start.Prepare.push_back({[&package, index] { return PrepareCalibrPoints(package, index); },
                             kCaption,
                             QStringLiteral("Введены неверные начальные данные!\n     Запуск "
                                            "развертки отменен! "),
                             QStringLiteral("Подготовка кодов завершена")});
    start.BoardCaption = kCaption;
    start.InitDoneText = QStringLiteral("Инициализация ДИРОН произведена");
    start.LoadDoneText = QStringLiteral("Загрузка данных завершена");
    start.SetDataLoaded = [this] { commands_.SetDataLoaded(); };
    start.BeginStart = [this] { commands_.BeginStart(); };
    start.StartEnded = [this](const TCommandResult& result) { commands_.StartEnded(result); };
    start.ShowStatus = [this](const QString& text) { ShowStatus(text); };
    start.Ended = std::move(ended);
    // Each run gets a fresh progress reporter on the status panels, and RunScanStart's result is
    // returned as is.
    return RunScanStart(instrument_.Scan, std::make_shared<StatusPanelsLoadProgress>(status_),
                        std::move(start));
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
        // The window only grows: a taller window stays as it is, and hiding the panel never
        // shrinks it.
        if (frame->height() < needed)
            frame->resize(frame->width(), needed);
    }
}

void TCalibrMidiChildForm::BitBtn1Click() {
    TakeTypedValues();
    const auto [startShift, endShift] = syncPanel_->ShowShifts();
    // For example, a start amplitude of 0.5 and a start shift of 0.01 give 0.51; the edit's range
    // and decimals then apply.
    startAmplitude_->setValue(startAmplitude_->value() + startShift);
    endAmplitude_->setValue(endAmplitude_->value() + endShift);
    // ActionConfig runs ActionConfigExecute, which asks before storing. A No keeps the shifted
    // values in the edits but not in the table.
    ActionConfig->trigger();
}

// --- Selection, keys and mouse -------------------------------------------------------------

void TCalibrMidiChildForm::GridCellSelected(int row, int column) {
    if (row < 0)
        return;
    selectedColumn_ = column;
    selectedRow_ = row;
    // With fewer than two rows nothing is copied: a single row is either the empty row of an empty
    // table or a table of one range, and in both cases the edits keep their values.
    if (grid_->rowCount() >= 2)
        ShowCalibrInEditors(row);
}

void TCalibrMidiChildForm::closeEvent(QCloseEvent* event) {
    // The window lives until shutdown: the registry of child windows only minimises it.
    SaveCalibrTable();
    // Saving comes before the base class's handling, so the table is written whatever that
    // handling decides about the window.
    TMidiChildForm::closeEvent(event);
}

void TCalibrMidiChildForm::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens at the event's screen position and blocks until it closes.
    popupMenu_->exec(event->globalPos());
}
