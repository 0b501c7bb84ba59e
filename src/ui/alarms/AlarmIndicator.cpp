/*
 * Shows the count of unacknowledged gas alarms in a label. On the change from none to some, it
 * turns red, starts the blink and bell timers and rings once. Refresh runs on every AlarmsChanged;
 * the text follows each change, but the timers start and stop only when the none/some state flips.
 */
#include "ui/alarms/AlarmIndicator.h"

#include "core/alarms/GasAlarms.h"

#include <QApplication>

namespace {

const QString kRedStyle =
    QStringLiteral("QLabel { color: white; background: #c00000; font-weight: bold; }");

// Active and cleared alarms both count while they wait for acknowledgement.
int UnacknowledgedCount(const TGasAlarms& alarms) {
    int n = 0;
    for (const TAlarm& alarm : alarms.Alarms()) {
        if (alarm.State == TAlarmState::ActiveUnacknowledged ||
            alarm.State == TAlarmState::ClearedUnacknowledged)
            ++n;
    }
    return n;
}

} // namespace

TAlarmIndicator::TAlarmIndicator(TGasAlarms& alarms, QWidget* parent)
    : QLabel(parent), alarms_(alarms), blink_(this), bellTimer_(this),
      bell_([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("AlarmIndicator"));
    setContentsMargins(6, 0, 6, 0);
    setToolTip(QStringLiteral("Тревоги по газу: окно \"Тревоги\", квитировать F9, все Shift+F9."));
    blink_.setInterval(kBlinkMs);
    bellTimer_.setInterval(kBellMs);
    connect(&blink_, &QTimer::timeout, this, &TAlarmIndicator::Blink);
    // Calls bell_ at each tick rather than binding it here, so a bell set later with SetBell is
    // the one used.
    connect(&bellTimer_, &QTimer::timeout, this, [this] { bell_(); });
    connect(&alarms_, &TGasAlarms::AlarmsChanged, this, &TAlarmIndicator::Refresh);
    Refresh();
}

void TAlarmIndicator::Refresh() {
    const int count = UnacknowledgedCount(alarms_);
    const bool alarm = count > 0;
    setText(alarm ? QStringLiteral("Тревога: %1").arg(count) : QStringLiteral("Тревог нет"));
    if (alarm == alarm_)
        return;
    alarm_ = alarm;
    if (alarm) {
        ShowLit(true);
        blink_.start();
        bellTimer_.start();
        bell_();
    } else {
        blink_.stop();
        bellTimer_.stop();
        ShowLit(false);
    }
}

void TAlarmIndicator::Blink() {
    ShowLit(!lit_);
}

void TAlarmIndicator::ShowLit(bool lit) {
    lit_ = lit;
    setStyleSheet(lit ? kRedStyle : QString());
}
