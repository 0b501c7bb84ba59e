#pragma once

#include <QLabel>

class TRigInput;

// The panel "Буровая: 1503,2 м, 12:34:56" in the main window's hint line: the rig's last hole
// depth and the time of the recorder's last frame, with the connection's trouble; hidden while
// the rig input is off.
class TRigStatusPanel : public QLabel {
    Q_OBJECT
public:
    TRigStatusPanel(TRigInput& input, QWidget* parent = nullptr);

private:
    void Show();

    TRigInput& input_;
};
