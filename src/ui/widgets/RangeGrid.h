#pragma once

#include <QString>

class QTableWidget;
class QVBoxLayout;
class QWidget;

// The grid of a window that edits a table of ranges: one row per range, no headers, rows of 16
// pixels, whole rows selected one at a time, nothing edited in place.

// A range-table window's stack: the row of fields Panel1, then the grid, which takes the height.
struct TRangeTableFrame {
    QVBoxLayout* Layout;
    QWidget* Fields;
};
TRangeTableFrame MakeRangeTableFrame(QWidget* form, int margin);
QTableWidget* AddRangeGrid(const TRangeTableFrame& frame, const char* gridName);

// Gives the grid its columns (68 pixels wide until set otherwise), rows and selection mode.
void SetupRangeGrid(QTableWidget& grid, int columns, int rows);

// Sets the text of one cell, creating the cell (selectable, not editable) when it has none yet;
// a cell outside the grid is left alone.
void SetRangeGridCell(QTableWidget& grid, int row, int column, const QString& text,
                      bool centred = true);
