/*
 * Keeps an editable table of mass ranges in a grid window and passes every edit to the null-line
 * table module, which owns the data. Creation clears the table, loads it from its file and fills
 * the grid. Selecting a cell records the row and column, and with two or more rows it copies that
 * range into the three edit fields. New, change and delete read the corrected field values, act on
 * the selected row, then save and refill the grid. Up and down moves only set moved_ and refill;
 * they reach the file on the next save, on close or when the window is destroyed.
 */
#include "ui/nullline/NullLineWindow.h"

#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"
#include "ui/widgets/FieldEditors.h"
#include "ui/widgets/RangeGrid.h"
#include "ui/widgets/RangeTableKeys.h"
#include "ui/windowbase/ActionGuard.h"
#include "ui/windowbase/ActionTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// One width shared by every edit field and its caption, so each caption sits over its control.
constexpr int kEditWidth = 68;
constexpr int kGridColumns = 3;

// A mass as the grid shows it: cut (not rounded) to two decimals, in the locale's form.
QString MassText(float mass) {
    return FormatGeneral(CutFloatDecimals(mass, 2));
}

} // namespace

TNullForm::TNullForm(QWidget* parent) : TMidiChildForm(kSettingsPage, parent) {
    setObjectName(QStringLiteral("NullForm"));
    setWindowTitle(QStringLiteral("Нулевая линия"));
    setFixedWidth(219);
    setMinimumHeight(154);
    setMaximumHeight(QWIDGETSIZE_MAX);

    const TRangeTableFrame frame = MakeRangeTableFrame(this, 4);
    BuildEditFields(frame.Fields);
    grid_ = AddRangeGrid(frame, "GridNullLine");
    SetupRangeGrid(*grid_, kGridColumns, 1);

    // BuildActions must run before keys_ is made, since ActionForward and ActionBackward are still
    // null until then; the grid must exist first because both the popup menu and the keys use it.
    BuildActions();
    BuildPopupMenu();
    // Ctrl+Up and Ctrl+Down anywhere in the window; Enter is left to the controls.
    keys_ = std::make_unique<TRangeTableKeys>(grid_, ActionForward, ActionBackward);
    SetKeyPreview(keys_->Preview());

    // The previous row and column are dropped; only the new cell matters to the window.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { GridCellSelected(row, column); });

    // Creation: the first cell selected, the table loaded and shown.
    selectedColumn_ = 0;
    selectedRow_ = 0;
    ClearNullLineTable(); // the table holds what the file holds, also for a window made anew
    LoadNullLineTable();
    FillNullLineGrid();
}

TNullForm::~TNullForm() {
    // A move is kept only in memory until the next save: shutdown saves it too. A table nobody
    // changed leaves the file alone (a table loaded short must not replace it on its own).
    if (moved_)
        SaveTable();
}

// These names must match the object names given to the edit fields in BuildEditFields, so renaming
// a control means renaming its entry here.
QStringList TNullForm::StoredControls() {
    return {QStringLiteral("RxSpinEdit7.Value"), QStringLiteral("RxSpinEdit5.Value"),
            QStringLiteral("ComboBox1.Text"), QStringLiteral("ComboBox1.ItemIndex")};
}

