/*
 * Fills a range grid with the calibration table, one row per entry in the order CalibrAt gives,
 * and paints the colour column as a swatch. SetupCalibrGrid must run first so the columns and the
 * colour delegate exist; FillCalibrGrid can then be rerun whenever the table changes. The delegate
 * reads the colour from the table at paint time, not from the cell text.
 */
#include "ui/calibration/CalibrGrid.h"

#include "core/calibration/CalibrTable.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"
#include "ui/spectrum/ChartColour.h"
#include "ui/widgets/RangeGrid.h"

#include <QPainter>
#include <QTableWidget>

namespace {

// Cuts to the given decimals before general formatting.
QString CutText(float value, int decimals) {
    return FormatGeneral(CutFloatDecimals(value, decimals));
}

// Masses, lambda and times keep three decimals and amplitudes four; the last three integers are
// written as they are.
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

} // namespace

void SetupCalibrGrid(QTableWidget& grid) {
    SetupRangeGrid(grid, kCalibrGridColumns, 1);
    grid.setItemDelegateForColumn(kCalibrColorColumn, new TCalibrColorDelegate(&grid));
}

void FillCalibrGrid(QTableWidget& grid) {
    const int count = int(CalibrCount());
    // An empty table keeps one blank row.
    grid.setRowCount(count > 0 ? count : 1);
    if (count == 0) {
        for (int column = 0; column < grid.columnCount(); ++column)
            SetRangeGridCell(grid, 0, column, QString());
        return;
    }
    for (int row = 0; row < count; ++row) {
        const QStringList texts = RowTexts(CalibrAt(row));
        for (int column = 0; column < kCalibrGridColumns; ++column)
            SetRangeGridCell(grid, row, column, texts[column]);
    }
}

void TCalibrColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The normal cell is painted first. Only rows present in the table get a swatch over it, so
    // the blank row of an empty table stays plain.
    QStyledItemDelegate::paint(painter, option, index);
    const int row = index.row();
    if (index.column() != kCalibrColorColumn || row < 0 || row >= int(CalibrCount()))
        return;
    const QColor color = ColorFromTColor(CalibrColor(row));
    painter->save();
    // The fill is inset by 2 px and the outline by 1 px, with -2 on the right and bottom to allow
    // for the pen width. Save and restore keep this pen and brush from reaching other cells.
    painter->fillRect(option.rect.adjusted(2, 2, -2, -2), color);
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    painter->restore();
}
