/*
 * Implements the logging ranges window: the constructor builds the grid, a row of editors sized to
 * the grid's columns, the actions, the key handling and popup menu, the spectrum-chart range
 * actions and the start gate, then loads and shows the logging table. The new, change and delete
 * actions write the editors or the current row into the table through StoreFromEditors or
 * DeleteKarotRecord, save the table and refill the grid; moves only set orderMoved_, which
 * SaveMovedOrder turns into a save on closing or destruction. A run goes to the session through
 * RunFrom, whose callback names the run in the status panel and starts the live redraw timer. The
 * session reaches the grid and status panel back through SetGridCell and SetStatusText.
 */
#include "ui/logging/LoggingRangesWindow.h"

#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/logging/KarotGrid.h"
#include "ui/spectrum/RangeChartActions.h"
#include "ui/widgets/ColorPickerButton.h"
#include "ui/widgets/FieldEditors.h"
#include "ui/widgets/RangeGrid.h"
#include "ui/widgets/RangePopupMenu.h"
#include "ui/widgets/RangeTableKeys.h"
#include "ui/windowbase/ActionGuard.h"
#include "ui/windowbase/ActionTable.h"
#include "ui/windowbase/Hint.h"
#include "ui/windowbase/MainStatusPanels.h"
#include "ui/windowbase/StartGateActions.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Caption of the yes/no questions asked before a record is changed or deleted.
const QString kCaption = QStringLiteral("Каротаж");

} // namespace

// The order of the steps matters: the grid comes first because BuildEditors reads its column
// widths, and BuildActions must run before keys_, the popup menu, chartRanges_->Connect and
// startGate_, which are handed the QAction pointers it fills and would otherwise receive nullptr.
TKalibrMidiChildForm::TKalibrMidiChildForm(TInstrument& instrument, TLoggingSession& session,
                                           MainStatusPanels& status, QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent), instrument_(instrument), session_(session),
      status_(status) {
    setObjectName(QStringLiteral("KalibrMidiChildForm"));
    setWindowTitle(QStringLiteral("Каротаж"));
    setFixedWidth(772);
    setMinimumHeight(155);

    // The grid's eleven columns and its scroll bar fill the fixed width.
    const TRangeTableFrame frame = MakeRangeTableFrame(this, 2);
    grid_ = AddRangeGrid(frame, "GridKarot");
    SetupKarotGrid(*grid_);
    SetHint(grid_, QStringLiteral("блица всех доступных диапазонов масс каротажа (от 1 до 30 )."));

    BuildEditors(frame.Fields);
    BuildActions();
    keys_ = std::make_unique<TRangeTableKeys>(grid_, ActionUp, ActionDown);
    SetKeyPreview(keys_->Preview());
    // Enter moves through the editors in this order; the colour button is not part of the walk.
    keys_->SetEnterWalk({startMass_, endMass_, resolution_, name_, embedding_, inKarot_, inSum_});
    popupMenu_ =
        MakeRangePopupMenu(this, {ActionNew, ActionSetup, ActionDelete}, {ActionUp, ActionDown},
                           {ActionPrintGroup, ActionClearGroup, ActionBrashAll, ActionClearAll},
                           {ActionRunGroup, ActionRunAll});
    // Logging range k is shown on demand on series 32 + k and redrawn live on 62 + k, both from
    // the code after its start but for the selected range alone.
    chartRanges_ = new TRangeChartActions(
        this, {kKarotGroupSeries, [] { return std::min(KarotCount(), kGroupSeriesCount); },
               [](int range) {
                   // Each range index becomes its start code, end code and colour; the count
                   // lambda above caps the ranges drawn at kGroupSeriesCount even when the table
                   // holds more.
                   return TChartRange{int(KarotStartCode(range)), int(KarotEndCode(range)),
                                      quint32(KarotColor(range))};
               },
               [this] { return currentRow_; }, 1});
    chartRanges_->Connect(ActionPrintGroup, ActionClearGroup, ActionBrashAll, ActionClearAll);

    // A calibration start keeps the run actions off until it has ended and stops the redraw; a
    // calibration of all ranges ends the logging run before anything else.
    startGate_ = new TStartGateActions(instrument_.StartGate, this, {ActionRunGroup, ActionRunAll},
                                       chartRanges_->Timer(), [this](bool allRanges) {
                                           if (allRanges)
                                               session_.Stop();
                                       });
    // The window is passed both as the view and as its QObject; the destructor passes nullptr for
    // both so the session stops calling a window that is going away.
    session_.SetRangesView(this, this);

    // Both signals lead to GridCellSelected: currentCellChanged alone does not fire when the
    // operator clicks the row that is already current, and cellClicked covers that case so the
    // editors are reloaded.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { GridCellSelected(row); });
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { GridCellSelected(row); });

    // Creation: the table loaded (the calibration is loaded by now) and shown.
    ClearKarotTable();
    LoadKarotTable();
    FillGrid();
    currentRow_ = 0;
}

