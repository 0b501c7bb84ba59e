#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

// The context menu PopupMenu1 of a window that edits a table of ranges: a submenu each for the
// range itself, its move, its curve on the spectrum chart and its scan, in that order.
QMenu* MakeRangePopupMenu(QWidget* owner, const QList<QAction*>& range, const QList<QAction*>& move,
                          const QList<QAction*>& chart, const QList<QAction*>& start);
