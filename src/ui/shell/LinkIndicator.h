#pragma once

#include <QLabel>

class TDeviceLink;

// The state of the link to the board, at the right end of the hint line: plain while replies
// come, white on red when the board has not answered three exchanges in a row ("Нет связи с
// ДИРОН с hh:mm:ss") or the port is unavailable ("Порт <name> недоступен"). No box is shown;
// the tool tip carries the link's counters and the cause of its last failure.
class TLinkIndicator : public QLabel {
    Q_OBJECT
public:
    explicit TLinkIndicator(TDeviceLink& link, QWidget* parent = nullptr);

    // Red: the link is lost or the port is unavailable.
    bool Alarm() const { return alarm_; }

private:
    void Refresh();

    TDeviceLink& link_;
    bool alarm_ = false;
};
