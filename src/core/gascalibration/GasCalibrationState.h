#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/GasCalibration.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// The program's calibration with standard gases: the one of GasCalibration.ini in the working
// folder, the steps that change it (each written to the file at once) and going back to a kept
// one. The analysis takes its responses from here whenever it changes.
class TGasCalibrationState : public QObject {
    Q_OBJECT
public:
    explicit TGasCalibrationState(TGasLibrary library, QObject* parent = nullptr);

    // Reads GasCalibration.ini; a malformed or unreadable file is reported once and left as it
    // is, and the analysis runs on the library.
    void LoadWorkFile();

    const TGasLibrary& Library() const { return library_; }
    // The calibration, or nothing (none made yet, or its file could not be used).
    const std::optional<TGasCalibration>& Current() const { return current_; }
    // The working folder's file exists but could not be used.
    bool FileFaulty() const { return faulty_; }
    // What the analysis fits with: nothing without a usable calibration.
    std::optional<TCalibratedResponses> ForAnalysis() const;

    // Makes `calibration` the current one and writes it; a calibration that differs from the
    // current one in more than a verification (its result, a cylinder it added) keeps the current
    // file as a dated file first. False with *error when the
    // file cannot be written (the current calibration then stays).
    bool Store(const TGasCalibration& calibration, QString* error);
    // Goes back to a kept calibration (a name of PreviousCalibrationFiles).
    bool Restore(const QString& previousName, QString* error);
    QString FilePath() const;

signals:
    void Changed();

private:
    TGasLibrary library_;
    std::optional<TGasCalibration> current_;
    bool faulty_ = false;
};

// What "Состав газа" says of the calibration, and whether it is to be shown in red: older than
// `maxAgeHours`, or its last verification outside the limits. A verification made before the
// responses last changed is said to be out of date, neither passed nor failed.
struct TCalibrationStatus {
    QString Text;
    bool Alarm = false;
};
TCalibrationStatus CalibrationStatus(const TGasCalibrationState& state, const QDateTime& now,
                                     double maxAgeHours);
