#pragma once

#include "ui/shell/FormStorage.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The child windows of the MDI frame, in the order they were created: each with its subwindow,
// its form file and its places in the show and destroy orders. A child window lives for the
// whole run: closing it lets it do what it does on closing (its closeEvent), then only
// minimises it; it is saved to its form file and destroyed at shutdown.
class TChildWindowRegistry : public QObject {
    Q_OBJECT
public:
    // Not ranked: shown and destroyed after the ranked windows, in creation order.
    static constexpr int kUnranked = -1;

    explicit TChildWindowRegistry(QMdiArea& area, QObject* parent = nullptr);

    // Puts a child window into the MDI area: restores its placement and stored controls from
    // its form file, and makes closing it minimise it. showRank and destroyRank place it in the
    // fixed show and destroy orders (0 first). A window hiddenUntilOpened is not shown while its
    // form file does not have it: BringUp shows it then at the size its form was made with.
    QMdiSubWindow* Attach(QWidget* form, const FormStorage& storage, int showRank = kUnranked,
                          int destroyRank = kUnranked, bool hiddenUntilOpened = false);
    // A child whose form has a fixed width or height keeps it in its frame too, whatever a
    // stored placement or a tile asks for.
    static void KeepFixedExtent(QMdiSubWindow* sub, QWidget* form);

    // The windows alive, in creation order.
    QList<QWidget*> Forms() const;
    QMdiSubWindow* SubWindowOf(const QWidget* form) const;
    // Shows a window not shown yet, or restores it from its minimised or maximised state, and
    // activates it.
    void BringUp(const QWidget* form);

    // Shows every window in the show order as its form file says (those left hidden stay so);
    // the last one shown ends up in front.
    void ShowAll();
    // Saves every window to its form file and destroys it, in the destroy order.
    void DestroyAll();
    // Every window stops its periodic work (TMidiChildForm::StopPeriodicWork), in creation order.
    void StopPeriodicWork();

    // Horizontally: full-width windows one below another; vertically: side by side. Minimised
    // windows stay where they are.
    void Tile(Qt::Orientation orientation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Child {
        QPointer<QWidget> form;
        QPointer<QMdiSubWindow> subWindow;
        FormStorage storage;
        int showRank = kUnranked;
        int destroyRank = kUnranked;
        bool unshown = false; // not shown until brought up
    };
    // The windows alive, ranked ones by their rank first, then the others in creation order.
    QList<QWidget*> Ordered(int Child::*rank) const;
    void Destroy(QWidget* form);

    QMdiArea& area_;
    QList<Child> children_;
};
