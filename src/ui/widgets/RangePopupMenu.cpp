/*
 * Builds the context menu owned by owner, with four submenus in a fixed order, each holding the
 * actions given for it. An empty list leaves its submenu empty.
 */
#include "ui/widgets/RangePopupMenu.h"

#include <QMenu>

QMenu* MakeRangePopupMenu(QWidget* owner, const QList<QAction*>& range, const QList<QAction*>& move,
                          const QList<QAction*>& chart, const QList<QAction*>& start) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addMenu(QStringLiteral("Диапазон масс ..."))->addActions(range);
    menu->addMenu(QStringLiteral("Переместить диапазон ..."))->addActions(move);
    menu->addMenu(QStringLiteral("Диапазон на графике ..."))->addActions(chart);
    menu->addMenu(QStringLiteral("Запуск по диапазону(ам) ..."))->addActions(start);
    return menu;
}
