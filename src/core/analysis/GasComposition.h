#pragma once

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

// What the analysis makes of one cycle's peak heights: the concentration of every gas of the
// library, total gas and the quality of the fit. Every number here is finite: a value that
// could not be computed is marked by its state, never carried as NaN or infinity.

enum class TGasState {
    Measured,       // fitted, above its detection limit
    BelowDetection, // fitted, below its 3σ detection limit
    NotMeasured,    // its base peak is not scanned: no value at all
};

struct TGasValue {
    QString ShortName;           // "C1", "iC4", "CO2"... as in the gas library
    QString Name;                // the Russian name shown to the operator ("Метан")
    QString LasMnemonic;         // "C1", "IC4"...; empty when the gas has none
    int WitsItem = 0;            // e.g. 1212 for methane; 0 when the gas has none
    double Ppm = 0.0;            // mole fraction in ppm (0 when not measured)
    double DetectionLimit = 0.0; // 3σ detection limit in ppm (0 when not measured)
    TGasState State = TGasState::NotMeasured;
};

struct TGasComposition {
    QDateTime Time;               // local time of the cycle
    std::vector<TGasValue> Gases; // in the order of the gas library
    bool TotalGasValid = false;   // false when no hydrocarbon C1...nC5 was measured
    double TotalGasPercent = 0.0; // C1 + C2 + C3 + iC4 + nC4 + iC5 + nC5, in %
    double RelativeResidual = 0.0;
    double ConditionNumber = 0.0;
    std::map<int, double> Heights;   // m/z -> peak height that entered the fit
    std::map<int, double> Residuals; // m/z -> height minus the fitted model, per fitted mass
    QString Calibration; // the calibration with standard gases fitted with; empty: the library

    const TGasValue* Find(const QString& shortName) const {
        for (const TGasValue& gas : Gases) {
            if (gas.ShortName == shortName)
                return &gas;
        }
        return nullptr;
    }
};
