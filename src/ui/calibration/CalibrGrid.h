#pragma once

#include <QStyledItemDelegate>

class QTableWidget;

// The calibration grid GridKalibr: one row per range of the calibration table, ten columns
// (masses, amplitudes, lambda, times, resolution, base increment, colour).
constexpr int kCalibrGridColumns = 10;
constexpr int kCalibrColorColumn = 9;

// Gives the grid its columns, sizes, selection mode and the colour column's painter.
void SetupCalibrGrid(QTableWidget& grid);

// Writes the table into the grid, one row per range; an empty table leaves one empty row.
void FillCalibrGrid(QTableWidget& grid);

// Paints the colour column over its text with each range's colour.
class TCalibrColorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