void TNullForm::BuildEditFields(QWidget* panel) {
    QGridLayout* layout = MakeFieldRowLayout(panel);

    startMass_ =
        FixedWidth(MakeDoubleEdit(panel, "RxSpinEdit7", 0.05, 200, 0.05, 2, 1), kEditWidth);
    endMass_ =
        FixedWidth(MakeDoubleEdit(panel, "RxSpinEdit5", 0.01, 250, 0.05, 3, 0.164), kEditWidth);
    subtract_ = FixedWidth(MakeYesNoChoice(panel, "ComboBox1"), kEditWidth);

    const struct {
        QWidget* control;
        QString caption;
    } fields[] = {
        {startMass_, QStringLiteral("Начальная\nмасса\n(а.е.м.)")},
        {endMass_, QStringLiteral("Конечная\nмасса\n(а.е.м.)")},
        {subtract_, QStringLiteral("Вычитать \nиз спектра\n(да/нет)")},
    };
    // Captions go in row 0 and controls in row 1, one column per field: columns 0, 1 and 2.
    int column = 0;
    for (const auto& field : fields) {
        layout->addWidget(MakeFieldCaption(panel, field.caption, kEditWidth), 0, column);
        layout->addWidget(field.control, 1, column, Qt::AlignHCenter);
        ++column;
    }
    // After the loop column is 3, one past the last field, so the spare width goes there and the
    // fields stay packed to the left.
    layout->setColumnStretch(column, 1);
}

void TNullForm::BuildActions() {
    // Each entry gives the field that receives the action, its object name, its caption, its
    // shortcut, an empty string and its slot; only Delete has a shortcut, Ctrl+Delete.
    CreateActionTable<TNullForm>(
        this,
        {
            {&ActionNew, "ActionNew", "Создать", QKeySequence(), "", &TNullForm::ActionNewExecute},
            {&ActionSetup, "ActionSetup", "Изменить ", QKeySequence(), "",
             &TNullForm::ActionSetupExecute},
            {&ActionDelete, "ActionDelete", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), "",
             &TNullForm::ActionDeleteExecute},
            {&ActionForward, "ActionForward", "Вверх", QKeySequence(), "",
             &TNullForm::ActionForwardExecute},
            {&ActionBackward, "ActionBackward", "Вниз", QKeySequence(), "",
             &TNullForm::ActionBackwardExecute},
        });
}

void TNullForm::BuildPopupMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu_->addActions({ActionNew, ActionSetup, ActionDelete});
    popupMenu_->addSeparator();
    popupMenu_->addActions({ActionForward, ActionBackward});
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the context menu position in viewport coordinates, so the point is
    // mapped from the viewport and not from the grid.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
}

// --- Grid and edit fields ------------------------------------------------------------------

void TNullForm::FillNullLineGrid() {
    const int count = int(NullLineCount());
    {
        // Refilling moves no selection of its own: the selected row stays the window's.
        const QSignalBlocker blocker(grid_);
        // An empty table still gets one row, so there is always a current cell; with a count of 0
        // that row is blanked below.
        grid_->setRowCount(std::max(count, 1));
        for (int row = 0; row < count; ++row) {
            const TNullLine& range = NullLineAt(row);
            SetRangeGridCell(*grid_, row, 0, MassText(range.StartMass()), false);
            SetRangeGridCell(*grid_, row, 1, MassText(range.EndMass()), false);
            // Any nonzero Subtract shows as "Да" and zero shows as "Нет".
            SetRangeGridCell(*grid_, row, 2,
                             range.Subtract() != 0 ? QStringLiteral("Да") : QStringLiteral("Нет"),
                             false);
        }
        if (count == 0) {
            for (int column = 0; column < kGridColumns; ++column)
                SetRangeGridCell(*grid_, 0, column, QString(), false);
        }
        // After a delete of the last row the selection stays on a row that exists, and the
        // operations act on the row the operator sees highlighted.
        selectedRow_ = std::clamp(selectedRow_, 0, grid_->rowCount() - 1);
        // Example: three rows with row 2 selected, and row 2 is deleted; selectedRow_ is 2, the
        // grid now has two rows, so the clamp gives 1. The column is raised to 0 in case it is -1.
        // The blocker keeps this from calling GridCellSelected.
        grid_->setCurrentCell(selectedRow_, std::max(selectedColumn_, 0));
    }
    grid_->viewport()->update();
}

