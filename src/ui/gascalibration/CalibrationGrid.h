#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// The grids of the gas calibration window: the certificate, the signal spreads, the verification.

// A grid with these column headers, no row headers, columns as wide as their contents.
QTableWidget* MakeCalibrationGrid(QWidget* parent, const QString& name, const QStringList& headers);
// Puts text into a cell, editable or not, in a colour when one is given.
void SetCalibrationCell(QTableWidget& grid, int row, int column, const QString& text,
                        bool editable = false, const QColor& color = QColor());
