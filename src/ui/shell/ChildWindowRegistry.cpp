/*
 * Keeps a record for each child window of the MDI frame, in the order Attach is called: guarded
 * form and subwindow, form file, show and destroy ranks, and whether it stays unshown. Attach puts
 * a form into the area, restores it from its form file and installs this object as an event
 * filter, so a close only minimises. ShowAll and DestroyAll walk the records in the rank order
 * Ordered builds, and Destroy saves each form before deleting it and its frame. Tile lays the
 * visible, non-minimised subwindows out in equal strips.
 */
#include "ui/shell/ChildWindowRegistry.h"

#include "ui/windowbase/MidiChildForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

TChildWindowRegistry::TChildWindowRegistry(QMdiArea& area, QObject* parent)
    : QObject(parent), area_(area) {}

// Fixed means minimum equals maximum; the frame margins are added so the form inside keeps exactly
// that extent. For example, a form fixed at 300 wide in a frame with 4-pixel side margins gives a
// subwindow 308 wide.
void TChildWindowRegistry::KeepFixedExtent(QMdiSubWindow* sub, QWidget* form) {
    const QMargins frame = sub->contentsMargins();
    if (form->minimumWidth() == form->maximumWidth())
        sub->setFixedWidth(form->minimumWidth() + frame.left() + frame.right());
    if (form->minimumHeight() == form->maximumHeight())
        sub->setFixedHeight(form->minimumHeight() + frame.top() + frame.bottom());
}

QMdiSubWindow* TChildWindowRegistry::Attach(QWidget* form, const FormStorage& storage, int showRank,
                                            int destroyRank, bool hiddenUntilOpened) {
    // The size the form was made with; the MDI area would give its frame the layout's hint.
    const QSize designed = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    // The area's frame starts with the layout's hint, so the designed size was read before this
    // call.
    QMdiSubWindow* sub = area_.addSubWindow(form);
    // The subwindow must survive a close: the event filter turns closing into minimising, and
    // Destroy deletes the frame at shutdown.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(form->windowIcon());
    KeepFixedExtent(sub, form);
    // Only a hidden-until-opened window gets its designed size here, grown by the frame margins
    // and clipped to the viewport; a form never resized gives an invalid size and skips this.
    if (hiddenUntilOpened && designed.isValid())
        sub->resize(designed.grownBy(sub->contentsMargins()).boundedTo(area_.viewport()->size()));
    FormStorage::TrackNormalPlacement(sub);
    // Restore's result sets the unshown flag: a hidden-until-opened window whose form file already
    // has it is shown like the rest.
    const bool stored = storage.Restore(form);
    sub->installEventFilter(this);
    children_.append({form, sub, storage, showRank, destroyRank, hiddenUntilOpened && !stored});
    return sub;
}

QList<QWidget*> TChildWindowRegistry::Forms() const {
    QList<QWidget*> forms;
    for (const Child& child : children_) {
        if (child.form)
            forms.append(child.form);
    }
    return forms;
}

QMdiSubWindow* TChildWindowRegistry::SubWindowOf(const QWidget* form) const {
    for (const Child& child : children_) {
        if (form && child.form == form)
            return child.subWindow;
    }
    return nullptr;
}

void TChildWindowRegistry::BringUp(const QWidget* form) {
    if (QMdiSubWindow* sub = SubWindowOf(form)) {
        sub->showNormal();
        area_.setActiveSubWindow(sub);
    }
}

// rank points to a Child member, so one routine serves both showRank and destroyRank; stable_sort
// keeps creation order among equal ranks. Ranks 2, -1, 0 give the form ranked 0, then 2, then the
// unranked one.
QList<QWidget*> TChildWindowRegistry::Ordered(int Child::*rank) const {
    QList<const Child*> ranked;
    QList<QWidget*> rest;
    for (const Child& child : children_) {
        // Records whose form is already deleted are left out.
        if (!child.form)
            continue;
        if (child.*rank == kUnranked)
            rest.append(child.form);
        else
            ranked.append(&child);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [rank](const Child* a, const Child* b) { return a->*rank < b->*rank; });
    QList<QWidget*> forms;
    for (const Child* child : ranked)
        forms.append(child->form);
    return forms + rest;
}

void TChildWindowRegistry::ShowAll() {
    QList<QWidget*> unshown;
    for (const Child& child : children_) {
        // Unshown windows get their subwindows hidden and are skipped below, while the rest are
        // shown in show order.
        if (child.unshown && child.form) {
            unshown.append(child.form);
            child.subWindow->hide();
        }
    }
    for (QWidget* form : Ordered(&Child::showRank)) {
        if (!unshown.contains(form))
            FormStorage::ShowRestored(form);
    }
}

void TChildWindowRegistry::Destroy(QWidget* form) {
    for (qsizetype i = 0; i < children_.size(); ++i) {
        if (children_[i].form != form)
            continue;
        // The record leaves the list before anything is deleted, and the loop returns at once, so
        // it never goes on over a changed list.
        Child child = children_.takeAt(i);
        // A form already gone is not saved, but its record is still removed and its subwindow
        // deleted.
        if (child.form)
            child.storage.Save(child.form);
        // The form goes first, while its subwindow still stands around it.
        delete child.form.data();
        delete child.subWindow.data();
        return;
    }
}

void TChildWindowRegistry::DestroyAll() {
    // Ordered lists every living form, so this loop handles all of them; the loop after it clears
    // records whose form is already null, which Ordered skipped, because Destroy(nullptr) matches
    // the first null-form record.
    for (QWidget* form : Ordered(&Child::destroyRank))
        Destroy(form);
    while (!children_.isEmpty())
        Destroy(children_.first().form);
}

void TChildWindowRegistry::StopPeriodicWork() {
    for (QWidget* form : Forms()) {
        if (auto* child = qobject_cast<TMidiChildForm*>(form))
            child->StopPeriodicWork();
    }
}

bool TChildWindowRegistry::eventFilter(QObject* watched, QEvent* event) {
    // Only close events on a subwindow in the list are turned aside; every other event passes on.
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        for (const Child& child : children_) {
            if (!sub || child.subWindow != sub || !child.form)
                continue;
            // Closing lets the window do what it does on closing, then only minimises it.
            QCloseEvent formClose;
            // A fresh close event goes to the form so its closeEvent runs; whether the form
            // accepts it is not read, and the subwindow is minimised either way.
            QCoreApplication::sendEvent(child.form, &formClose);
            sub->showMinimized();
            // Ignoring the event and returning true keeps the subwindow open and stops the close
            // from reaching it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TChildWindowRegistry::Tile(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    // Taken in creation order; hidden and minimised subwindows keep their places.
    for (QMdiSubWindow* sub : area_.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = area_.viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        // A maximised window is brought back to normal so the strip geometry applies.
        if (sub->isMaximized())
            sub->showNormal();
        QRect rect;
        if (orientation == Qt::Horizontal) {
            // Edges come from height * i / n, so the strips cover the viewport with no gaps and
            // the rounding spreads over them: height 100 with 3 windows gives edges 0, 33, 66, 100
            // and strips 33, 33, 34.
            const int top = area.height() * i / n;
            const int bottom = area.height() * (i + 1) / n;
            rect = QRect(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n;
            const int right = area.width() * (i + 1) / n;
            rect = QRect(left, 0, right - left, area.height());
        }
        sub->setGeometry(rect);
    }
}