void TNullForm::ShowNullLineInEditors(int index) {
    // Out-of-range indexes are ignored, including row 0 of the blank grid shown for an empty
    // table.
    if (index < 0 || index >= int(NullLineCount()))
        return;
    const TNullLine& range = NullLineAt(index);
    startMass_->setValue(range.StartMass());
    endMass_->setValue(range.EndMass());
    // Combo index 0 is "yes", matching EditedValues, which maps index 0 to Subtract 1.
    subtract_->setCurrentIndex(range.Subtract() == 1 ? 0 : 1);
}

void TNullForm::GridCellSelected(int row, int column) {
    // A row of -1 means there is no current cell; the recorded selection stays as it was.
    if (row < 0)
        return;
    selectedColumn_ = column;
    selectedRow_ = row;
    // With a single row the edit fields keep what the operator typed.
    if (grid_->rowCount() >= 2)
        ShowNullLineInEditors(row);
}

TNullForm::EditedRange TNullForm::EditedValues() {
    TakeTypedValues();
    // The start mass is clamped to the range 0.05 to 200; a start of 0.05 or less becomes 0.05.
    double start = startMass_->value();
    if (start > 200)
        start = 200;
    if (start <= 0.05)
        start = 0.05;
    double end = endMass_->value();
    // The end must exceed the start. Example: start 1 and end 0.5 give end 1.05; start 250 becomes
    // 200, so an end of 150 becomes 200.05.
    if (!(end > start))
        end = start + 0.05;
    const quint8 subtract = subtract_->currentIndex() == 0 ? 1 : 0;
    return {float(start), float(end), subtract};
}

void TNullForm::SaveTable() {
    // moved_ is cleared only when the save succeeds, so after a failed save the destructor tries
    // again.
    if (SaveNullLineTable())
        moved_ = false;
}

void TNullForm::SaveAndRefill() {
    // Saving comes first, so the grid is refilled from the table as it was saved.
    SaveTable();
    FillNullLineGrid();
}

// --- Actions -------------------------------------------------------------------------------

void TNullForm::ActionNewExecute() {
    TActionGuard running(ActionNew);
    const EditedRange range = EditedValues();
    // The new range goes in at the selected row's index, and the grid shows it once it has been
    // refilled.
    InsertNullLine(selectedRow_, range.startMass, range.endMass, range.subtract);
    SaveAndRefill();
}

void TNullForm::ActionSetupExecute() {
    TActionGuard running(ActionSetup);
    const EditedRange range = EditedValues();
    // The change needs a yes, but the table is saved and refilled either way, which also writes
    // out any pending move.
    if (AskYesNo(QStringLiteral("нулевая линия"), QStringLiteral("Изменить запись ?")))
        ChangeNullLine(selectedRow_, range.startMass, range.endMass, range.subtract);
    SaveAndRefill();
}

void TNullForm::ActionDeleteExecute() {
    TActionGuard running(ActionDelete);
    // As with a change, a "no" still saves, so a pending move reaches the file here too.
    if (AskYesNo(QStringLiteral("Нулевая линия"), QStringLiteral("Удалить запись ?")))
        DeleteNullLine(selectedRow_);
    SaveAndRefill();
}

void TNullForm::MoveSelected(bool up) {
    // MoveNullLine writes the row's new index back into selectedRow_, so the refill selects the
    // row that was moved. moved_ is set only when it reports a move. Nothing is saved here.
    if (MoveNullLine(selectedRow_, up, &selectedRow_))
        moved_ = true;
    FillNullLineGrid();
}

void TNullForm::ActionForwardExecute() {
    TActionGuard running(ActionForward);
    MoveSelected(true);
}

void TNullForm::ActionBackwardExecute() {
    TActionGuard running(ActionBackward);
    MoveSelected(false);
}

// --- Window --------------------------------------------------------------------------------

void TNullForm::closeEvent(QCloseEvent* event) {
    // Close always saves and, on success, clears moved_, so the destructor does not save a second
    // time.
    SaveTable();
    QWidget::closeEvent(event);
}
