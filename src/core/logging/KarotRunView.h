#pragma once

#include <QString>

// What the logging run shows outside the chart; the ranges window implements it.
class TKarotRunView {
public:
    virtual ~TKarotRunView() = default;
    // The text of one cell of GridKarot: column 7 (percentage) or 10 (intensity) of a row.
    virtual void SetGridCell(int row, int column, const QString& text) = 0;
    // Panel 5 of the main window's StatusBar2.
    virtual void SetStatusText(const QString& text) = 0;
};
