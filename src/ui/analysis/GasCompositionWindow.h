#pragma once

#include "ui/windowbase/MidiChildForm.h"

class QLabel;
class QTableWidget;
struct TGasComposition;

inline const QString kGasCompositionCaption = QStringLiteral("Состав газа");
// What the window says from a run's start to the first complete sweep of the analysis masses.
inline const QString kAwaitingSweepText =
    QStringLiteral("Газы не измерены: ожидается первый полный проход по массам анализа.");

// "Состав газа": the concentrations of the last logging cycle, gas by gas (ppm, detection limit,
// a note when below it or not measured), total gas, the quality of the fit and the cycle's time.
class TGasCompositionForm : public TMidiChildForm {
    Q_OBJECT
public:
    explicit TGasCompositionForm(QWidget* parent = nullptr);

    // Shows one cycle's composition.
    void ShowComposition(const TGasComposition& composition);
    // No concentrations are computed (no gas library, or it could not be read): the reason in
    // words instead of the table.
    void ShowUnavailable(const QString& reason);
    // The calibration the concentrations come from (its age, its last verification), in red
    // when `alarm`.
    void ShowCalibration(const QString& text, bool alarm);

    QTableWidget* Grid() const { return grid_; }
    QLabel* TotalLabel() const { return total_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* CalibrationLabel() const { return calibration_; }

private:
    QTableWidget* grid_;
    QLabel* time_;
    QLabel* total_;
    QLabel* quality_;
    QLabel* status_;
    QLabel* calibration_;
};
