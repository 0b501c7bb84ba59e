#include "ui/calibration/CalibrGrid.h"

#include "core/calibration/CalibrTable.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"
#include "ui/spectrum/ChartColour.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

namespace {

QString CutText(float value, int decimals) {
    return FormatGeneral(CutFloatDecimals(value, decimals));
}

QStringList RowTexts(const TCalibrData& range) {
    return {
        CutText(range.StartMass(), 3),
        CutText(range.StartAmplitude(), 4),
        CutText(range.EndMass(), 3),
        CutText(range.EndAmplitude(), 4),
        CutText(range.Lambda(), 3),
        CutText(range.DelayTime(), 3),
        CutText(range.RegistrationTime(), 3),
        QString::number(range.VisualResolution()),
        QString::number(range.BaseIncrement()),
        QString::number(range.GroupColor()),
    };
}

void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

} // namespace

void SetupCalibrGrid(QTableWidget& grid) {
    grid.setColumnCount(kCalibrGridColumns);
    grid.setRowCount(1);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setDefaultSectionSize(68);
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setDefaultSectionSize(16);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setDragEnabled(false);
    grid.setTabKeyNavigation(false);
    grid.setItemDelegateForColumn(kCalibrColorColumn, new TCalibrColorDelegate(&grid));
}

void FillCalibrGrid(QTableWidget& grid) {
    const int count = int(CalibrCount());
    grid.setRowCount(count > 0 ? count : 1);
    if (count == 0) {
        for (int column = 0; column < grid.columnCount(); ++column)
            SetCell(grid, 0, column, QString());
        return;
    }
    for (int row = 0; row < count; ++row) {
        const QStringList texts = RowTexts(CalibrAt(row));
        for (int column = 0; column < kCalibrGridColumns; ++column)
            SetCell(grid, row, column, texts[column]);
    }
}

void TCalibrColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const int row = index.row();
    if (index.column() != kCalibrColorColumn || row < 0 || row >= int(CalibrCount()))
        return;
    const QColor color = ColorFromTColor(CalibrColor(row));
    painter->save();
    painter->fillRect(option.rect.adjusted(2, 2, -2, -2), color);
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    painter->restore();
}
