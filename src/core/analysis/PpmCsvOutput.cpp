/*
 * Turns each composition into one concentration-file line with the cycle's depth cells added, and
 * appends it under a header widened by the depth columns. It remembers the file and calibration of
 * the last stored line, which decides when a calibration note goes before a line.
 */
#include "core/analysis/PpmCsvOutput.h"

#include "core/analysis/PpmCsv.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/depth/PpmCsvDepthCells.h"

#include <QFileInfo>

TPpmCsvOutput::TPpmCsvOutput(std::function<QString()> runFilePath,
                             std::function<void(const QString&)> status)
    : runFilePath_(std::move(runFilePath)), status_(std::move(status)) {}

void TPpmCsvOutput::TakeComposition(const TGasComposition& composition) {
    const QString run = runFilePath_ ? runFilePath_() : QString();
    if (run.isEmpty())
        return;
    const QString path = PpmCsvFileName(run);
    const TCycleContext& well = Context();
    // trimmed() drops the line end of PpmCsvLine, so the depth cells follow the last cell, and
    // AppendPpmCsvLine adds the line end again.
    QByteArray line = WithPpmCsvDepthCells(
        PpmCsvLine(composition).trimmed(),
        {well.laggedDepth, well.holeDepth, well.bitDepth, well.activity, well.rop});
    // A file begun with another calibration (or by another start of the program) names the
    // calibration of the lines that follow.
    const bool sameFile = path == lastFile_;
    // A file not yet written by this object needs a note only when it already has content, because
    // a new file starts with the header.
    if ((sameFile && composition.Calibration != lastCalibration_) ||
        (!sameFile && !composition.Calibration.isEmpty() && QFileInfo(path).size() > 0))
        line.prepend(PpmCsvCalibrationNote(composition.Calibration));
    const TPpmAppendResult result =
        AppendPpmCsvLine(path, WithPpmCsvDepthColumns(PpmCsvHeader(composition).trimmed()), line);
    // Only a stored line updates this memory, so after a failure the next cycle compares against
    // the last line really in the file.
    if (result == TPpmAppendResult::Written || result == TPpmAppendResult::NotSynced) {
        lastFile_ = path;
        lastCalibration_ = composition.Calibration;
    }
    if (result != TPpmAppendResult::Written && status_)
        status_(kPpmWriteFailedText);
}
