#pragma once

#include "core/depth/LagSettings.h"

#include <QWidget>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The page "Отставание" of the settings window: the hole's sections (diameter, depth of the
// bottom), the string from the bit upward (outer diameter, length) and the pumps (liner, stroke,
// efficiency), in millimetres, metres and %; below them the annulus volume, the lag in strokes
// and the lag time at the pumps' rate (the rig's when it sends one, else the one typed here).
// "Применить" checks the tables (an empty row is no row), shows the figures and hands the
// settings on (Applied); the settings window keeps them in Lag.cfg.
class TLagSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TLagSettingsPage(QWidget* parent = nullptr);

    void SetSettings(const TLagSettings& settings);
    const TLagSettings& Settings() const { return settings_; }
    // The pumps' rate from the rig (strokes per minute); empty while it sends none.
    void SetRigStrokeRate(std::optional<double> strokesPerMinute);
    // Checks the tables; on success shows the figures and emits Applied, else says in a box
    // which table and row is wrong.
    void Apply();

    QTableWidget* LagHole = nullptr;
    QTableWidget* LagString = nullptr;
    QTableWidget* LagPumps = nullptr;
    QDoubleSpinBox* LagRate = nullptr;
    QLabel* LagVolume = nullptr;
    QLabel* LagStrokes = nullptr;
    QLabel* LagTime = nullptr;
    QPushButton* LagApply = nullptr;

signals:
    void Applied(const TLagSettings& settings);

private:
    void ShowFigures();

    TLagSettings settings_;
    std::optional<double> rigRate_;
};
