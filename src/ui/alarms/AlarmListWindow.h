#pragma once

#include "ui/windowbase/MidiChildForm.h"

class QAction;
class QPushButton;
class QTableWidget;
class TGasAlarms;

inline const QString kAlarmListCaption = QStringLiteral("Тревоги");

// The list of gas alarms: time raised, gas, level, value, state, time acknowledged, one row per
// alarm in the order they first rose. "Квитировать" (F9) acknowledges the selected alarm,
// "Квитировать все" (Shift+F9) every one. H2S levels are marked advisory: air alone puts
// apparent H2S on its peak. A gas level under the gas's current detection limit cannot fire: it
// is listed as "порог ниже предела обнаружения" with the limit, after the alarms (or in its
// alarm's row while that is at rest).
class TAlarmListForm : public TMidiChildForm {
    Q_OBJECT
public:
    explicit TAlarmListForm(TGasAlarms& alarms, QWidget* parent = nullptr);

    QAction* ActionAcknowledge = nullptr;
    QAction* ActionAcknowledgeAll = nullptr;
    // "Пороги..." asks for the page of the thresholds (ThresholdsRequested).
    QAction* ActionThresholds = nullptr;

    QTableWidget* Grid() const { return grid_; }
    // Redraws the rows from the alarms.
    void Refresh();

signals:
    // The operator wants to set the thresholds: the main window shows the settings page.
    void ThresholdsRequested();

private:
    void AcknowledgeSelected();

    TGasAlarms& alarms_;
    QTableWidget* grid_;
};