// The session is stopped and detached before anything else, so no further cycle writes into a grid
// that is being destroyed.
TKalibrMidiChildForm::~TKalibrMidiChildForm() {
    // The run ends with its window, as the operator sees it.
    session_.Stop();
    session_.SetRangesView(nullptr, nullptr);
    chartRanges_->Timer()->stop();
    SaveMovedOrder();
}

// These names match the objectName values set in BuildEditors; the two yes/no combo boxes are not
// among them.
QStringList TKalibrMidiChildForm::StoredControls() {
    return {QStringLiteral("RxSpinEdit1"), QStringLiteral("RxSpinEdit7"),
            QStringLiteral("RxSpinEdit8"), QStringLiteral("RxSpinEdit9"),
            QStringLiteral("Edit1"),       QStringLiteral("JvOfficeColorButton1")};
}

void TKalibrMidiChildForm::SetChartWindow(TSpectrumSeriesSink* chart) {
    chartRanges_->SetChart(chart);
}

QTimer* TKalibrMidiChildForm::GrafUpdateTimer() const {
    return chartRanges_->Timer();
}

void TKalibrMidiChildForm::StopPeriodicWork() {
    chartRanges_->Timer()->stop();
}

void TKalibrMidiChildForm::SetLoggingChart(TKarotChartSink* chart) {
    // dynamic_cast gives nullptr when chart is null or is not a QObject, so the session may
    // receive a sink without an object.
    session_.SetLoggingChart(chart, dynamic_cast<QObject*>(chart));
}

QTimer* TKalibrMidiChildForm::Timer1() const {
    // The cycle timer belongs to the session, not to this window; the window only exposes it.
    return &session_.CycleTimer();
}

TKarotRun& TKalibrMidiChildForm::Run() {
    return session_.Run();
}

