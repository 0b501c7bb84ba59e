#include "ui/windowbase/Hint.h"

#include <QAction>
#include <QWidget>

QString HintToolTip(const QString& hint) {
    const bool marked = hint.contains(QStringLiteral("<br>"), Qt::CaseInsensitive) ||
                        hint.contains(QStringLiteral("<b>"), Qt::CaseInsensitive);
    if (!marked)
        return hint;
    // Qt takes a text for rich text only when its first line starts with a tag; say it outright.
    // Blanks are kept as typed (hints are laid out with leading blanks).
    return QStringLiteral("<p style=\"white-space:pre\">") + hint + QStringLiteral("</p>");
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(HintToolTip(hint));
    widget->setStatusTip(hint);
}

void SetHint(QAction* action, const QString& hint) {
    action->setToolTip(HintToolTip(hint));
    action->setStatusTip(hint);
}
