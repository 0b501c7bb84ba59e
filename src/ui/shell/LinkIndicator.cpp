/*
 * Shows the device link's health text and paints the label white on red whenever the link's
 * condition is not Normal. Refresh runs once in the constructor and again on each HealthChanged,
 * rebuilding the tool tip from the link's counters and its last failure.
 */
#include "ui/shell/LinkIndicator.h"

#include "core/link/DeviceLink.h"

TLinkIndicator::TLinkIndicator(TDeviceLink& link, QWidget* parent) : QLabel(parent), link_(link) {
    setObjectName(QStringLiteral("LinkIndicator"));
    setContentsMargins(6, 0, 6, 0);
    connect(&link_, &TDeviceLink::HealthChanged, this, &TLinkIndicator::Refresh);
    Refresh();
}

void TLinkIndicator::Refresh() {
    const bool alarm = link_.Health().Condition() != TLinkHealth::TCondition::Normal;
    const QString text = link_.HealthText();
    // Text and style are touched only when they change, so repeated HealthChanged signals with the
    // same state leave the label as it is.
    if (text != this->text())
        setText(text);
    if (alarm != alarm_) {
        alarm_ = alarm;
        setStyleSheet(alarm ? QStringLiteral("QLabel { color: white; background: #c00000; "
                                             "font-weight: bold; }")
                            : QString());
    }
    // The tool tip is rebuilt on every refresh, since the counters can change while text and alarm
    // stay the same.
    const TLinkCounters& c = link_.Counters();
    setToolTip(QStringLiteral("Порт %1\nОбменов: %2, кадров: %3\nОшибок контрольной суммы: %4, "
                              "пропущено байт: %5\nТайм-аутов: %6, повторов: %7, "
                              "переоткрытий порта: %8\nПоследний сбой: %9")
                   .arg(link_.PortName())
                   .arg(c.Exchanges)
                   .arg(c.Frames)
                   .arg(c.BadChecksums)
                   .arg(c.SkippedBytes)
                   .arg(c.Timeouts)
                   .arg(c.Retries)
                   .arg(c.Reopenings)
                   .arg(LinkFailureText(link_.Health().LastFailure())));
}