void TKalibrMidiChildForm::BuildEditors(QWidget* panel) {
    QGridLayout* layout = MakeFieldRowLayout(panel);

    startMass_ = MakeDoubleEdit(panel, "RxSpinEdit8", 0.05, 200, 0.05, 2, 1);
    endMass_ = MakeDoubleEdit(panel, "RxSpinEdit9", 1.05, 2001, 0.05, 2, 1.05);
    resolution_ = MakeIntegerEdit(panel, "RxSpinEdit7", 1024, 4096, 1024, 1024);
    name_ = new QLineEdit(QStringLiteral("Нет"), panel);
    name_->setObjectName(QStringLiteral("Edit1"));
    // The name cannot be longer than the record's name field, so StoreFromEditors never passes a
    // longer text.
    name_->setMaxLength(TKarrotData::kNameSize);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    color_ = new TColorPickerButton(panel);
    color_->setObjectName(QStringLiteral("JvOfficeColorButton1"));
    // The colour button takes the spin box's height, so every editor in the row has the same
    // height.
    color_->setFixedHeight(startMass_->sizeHint().height());
    embedding_ = MakeDoubleEdit(panel, "RxSpinEdit1", 0.001, 100, 0.01, 3, 1);
    // StoreFromEditors stores flag 1 for index 0 of these choices and 0 for any other index.
    inKarot_ = MakeYesNoChoice(panel, "ComboBox1");
    inSum_ = MakeYesNoChoice(panel, "ComboBox2");

    // One editor over each grid column, as wide as the column.
    struct Field {
        int column;
        QWidget* control;
        const char* caption;
        const char* hint;
    };
    const Field table[] = {
        {0, startMass_, "Начальная\nмасса\n(а.е.м.)",
         "Начальная масса сканируемого диапазона масс (от 0,05 до 200 а.е.м)."},
        {1, endMass_, "Конечная\nмасса\n(а.е.м.)",
         "Начальная масса сканируемого диапазона (от начальной массы до 200 а.е.м)."},
        {2, resolution_, "Визуальное\nразрешение\n(отн.ед.)",
         "Количесттво условных точек на диапазон  от 1 до 200 а.е.м  для данного диапазона масс "
         "(от 1024 до 4096 отн.ед.)."},
        {3, name_, "Название \nдиапазона", "Название массового диапазона (до 20 символов)."},
        {4, color_, "Цвет\nсоединения\nна графике",
         "вет диапазона масс на графике спектра при его принудительном отображении."},
        {5, embedding_, "Степень\nвложения\nв спектр",
         "Степень вложения диапазона в более легкие соединения (развал при ионизации)."},
        {7, nullptr, "Процентный \nсостав (%)", ""},
        {8, inKarot_, "Включить\nв каротаж.",
         "Отображать ли данный диапазон на графике каротажа  в процессе каротажа."},
        {9, inSum_, "Включать в\nсуммарный\nпроцент.",
         "Включать ли процент содержания в анализируемой среде данного диапазона в сумарный (по "
         "всем доступным диапазонам)."},
        {10, nullptr, "Текущая\nинтенсивн.\n(отн.ед.)", ""},
    };
    // Every caption and editor is fixed to the width of its grid column, so the editor row lines
    // up with the columns of the grid below it.
    for (const Field& field : table) {
        const int width = grid_->columnWidth(field.column);
        layout->addWidget(MakeFieldCaption(panel, QString::fromUtf8(field.caption), width), 0,
                          field.column);
        if (field.control) {
            field.control->setFixedWidth(width);
            layout->addWidget(field.control, 1, field.column);
            SetHint(field.control, QString::fromUtf8(field.hint));
        }
    }
    // The separator column gets the grid's width as its minimum, so the captions to its right stay
    // over their grid columns.
    layout->setColumnMinimumWidth(kKarotColSeparator, grid_->columnWidth(kKarotColSeparator));
    // Extra width goes to the column after the last grid column, so the field columns keep their
    // widths.
    layout->setColumnStretch(kKarotGridColumns, 1);
}

void TKalibrMidiChildForm::BuildActions() {
    // Each entry gives the member to fill, the object name, the text, the shortcut, the hint and
    // the slot; the four chart actions have no slot because chartRanges_->Connect wires them in
    // the constructor.
    CreateActionTable<TKalibrMidiChildForm>(
        this,
        {
            {&ActionNew, "ActionNew", "Создать ", QKeySequence(Qt::CTRL | Qt::Key_Insert),
             "Создать новый диапазон масс для каротажа.", &TKalibrMidiChildForm::ActionNewExecute},
            {&ActionSetup, "ActionSetup", "Изменить", QKeySequence(Qt::CTRL | Qt::Key_S),
             "Сохранить изменения в текущего диапазона масс.",
             &TKalibrMidiChildForm::ActionSetupExecute},
            {&ActionDelete, "ActionDelete", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete),
             "Удалить диапазон масс.", &TKalibrMidiChildForm::ActionDeleteExecute},
            {&ActionRunAll, "ActionRunAll", "Всем", QKeySequence(Qt::CTRL | Qt::Key_A),
             "Проинициализировать и загрузить  все массовые диапазоны масс в ДИРОН и запустить "
             "каротаж.",
             &TKalibrMidiChildForm::ActionRunAllExecute},
            {&ActionRunGroup, "ActionRunGroup", "Текущему", QKeySequence(Qt::CTRL | Qt::Key_O),
             "Проинициализировать и загрузить текущий массовый диапазон масс в ДИРОН и запустить "
             "каротаж.",
             &TKalibrMidiChildForm::ActionRunGroupExecute},
            {&ActionUp, "ActionUp", "Вверх", QKeySequence(),
             "<b>Передвинуть</b> запись <br><b>вверх</b> на позицию.",
             &TKalibrMidiChildForm::ActionUpExecute},
            {&ActionDown, "ActionDown", "Вниз", QKeySequence(),
             "<b>Передвинуть</b> запись <br><b>вниз</b> на позицию",
             &TKalibrMidiChildForm::ActionDownExecute},
            {&ActionPrintGroup, "ActionPrintGroup", "Отобразить",
             QKeySequence(Qt::CTRL | Qt::Key_P),
             "Вывести спектр текущего диапазона масс на график спектра.", nullptr},
            {&ActionClearGroup, "ActionClearGroup", "Очистить", QKeySequence(Qt::CTRL | Qt::Key_C),
             "Скрыть спектр текущего массового диапазона.", nullptr},
            {&ActionBrashAll, "ActionBrashAll", "Отобразить все спектры", QKeySequence(), "",
             nullptr},
            {&ActionClearAll, "ActionClearAll", "Очистить все спектры", QKeySequence(), "",
             nullptr},
        });
}

