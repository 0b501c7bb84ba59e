#pragma once

#include <QLabel>
#include <QTimer>

#include <functional>

class TGasAlarms;

// The alarm panel of the main window's hint line: "Тревога: N" white on red, blinking twice a
// second, while any alarm waits for acknowledgement, with the system bell at once and every
// three seconds after; "Тревог нет" plain otherwise.
class TAlarmIndicator : public QLabel {
    Q_OBJECT
public:
    static constexpr int kBlinkMs = 500;
    static constexpr int kBellMs = 3000;

    explicit TAlarmIndicator(TGasAlarms& alarms, QWidget* parent = nullptr);

    // Red: some alarm is unacknowledged. Lit: the red is showing at this moment of the blink.
    bool Alarm() const { return alarm_; }
    bool Lit() const { return lit_; }
    // The bell (QApplication::beep unless a test sets another).
    void SetBell(std::function<void()> bell) { bell_ = std::move(bell); }
    QTimer& BlinkTimer() { return blink_; }
    QTimer& BellTimer() { return bellTimer_; }

private:
    void Refresh();
    void Blink();
    void ShowLit(bool lit);

    TGasAlarms& alarms_;
    QTimer blink_;
    QTimer bellTimer_;
    std::function<void()> bell_;
    bool alarm_ = false;
    bool lit_ = false;
};
