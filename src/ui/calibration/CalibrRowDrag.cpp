#include "ui/calibration/CalibrRowDrag.h"

#include <QAction>
#include <QMouseEvent>
#include <QTableWidget>

namespace {

constexpr int kDragThreshold = 5;

} // namespace

TCalibrRowDrag::TCalibrRowDrag(QTableWidget* grid, QAction* up, QAction* down, int& selectedRow)
    : QObject(grid), grid_(grid), viewport_(grid->viewport()), up_(up), down_(down),
      selectedRow_(selectedRow) {
    viewport_->installEventFilter(this);
}

bool TCalibrRowDrag::eventFilter(QObject* watched, QEvent* event) {
    // The viewport kept from the start: while the grid is destroyed its viewport still sends
    // events, and the grid can no longer be asked for it.
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return Press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return Move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return Release(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool TCalibrRowDrag::Press(const QMouseEvent* mouse) {
    const QPoint pos = mouse->position().toPoint();
    const int row = grid_->rowAt(pos.y());
    const int column = grid_->columnAt(pos.x());
    selectedRow_ = (row < 0 || column < 0) ? -1 : row;
    pressed_ = mouse->button() == Qt::LeftButton;
    dragging_ = false;
    origin_ = pos;
    return false;
}

bool TCalibrRowDrag::Move(const QMouseEvent* mouse) {
    if (!pressed_)
        return false;
    if (!dragging_ && (mouse->position().toPoint() - origin_).manhattanLength() >= kDragThreshold)
        dragging_ = true;
    // While the button is held the grid does not drag its own selection around.
    return true;
}

bool TCalibrRowDrag::Release(const QMouseEvent* mouse) {
    const bool dropped = dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!dropped)
        return false;
    const int target = grid_->rowAt(mouse->position().toPoint().y());
    if (target < 0)
        return true;
    // Each move goes through the grid's selection; one that leaves it in place ends the walk.
    while (target < selectedRow_) {
        const int before = selectedRow_;
        up_->trigger();
        if (selectedRow_ == before)
            break;
    }
    while (selectedRow_ >= 0 && target > selectedRow_) {
        const int before = selectedRow_;
        down_->trigger();
        if (selectedRow_ == before)
            break;
    }
    return true;
}
