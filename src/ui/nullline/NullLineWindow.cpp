#include "ui/nullline/NullLineWindow.h"

#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"
#include "ui/shell/ActionGuard.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEditWidth = 68;
constexpr int kGridColumns = 3;

QLabel* MakeCaption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->setFixedWidth(kEditWidth);
    return label;
}

QDoubleSpinBox* MakeMassEdit(QWidget* parent, const char* name, double minimum, double maximum,
                             int decimals, double initial) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDecimals(decimals);
    edit->setRange(minimum, maximum);
    edit->setSingleStep(0.05);
    edit->setValue(initial);
    edit->setKeyboardTracking(false);
    edit->setFixedWidth(kEditWidth);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A mass as the grid shows it: cut (not rounded) to two decimals, in the locale's form.
QString MassText(float mass) {
    return FormatGeneral(CutFloatDecimals(mass, 2));
}

void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

} // namespace

TNullForm::TNullForm(QWidget* parent) : TMidiChildForm(kSettingsPage, parent) {
    setObjectName(QStringLiteral("NullForm"));
    setWindowTitle(QStringLiteral("Нулевая линия"));
    setFixedWidth(219);
    setMinimumHeight(154);
    setMaximumHeight(QWIDGETSIZE_MAX);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(BuildEditFields());

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("GridNullLine"));
    grid_->setColumnCount(kGridColumns);
    grid_->setRowCount(1);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultSectionSize(kEditWidth);
    grid_->horizontalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setDefaultSectionSize(16);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->setMinimumHeight(2 * 16 + 4);
    layout->addWidget(grid_, 1);

    BuildActions();
    BuildPopupMenu();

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

QStringList TNullForm::StoredControls() {
    return {QStringLiteral("RxSpinEdit7.Value"), QStringLiteral("RxSpinEdit5.Value"),
            QStringLiteral("ComboBox1.Text"), QStringLiteral("ComboBox1.ItemIndex")};
}

QWidget* TNullForm::BuildEditFields() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(2);

    startMass_ = MakeMassEdit(panel, "RxSpinEdit7", 0.05, 200, 2, 1);
    endMass_ = MakeMassEdit(panel, "RxSpinEdit5", 0.01, 250, 3, 0.164);
    subtract_ = new QComboBox(panel);
    subtract_->setObjectName(QStringLiteral("ComboBox1"));
    subtract_->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
    subtract_->setCurrentIndex(0);
    subtract_->setFixedWidth(kEditWidth);

    const struct {
        QWidget* control;
        QString caption;
    } fields[] = {
        {startMass_, QStringLiteral("Начальная\nмасса\n(а.е.м.)")},
        {endMass_, QStringLiteral("Конечная\nмасса\n(а.е.м.)")},
        {subtract_, QStringLiteral("Вычитать \nиз спектра\n(да/нет)")},
    };
    int column = 0;
    for (const auto& field : fields) {
        layout->addWidget(MakeCaption(panel, field.caption), 0, column);
        layout->addWidget(field.control, 1, column, Qt::AlignHCenter);
        ++column;
    }
    layout->setColumnStretch(column, 1);
    return panel;
}

void TNullForm::BuildActions() {
    const struct {
        QAction** action;
        const char* name;
        QString caption;
        QKeySequence shortcut;
        void (TNullForm::*execute)();
    } rows[] = {
        {&ActionNew, "ActionNew", QStringLiteral("Создать"), QKeySequence(),
         &TNullForm::ActionNewExecute},
        {&ActionSetup, "ActionSetup", QStringLiteral("Изменить "), QKeySequence(),
         &TNullForm::ActionSetupExecute},
        {&ActionDelete, "ActionDelete", QStringLiteral("Удалить"),
         QKeySequence(Qt::CTRL | Qt::Key_Delete), &TNullForm::ActionDeleteExecute},
        // Ctrl+Up and Ctrl+Down reach these two through the window's key preview.
        {&ActionForward, "ActionForward", QStringLiteral("Вверх"), QKeySequence(),
         &TNullForm::ActionForwardExecute},
        {&ActionBackward, "ActionBackward", QStringLiteral("Вниз"), QKeySequence(),
         &TNullForm::ActionBackwardExecute},
    };
    for (const auto& row : rows) {
        auto* action = new QAction(row.caption, this);
        action->setObjectName(QLatin1String(row.name));
        action->setShortcut(row.shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, row.execute);
        addAction(action);
        *row.action = action;
    }
}

