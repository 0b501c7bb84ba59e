#include "ui/analysis/GasAnalysisWiring.h"

#include "core/analysis/AnalysisScanPoints.h"
#include "core/analysis/ConcentrationOutput.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/PpmCsvOutput.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainStatusPanels.h"

#include <QPointer>

namespace {

class TCompositionWindowOutput : public TCompositionOutput {
public:
    explicit TCompositionWindowOutput(TGasCompositionForm& window) : window_(&window) {}
    void TakeComposition(const TGasComposition& composition) override {
        if (window_)
            window_->ShowComposition(composition);
    }

private:
    QPointer<TGasCompositionForm> window_;
};

} // namespace

TConcentrationOutput* AttachGasAnalysis(TKalibrMidiChildForm& karot, TGasCompositionForm& window,
                                        MainStatusPanels& status,
                                        const std::vector<TCompositionOutput*>& more) {
    WriteDefaultGasLibraryIfMissing();
    std::optional<TGasLibrary> library = LoadWorkGasLibrary();
    if (!library) {
        window.ShowUnavailable(
            QStringLiteral("Концентрации не вычисляются: библиотека газов %1 не загружена.")
                .arg(kGasLibraryFileName));
        return nullptr;
    }
    const TGasLibrary scanned = *library;
    karot.SetExtraScanPoints(
        [scanned](TCodePackage& package) { return MarkAnalysisScanPoints(package, scanned); });

    auto output = std::make_unique<TConcentrationOutput>(std::move(*library));
    output->AddOwnedOutput(std::make_unique<TCompositionWindowOutput>(window));
    TKarotRun& run = karot.Run();
    output->AddOwnedOutput(std::make_unique<TPpmCsvOutput>(
        [&run] { return run.FileName(); },
        [&status](const QString& text) { status.SetStatusBar2Text(kScanTextPanel, text); }));
    for (TCompositionOutput* taker : more)
        output->AddOutput(taker);
    TConcentrationOutput* attached = output.get();
    run.AddOutput(std::move(output));
    return attached;
}
