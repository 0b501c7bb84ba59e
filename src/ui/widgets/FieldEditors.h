#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;

// The editors of a window's row of table fields and the small captions over them.

// The layout of a window's row of fields on panel: each caption in row 0 over its field in row
// 1, no margins, the columns touching, 2 pixels between a caption and its field.
QGridLayout* MakeFieldRowLayout(QWidget* panel);

// A caption of two or three short lines over a field `width` pixels wide.
QLabel* MakeFieldCaption(QWidget* parent, const QString& text, int width);

// Spin edits with their designer name, limits, step and initial value; a typed value counts when
// confirmed (Enter, or an action that takes the typed values).
QDoubleSpinBox* MakeDoubleEdit(QWidget* parent, const char* name, double minimum, double maximum,
                               double step, int decimals, double initial);
// A choice of "Да" (chosen at first) and "Нет".
QComboBox* MakeYesNoChoice(QWidget* parent, const char* name);

// An editor given the width of its column.
template <typename Edit> Edit* FixedWidth(Edit* edit, int width) {
    edit->setFixedWidth(width);
    return edit;
}

QSpinBox* MakeIntegerEdit(QWidget* parent, const char* name, int minimum, int maximum, int step,
                          int initial);
