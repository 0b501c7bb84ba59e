/*
 * Builds the body of a window that edits ranges: a vertical layout with a panel of fields, then a
 * grid that takes the spare height. The grid becomes a read-only list of fixed-height rows that is
 * filled cell by cell. MakeRangeTableFrame must come first, because AddRangeGrid adds the grid to
 * its layout below the panel.
 */
#include "ui/widgets/RangeGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 68;
constexpr int kRowHeight = 16;

} // namespace

TRangeTableFrame MakeRangeTableFrame(QWidget* form, int margin) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(4);
    auto* fields = new QWidget(form);
    fields->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(fields);
    return {layout, fields};
}

QTableWidget* AddRangeGrid(const TRangeTableFrame& frame, const char* gridName) {
    // The grid's parent is the form, the panel's parent, so it sits beside the panel and not
    // inside it.
    auto* grid = new QTableWidget(frame.Fields->parentWidget());
    grid->setObjectName(QLatin1String(gridName));
    frame.Layout->addWidget(grid, 1);
    return grid;
}

void SetupRangeGrid(QTableWidget& grid, int columns, int rows) {
    grid.setColumnCount(columns);
    grid.setRowCount(rows);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // A minimum of 1 pixel lets columns and rows be set narrower than the style's default minimum.
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setDragEnabled(false);
    grid.setTabKeyNavigation(false);
    // Room for two rows at the least.
    grid.setMinimumHeight(2 * kRowHeight + 4);
}

void SetRangeGridCell(QTableWidget& grid, int row, int column, const QString& text, bool centred) {
    if (row < 0 || row >= grid.rowCount() || column < 0 || column >= grid.columnCount())
        return;
    QTableWidgetItem* item = grid.item(row, column);
    // Flags and alignment are set only when a cell is created. Later calls change only the text,
    // so centred has no effect on an existing cell.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (centred)
            item->setTextAlignment(Qt::AlignCenter);
        grid.setItem(row, column, item);
    }
    item->setText(text);
}
