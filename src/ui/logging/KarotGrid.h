#pragma once

#include <QStyledItemDelegate>

class QTableWidget;

// The logging ranges grid GridKarot: one row per logging range, eleven columns (masses,
// resolution, name, colour, embedding, a separator, percentage, the two choices, intensity).

// Gives the grid its columns, widths, row height, selection mode and the painted columns.
void SetupKarotGrid(QTableWidget& grid);

// Writes the table into the grid, one row per range; the intensity column keeps its texts.
void FillKarotGrid(QTableWidget& grid);

// Sets the text of one cell, creating the cell when it has none yet.
void SetKarotGridCell(QTableWidget& grid, int row, int column, const QString& text);

// Paints the colour column in each range's colour and the separator column as a raised bar.
class TKarotGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
