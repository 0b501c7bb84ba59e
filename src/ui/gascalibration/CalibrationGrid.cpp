/*
 * Creates the tables of the gas calibration window and fills their cells. MakeCalibrationGrid runs
 * once for each table. SetCalibrationCell runs for each cell written, and each time it puts in a
 * new item that takes the place of whatever the table held there.
 */
#include "ui/gascalibration/CalibrationGrid.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget* MakeCalibrationGrid(QWidget* parent, const QString& name,
                                  const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void SetCalibrationCell(QTableWidget& grid, int row, int column, const QString& text, bool editable,
                        const QColor& color) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                            : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An invalid colour, which is the default, leaves the item's foreground as the table draws it.
    if (color.isValid())
        item->setForeground(color);
    grid.setItem(row, column, item);
}