// --- Grid and editors ---------------------------------------------------------------------

void TKalibrMidiChildForm::FillGrid() {
    // Without the blocker, refilling the grid and setting the current cell would call
    // GridCellSelected and overwrite the editors with the stored record.
    const QSignalBlocker blocker(grid_);
    FillKarotGrid(*grid_);
    // After a delete, currentRow_ can point past the end of the table, or the table can be empty;
    // in that case no cell is selected.
    if (currentRow_ >= 0 && currentRow_ < grid_->rowCount())
        grid_->setCurrentCell(currentRow_, 0);
}

void TKalibrMidiChildForm::ShowRecordInEditors(int index) {
    // Guards against indexes that the table no longer holds.
    if (index < 0 || index >= KarotCount())
        return;
    const TKarotEditorValues values = KarotEditorValues(index);
    startMass_->setValue(values.StartMass);
    endMass_->setValue(values.EndMass);
    resolution_->setValue(values.Resolution);
    name_->setText(values.Name);
    color_->SetStoredColor(quint32(values.Color));
    embedding_->setValue(values.Embedding);
    inKarot_->setCurrentIndex(values.InKarotChoice);
    inSum_->setCurrentIndex(values.InSumChoice);
}

void TKalibrMidiChildForm::GridCellSelected(int row) {
    // A row of -1 comes from currentCellChanged when the grid has been cleared; it leaves
    // currentRow_ and the editors unchanged.
    if (row < 0)
        return;
    currentRow_ = row;
    ShowRecordInEditors(row);
}

void TKalibrMidiChildForm::SetGridCell(int row, int column, const QString& text) {
    SetKarotGridCell(*grid_, row, column, text);
}

void TKalibrMidiChildForm::SetStatusText(const QString& text) {
    status_.SetStatusBar2Text(kScanTextPanel, text);
    // Processing events lets the new text be painted while the caller, such as a running cycle,
    // still holds the event loop.
    QCoreApplication::processEvents();
}

// --- Table actions ------------------------------------------------------------------------

void TKalibrMidiChildForm::StoreFromEditors(bool change) {
    TakeTypedValues();
    // The end mass is kept above the start mass; for example, start 10 and end 8 become start 10
    // and end 10.05.
    if (startMass_->value() >= endMass_->value())
        endMass_->setValue(startMass_->value() + 0.05);
    const float startMass = float(startMass_->value());
    const float endMass = float(endMass_->value());
    const qint32 resolution = resolution_->value();
    const QString name = name_->text();
    const float embedding = float(embedding_->value());
    const qint32 color = qint32(color_->StoredColor());
    const quint8 inKarot = inKarot_->currentIndex() == 0 ? 1 : 0;
    const quint8 inSum = inSum_->currentIndex() == 0 ? 1 : 0;
    // A new record is inserted at the current row, with zeros for the fields the editors do not
    // supply; only a change asks the operator first.
    if (!change) {
        InsertKarotRecord(currentRow_, startMass, endMass, resolution, name, embedding, color, 0.0f,
                          0.0f, inKarot, inSum, 0);
    } else if (AskYesNo(kCaption, QStringLiteral("Изменить запись ?"))) {
        ChangeKarotRecord(currentRow_, startMass, endMass, resolution, name, color, embedding,
                          inKarot, inSum);
    }
    // The save and the refill also run when the operator answers no to the change question.
    SaveTable();
    FillGrid();
}

void TKalibrMidiChildForm::SaveTable() {
    // orderMoved_ is cleared only by a successful save, so a pending move is tried again when the
    // window closes.
    if (SaveKarotTable())
        orderMoved_ = false;
}

