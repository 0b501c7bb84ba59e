#pragma once

#include "ui/windowbase/Hint.h"

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <initializer_list>

// One action of a window's table: the member it is kept in, its designer name, caption, shortcut,
// hint (with the hint markup) and handler (none: a shared part of the window runs the action).
template <typename Form> struct TActionRow {
    QAction** Action;
    const char* Name;
    const char* Caption;
    QKeySequence Shortcut;
    const char* Hint;
    void (Form::*Execute)();
};

// Creates a window's actions from its table and adds them to the window, so that their
// shortcuts reach them from anywhere in it (editors included). An action without a hint shows
// its caption as the tool tip.
template <typename Form>
void CreateActionTable(Form* form, std::initializer_list<TActionRow<Form>> rows) {
    for (const TActionRow<Form>& row : rows) {
        auto* action = new QAction(QString::fromUtf8(row.Caption), form);
        action->setObjectName(QLatin1String(row.Name));
        action->setShortcut(row.Shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString hint = QString::fromUtf8(row.Hint);
        SetHint(action, hint);
        if (hint.isEmpty())
            action->setToolTip(action->text());
        if (row.Execute)
            QObject::connect(action, &QAction::triggered, form, row.Execute);
        form->addAction(action);
        *row.Action = action;
    }
}
