#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QMouseEvent;
class QTableWidget;

// Reordering the calibration grid's rows with the mouse. A press selects the row under the
// mouse (-1 outside the rows); a drag begins after 5 pixels of movement, and the drop moves the
// selected range one row at a time, with the window's up and down actions, until it lies on
// the target row or a move leaves the selection where it was. The window's selected row is
// read and set through `selectedRow`, which the grid's selection keeps up to date.
class TCalibrRowDrag : public QObject {
    Q_OBJECT
public:
    TCalibrRowDrag(QTableWidget* grid, QAction* up, QAction* down, int& selectedRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Press(const QMouseEvent* mouse);
    bool Move(const QMouseEvent* mouse);
    bool Release(const QMouseEvent* mouse);

    QTableWidget* grid_;
    QObject* viewport_;
    QAction* up_;
    QAction* down_;
    int& selectedRow_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint origin_;
};