void TKalibrMidiChildForm::SaveMovedOrder() {
    // Only a table the operator has reordered is written: a table loaded short (ranges the
    // calibration no longer covers are left out) must not replace the file on its own.
    if (orderMoved_)
        SaveTable();
}

void TKalibrMidiChildForm::ActionNewExecute() {
    TActionGuard running(ActionNew);
    StoreFromEditors(false);
}

void TKalibrMidiChildForm::ActionSetupExecute() {
    TActionGuard running(ActionSetup);
    StoreFromEditors(true);
}

void TKalibrMidiChildForm::ActionDeleteExecute() {
    TActionGuard running(ActionDelete);
    if (AskYesNo(kCaption, QStringLiteral("Удалить запись ?")))
        DeleteKarotRecord(currentRow_);
    // As with a change, the table is saved even when the delete is declined.
    SaveTable();
    // Keeps the row inside the shrunk table: with 5 ranges, deleting row 4 leaves 4 ranges and
    // currentRow_ becomes 3; an empty table gives 0.
    if (currentRow_ >= KarotCount())
        currentRow_ = std::max(0, KarotCount() - 1);
    FillGrid();
}

void TKalibrMidiChildForm::MoveCurrent(bool up) {
    int selectRow = currentRow_;
    // Up is passed as 1 and down as 0; orderMoved_ is set only when the move succeeds and the
    // selected row actually changes, so a move at the top or bottom edge leaves nothing to save.
    if (MoveKarotRecord(currentRow_, up ? 1 : 0, &selectRow) && selectRow != currentRow_) {
        currentRow_ = selectRow;
        orderMoved_ = true;
    }
    FillGrid();
}

void TKalibrMidiChildForm::ActionUpExecute() {
    TActionGuard running(ActionUp);
    MoveCurrent(true);
}

void TKalibrMidiChildForm::ActionDownExecute() {
    TActionGuard running(ActionDown);
    MoveCurrent(false);
}

// --- Runs ---------------------------------------------------------------------------------

void TKalibrMidiChildForm::RunFrom(int index, QAction* own) {
    // Both held until the start has ended: the run actions stay off meanwhile.
    auto running = std::make_shared<TActionGuard>(own);
    // An index below zero means a run of all ranges, and the pass is opened with that meaning.
    auto pass = std::make_shared<TStartGateActions::Pass>(*startGate_, index < 0);
    // The callback may come after the window has been destroyed; the QPointer then becomes null
    // and the callback does nothing.
    QPointer<TKalibrMidiChildForm> self(this);
    // The callback holds copies of both shared pointers, so the guard and the pass live as long as
    // the session keeps the callback, and are released when the last copy goes.
    session_.Start(index, [self, running, pass, index] {
        if (!self)
            return;
        // Whatever the outcome: the panel names the run and the ranges are redrawn live.
        self->SetStatusText(index < 0 ? QStringLiteral("Каротаж всех групп")
                                      : QStringLiteral("Каротаж группы"));
        self->chartRanges_->Timer()->start();
    });
}

void TKalibrMidiChildForm::ActionRunAllExecute() {
    // -1 selects every range in the table instead of a single row.
    RunFrom(-1, ActionRunAll);
}

void TKalibrMidiChildForm::ActionRunGroupExecute() {
    RunFrom(currentRow_, ActionRunGroup);
}

void TKalibrMidiChildForm::SetCyclePeriod(int milliseconds) {
    session_.SetCyclePeriod(milliseconds);
}

void TKalibrMidiChildForm::Timer1Timer() {
    session_.Cycle();
}

// --- Spectrum chart -----------------------------------------------------------------------

void TKalibrMidiChildForm::GrafUpdateTimerTimer() {
    chartRanges_->Redraw();
}

// --- Keys, menu, closing ------------------------------------------------------------------

void TKalibrMidiChildForm::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens at the screen position of the click, with the run, move and chart actions it
    // was built with.
    popupMenu_->exec(event->globalPos());
}

void TKalibrMidiChildForm::closeEvent(QCloseEvent* event) {
    // The new order of a move reaches the file when the window closes (it then only minimises).
    chartRanges_->Timer()->stop();
    // Because SaveTable clears orderMoved_ after a successful save, the destructor's second
    // SaveMovedOrder writes nothing more.
    SaveMovedOrder();
    TMidiChildForm::closeEvent(event);
}