void TNullForm::BuildPopupMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu_->addActions({ActionNew, ActionSetup, ActionDelete});
    popupMenu_->addSeparator();
    popupMenu_->addActions({ActionForward, ActionBackward});
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
}

// --- Grid and edit fields ------------------------------------------------------------------

void TNullForm::FillNullLineGrid() {
    const int count = int(NullLineCount());
    {
        // Refilling moves no selection of its own: the selected row stays the window's.
        const QSignalBlocker blocker(grid_);
        grid_->setRowCount(std::max(count, 1));
        for (int row = 0; row < count; ++row) {
            const TNullLine& range = NullLineAt(row);
            SetCell(*grid_, row, 0, MassText(range.StartMass()));
            SetCell(*grid_, row, 1, MassText(range.EndMass()));
            SetCell(*grid_, row, 2,
                    range.Subtract() != 0 ? QStringLiteral("Да") : QStringLiteral("Нет"));
        }
        if (count == 0) {
            for (int column = 0; column < kGridColumns; ++column)
                SetCell(*grid_, 0, column, QString());
        }
        // After a delete of the last row the selection stays on a row that exists, and the
        // operations act on the row the operator sees highlighted.
        selectedRow_ = std::clamp(selectedRow_, 0, grid_->rowCount() - 1);
        grid_->setCurrentCell(selectedRow_, std::max(selectedColumn_, 0));
    }
    grid_->viewport()->update();
}

void TNullForm::ShowNullLineInEditors(int index) {
    if (index < 0 || index >= int(NullLineCount()))
        return;
    const TNullLine& range = NullLineAt(index);
    startMass_->setValue(range.StartMass());
    endMass_->setValue(range.EndMass());
    subtract_->setCurrentIndex(range.Subtract() == 1 ? 0 : 1);
}

void TNullForm::GridCellSelected(int row, int column) {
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
    double start = startMass_->value();
    if (start > 200)
        start = 200;
    if (start <= 0.05)
        start = 0.05;
    double end = endMass_->value();
    if (!(end > start))
        end = start + 0.05;
    const quint8 subtract = subtract_->currentIndex() == 0 ? 1 : 0;
    return {float(start), float(end), subtract};
}

void TNullForm::SaveTable() {
    if (SaveNullLineTable())
        moved_ = false;
}

void TNullForm::SaveAndRefill() {
    SaveTable();
    FillNullLineGrid();
}

// --- Actions -------------------------------------------------------------------------------

void TNullForm::ActionNewExecute() {
    TActionGuard running(ActionNew);
    const EditedRange range = EditedValues();
    InsertNullLine(selectedRow_, range.startMass, range.endMass, range.subtract);
    SaveAndRefill();
}

void TNullForm::ActionSetupExecute() {
    TActionGuard running(ActionSetup);
    const EditedRange range = EditedValues();
    if (AskYesNo(QStringLiteral("нулевая линия"), QStringLiteral("Изменить запись ?")))
        ChangeNullLine(selectedRow_, range.startMass, range.endMass, range.subtract);
    SaveAndRefill();
}

void TNullForm::ActionDeleteExecute() {
    TActionGuard running(ActionDelete);
    if (AskYesNo(QStringLiteral("Нулевая линия"), QStringLiteral("Удалить запись ?")))
        DeleteNullLine(selectedRow_);
    SaveAndRefill();
}

void TNullForm::MoveSelected(bool up) {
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

bool TNullForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            QAction* action = key->key() == Qt::Key_Up ? ActionForward : ActionBackward;
            if (action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return TMidiChildForm::eventFilter(watched, event);
}

void TNullForm::closeEvent(QCloseEvent* event) {
    SaveTable();
    QWidget::closeEvent(event);
}
