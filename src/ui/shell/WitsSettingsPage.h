#pragma once

#include "core/wits/WitsSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The page "WITS" of the settings window: the network output (listening address and port), the
// serial line (port, rate), the vendor item 1984, the null value and the heartbeat period.
// "Применить" checks the values and hands them on (Applied); the settings window keeps them in
// SetupForm.cfg.
class TWitsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TWitsSettingsPage(QWidget* parent = nullptr);

    void SetSettings(const TWitsSettings& settings);
    // What the controls say now (the address as typed, checked by Apply).
    TWitsSettings Settings() const;
    // Checks the values; on success emits Applied, else says what is wrong in a box.
    void Apply();

    QCheckBox* WitsTcpOn = nullptr;
    QLineEdit* WitsAddress = nullptr;
    QSpinBox* WitsPort = nullptr;
    QSpinBox* WitsMaxReceivers = nullptr;
    QCheckBox* WitsSerialOn = nullptr;
    QComboBox* WitsSerialPort = nullptr;
    QComboBox* WitsBaud = nullptr;
    QCheckBox* WitsVendorOn = nullptr;
    QLineEdit* WitsVendorEdit = nullptr;
    QLineEdit* WitsNull = nullptr;
    QSpinBox* WitsHeartbeat = nullptr; // seconds
    QPushButton* WitsApply = nullptr;

signals:
    void Applied(const TWitsSettings& settings);
};
