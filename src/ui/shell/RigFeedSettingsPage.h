#pragma once

#include "core/wits/WitsInputSettings.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The page "Буровая" of the settings window: where the drilling recorder's WITS feed comes from
// (its address and port, or a serial port), its units, its null value, the item numbers of the
// quantities read, and after how long a silent feed leaves the depth unknown. "Применить" checks
// the values, writes them to the form file (SetupForm.cfg, section [WitsIn]) and hands them on
// (Applied); a file that cannot be written is said in a box, and the settings still apply.
class TRigFeedSettingsPage : public QWidget {
    Q_OBJECT
public:
    // formFile: the settings window's form file, whose settings the page shows.
    explicit TRigFeedSettingsPage(QString formFile, QWidget* parent = nullptr);

    void SetSettings(const TWitsInputSettings& settings);
    // What the controls say now (unreadable entries keep the last settings' values).
    TWitsInputSettings Settings() const;
    // Checks the values; on success saves them and emits Applied, else says what is wrong.
    void Apply();

    QCheckBox* RigTcpOn = nullptr;
    QLineEdit* RigHost = nullptr;
    QSpinBox* RigPort = nullptr;
    QCheckBox* RigSerialOn = nullptr;
    QComboBox* RigSerialPort = nullptr;
    QComboBox* RigBaud = nullptr;
    QComboBox* RigUnits = nullptr;
    QLineEdit* RigNull = nullptr;
    QSpinBox* RigSilence = nullptr;   // seconds
    QTableWidget* RigItems = nullptr; // one row a quantity: its name, its item number "0110"
    QPushButton* RigApply = nullptr;

signals:
    void Applied(const TWitsInputSettings& settings);

private:
    QString formFile_;
    TWitsInputSettings shown_;
};
