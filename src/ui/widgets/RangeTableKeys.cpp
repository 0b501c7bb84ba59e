/*
 * Filters the keys of a window that edits ranges. HandleKey passes Ctrl+Up and Ctrl+Down to the
 * move actions and sends Enter to HandleEnter, which moves focus between the grid and the fields
 * along the walk set by SetEnterWalk. Watch limits the objects the filter answers for; while
 * nothing is watched it answers for all of them.
 */
#include "ui/widgets/RangeTableKeys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

TRangeTableKeys::TRangeTableKeys(QTableWidget* grid, QAction* up, QAction* down)
    : grid_(grid), up_(up), down_(down) {}

void TRangeTableKeys::SetEnterWalk(const QList<QWidget*>& fields, const QList<int>& next) {
    fields_ = fields;
    next_ = next;
}

void TRangeTableKeys::Watch(QWidget* control) {
    watched_.insert(control);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        if (auto* line = spin->findChild<QLineEdit*>())
            watched_.insert(line);
}

bool TRangeTableKeys::HandleKey(QObject* watched, const QKeyEvent* key) const {
    if (!watched_.isEmpty() && !watched_.contains(watched))
        return false;
    const int code = key->key();
    // Ctrl with any other key, Ctrl+Enter included, is not taken.
    if (key->modifiers() & Qt::ControlModifier) {
        if (code != Qt::Key_Up && code != Qt::Key_Down)
            return false;
        // A disabled action stays as it is; the key is taken all the same.
        (code == Qt::Key_Up ? up_ : down_)->trigger();
        return true;
    }
    if (code != Qt::Key_Return && code != Qt::Key_Enter)
        return false;
    return HandleEnter(watched);
}

bool TRangeTableKeys::HandleEnter(QObject* watched) const {
    if (fields_.isEmpty())
        return false;
    if (watched == grid_) {
        fields_.first()->setFocus(Qt::TabFocusReason);
        return true;
    }
    auto* control = qobject_cast<QWidget*>(watched);
    // A spin box hands its keys to its inner line edit: the walk goes by the spin box.
    if (qobject_cast<QLineEdit*>(control) &&
        qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
        control = control->parentWidget();
    const int index = int(fields_.indexOf(control));
    if (index < 0)
        return false;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->interpretText();
    // With next {2, -1, 0}, Enter in field 0 goes to field 2 and Enter in field 1 goes to the
    // grid. An index past the end of next gets -1 and also goes to the grid.
    const int next = next_.isEmpty() ? index + 1 : next_.value(index, -1);
    if (next < 0 || next >= fields_.size())
        grid_->setFocus(Qt::TabFocusReason);
    else
        fields_[next]->setFocus(Qt::TabFocusReason);
    return true;
}
