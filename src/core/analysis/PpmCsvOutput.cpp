#include "core/analysis/PpmCsvOutput.h"

#include "core/analysis/PpmCsv.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/files/WorkDir.h"

TPpmCsvOutput::TPpmCsvOutput(std::function<QString()> runFileName,
                             std::function<void(const QString&)> status)
    : runFileName_(std::move(runFileName)), status_(std::move(status)) {}

void TPpmCsvOutput::TakeComposition(const TGasComposition& composition) {
    const QString run = runFileName_ ? runFileName_() : QString();
    if (run.isEmpty())
        return;
    const TPpmAppendResult result =
        AppendPpmCsvLine(WorkFilePath(PpmCsvFileName(run)), PpmCsvHeader(composition).trimmed(),
                         PpmCsvLine(composition).trimmed());
    if (result != TPpmAppendResult::Written && status_)
        status_(kPpmWriteFailedText);
}
