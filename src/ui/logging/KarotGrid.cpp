/*
 * Sets up and fills the logging-ranges QTableWidget from the logging table (KarotCount,
 * KarotGridTexts, KarotColor) and paints two of its columns itself. SetupKarotGrid applies the
 * shared range-grid setup, fixed column widths, scroll bar policies and a white palette, and
 * installs one delegate on the colour and separator columns. FillKarotGrid sets the row count to
 * the table's and writes each row's texts. The delegate reads each range's colour straight from
 * the table, not from the cell.
 */
#include "ui/logging/KarotGrid.h"

#include "core/logging/LoggingTable.h"
#include "ui/spectrum/ChartColour.h"
#include "ui/widgets/RangeGrid.h"

#include <QApplication>
#include <QPainter>
#include <QTableWidget>

void SetKarotGridCell(QTableWidget& grid, int row, int column, const QString& text) {
    SetRangeGridCell(grid, row, column, text);
}

void SetupKarotGrid(QTableWidget& grid) {
    // One width in pixels per column, in column order.
    static const int widths[kKarotGridColumns] = {68, 68, 68, 124, 68, 70, 10, 70, 68, 68, 68};
    SetupRangeGrid(grid, kKarotGridColumns, 0);
    for (int column = 0; column < kKarotGridColumns; ++column)
        grid.setColumnWidth(column, widths[column]);
    grid.setShowGrid(true);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With horizontal scrolling off, the fixed widths above decide how much of the grid is
    // visible.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    grid.setPalette(palette);
    // Parented to the grid, so it is deleted with it; one instance serves both painted columns.
    auto* delegate = new TKarotGridDelegate(&grid);
    grid.setItemDelegateForColumn(kKarotColColor, delegate);
    grid.setItemDelegateForColumn(kKarotColSeparator, delegate);
}

void FillKarotGrid(QTableWidget& grid) {
    const int count = KarotCount();
    grid.setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const QStringList texts = KarotGridTexts(row);
        // Texts beyond the grid's columns are ignored; when a row has fewer texts, the remaining
        // cells keep whatever they held.
        for (int column = 0; column < texts.size() && column < kKarotGridColumns; ++column)
            SetKarotGridCell(grid, row, column, texts[column]);
    }
    // Forces a repaint, because the colour column's look comes from the table, not from any cell
    // text that changed.
    grid.viewport()->update();
}

void TKarotGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int row = index.row();
    // Rows outside the table fall back to the default painting.
    if (KarotCount() == 0 || row < 0 || row >= KarotCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Pen and brush are saved and restored so the painting here does not leak into the next cell.
    painter->save();
    if (index.column() == kKarotColColor) {
        // The default paint comes first, so the selection background shows around the colour
        // block, which is inset by 2 pixels.
        QStyledItemDelegate::paint(painter, option, index);
        const QColor color = ColorFromTColor(quint32(KarotColor(row)));
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2), color);
        painter->setPen(color);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    } else if (index.column() == kKarotColSeparator) {
        // A raised-bar look: white at the top-left edge, the palette's dark colour one pixel lower
        // and to the right, then the button face inset by one pixel on each side.
        const QPalette& palette = QApplication::palette();
        painter->fillRect(option.rect, Qt::white);
        painter->fillRect(option.rect.adjusted(1, 1, 0, 0), palette.color(QPalette::Dark));
        const QRect face = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(face, palette.color(QPalette::Button));
        painter->setPen(palette.color(QPalette::Button));
        painter->drawRect(face.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
