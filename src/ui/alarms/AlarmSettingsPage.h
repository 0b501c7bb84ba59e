#pragma once

#include "core/alarms/AlarmMonitor.h"

#include <QString>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The page "Тревоги" of the settings window: per gas a low and a high level in ppm, total gas
// high in % and the "no data" time in seconds (0: off). H2S is marked advisory. "Применить"
// writes the levels to the form file (SetupForm.cfg, section [AlarmThresholds]) and hands them
// on (Applied); a file that cannot be written is said in a box, and the levels still apply.
class TAlarmSettingsPage : public QWidget {
    Q_OBJECT
public:
    // formFile: the settings window's form file, whose levels the page shows.
    explicit TAlarmSettingsPage(QString formFile, QWidget* parent = nullptr);

    void SetThresholds(const TAlarmThresholds& thresholds);
    // What the controls say now.
    TAlarmThresholds Thresholds() const;
    void Apply();

    QTableWidget* Grid() const { return grid_; }
    // The level of the gas at row (the gases of AlarmGasNames, in that order).
    QDoubleSpinBox* LevelEdit(int row, bool high) const;
    QDoubleSpinBox* TotalGasEdit() const { return totalGas_; }
    QSpinBox* NoDataEdit() const { return noData_; }
    QPushButton* ApplyButton() const { return apply_; }

signals:
    void Applied(const TAlarmThresholds& thresholds);

private:
    QString formFile_;
    TAlarmThresholds base_;
    QTableWidget* grid_;
    QDoubleSpinBox* totalGas_;
    QSpinBox* noData_;
    QPushButton* apply_;
};
