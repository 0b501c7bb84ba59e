#pragma once

#include <QFrame>
#include <QList>

#include <utility>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

// The sync-point panel Panel12 of the calibration window: the current and the new mass of a
// start and an end sync point, the amplitude shifts they give and the button "Вычислить".
class TCalibrSyncPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCalibrSyncPanel(QWidget* parent);

    // Computes both shifts from the four masses, shows them and returns them (start, end).
    std::pair<double, double> ShowShifts();
    // The four mass edits and the button: the controls that take the window's keys.
    QList<QWidget*> KeyControls() const;
    QPushButton* ComputeButton() const { return computeButton_; }

private:
    QDoubleSpinBox* startCurrent_ = nullptr; // JvSpinEdit1
    QDoubleSpinBox* startNew_ = nullptr;     // JvSpinEdit4
    QDoubleSpinBox* endCurrent_ = nullptr;   // JvSpinEdit2
    QDoubleSpinBox* endNew_ = nullptr;       // JvSpinEdit3
    QLineEdit* startShift_ = nullptr;        // JvEdit2
    QLineEdit* endShift_ = nullptr;          // JvEdit1
    QPushButton* computeButton_ = nullptr;   // BitBtn1
};
