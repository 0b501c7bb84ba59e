#pragma once

#include <QList>
#include <QSet>

class QAction;
class QKeyEvent;
class QObject;
class QTableWidget;
class QWidget;

// The keys of a window that edits a table of ranges in a row of fields over a grid:
//   - Ctrl+Up and Ctrl+Down run the window's actions that move the selected range up and down;
//   - Enter in the grid goes to the first field; Enter in a field goes on to the next field of
//     the walk, and from the last field back to the grid.
// The window hands every key of its key preview to HandleKey.
class TRangeTableKeys {
public:
    TRangeTableKeys(QTableWidget* grid, QAction* up, QAction* down);

    // The fields Enter walks. next[i] is the field Enter leads to from field i (-1: the grid);
    // without `next` each field leads to the one after it. Without fields Enter is not taken.
    void SetEnterWalk(const QList<QWidget*>& fields, const QList<int>& next = {});
    // Keeps the keys to the watched controls (a spin box together with its inner line edit);
    // while none is watched, every control takes them.
    void Watch(QWidget* control);

    // Handles a key pressed in `watched`; true when the key was taken.
    bool HandleKey(QObject* watched, const QKeyEvent* key) const;
    // HandleKey as the window's key preview.
    auto Preview() const {
        return [this](QObject* watched, const QKeyEvent* key) { return HandleKey(watched, key); };
    }

private:
    bool HandleEnter(QObject* watched) const;

    QTableWidget* grid_;
    QAction* up_;
    QAction* down_;
    QList<QWidget*> fields_;
    QList<int> next_;
    QSet<const QObject*> watched_;
};
