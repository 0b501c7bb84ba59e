#pragma once

#include "core/analysis/CompositionOutput.h"

#include <QString>

#include <functional>

// Status text of the main window while the concentration file cannot be written.
inline const QString kPpmWriteFailedText =
    QStringLiteral("Сбой записи данных в файл концентраций!");

// Appends every composition as one line to the run's .ppm.csv file (beside the run's .gaz, same
// base name), with the cycle's place in the well in the rig's columns (empty cells without the
// rig's feed), pushed to the disk before the cycle ends. A line that cannot
// be stored shows kPpmWriteFailedText through `status` at every cycle; the run goes on, and the
// next cycle tries again. A change of the calibration within a run's file is named in a note
// before the first line fitted with the new one.
class TPpmCsvOutput : public TCompositionOutput {
public:
    // runFilePath: the path of the run's .gaz file (empty before the first run: nothing is
    // written).
    TPpmCsvOutput(std::function<QString()> runFilePath, std::function<void(const QString&)> status);
    void TakeComposition(const TGasComposition& composition) override;

private:
    std::function<QString()> runFilePath_;
    QString lastFile_;        // the file written last
    QString lastCalibration_; // the calibration its last line was fitted with
    std::function<void(const QString&)> status_;
};
