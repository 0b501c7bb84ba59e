#pragma once

#include <QString>

class QAction;
class QWidget;

// Hint texts may carry "<br>" for a line break and "<b>" ... "</b>" for bold. The tool tip
// renders that markup; the hint line of the main window (StatusHint) shows the text as it is.
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);

// The tool tip form of a hint: rich text when it carries the markup, else the text itself.
QString HintToolTip(const QString& hint);
