#pragma once

#include "core/alarms/AlarmMonitor.h"

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;
class QTableWidget;

// "Пороги тревог": per gas a low and a high level in ppm (0: off), total gas high in %, and the
// "no data" time in seconds. H2S is marked advisory.
class TAlarmThresholdsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAlarmThresholdsDialog(const TAlarmThresholds& thresholds, QWidget* parent = nullptr);

    // The thresholds as the dialog holds them.
    TAlarmThresholds Thresholds() const;

    QTableWidget* Grid() const { return grid_; }
    QDoubleSpinBox* LevelEdit(int row, bool high) const;
    QDoubleSpinBox* TotalGasEdit() const { return totalGas_; }
    QSpinBox* NoDataEdit() const { return noData_; }

private:
    TAlarmThresholds base_;
    QTableWidget* grid_;
    QDoubleSpinBox* totalGas_;
    QSpinBox* noData_;
};
