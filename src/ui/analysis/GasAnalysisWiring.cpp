/*
 * Wires gas analysis into the logging run and adds the standard-gas calibration on top of it.
 * AttachGasAnalysis loads the working gas library, makes every run also scan the library's masses,
 * and gives the run a TConcentrationOutput. That output passes each composition to the composition
 * window, a ppm CSV writer and the caller's extra takers. CreateGasCalibration takes that output
 * afterwards: it feeds each new calibration to the analysis and keeps the composition window's
 * calibration line current. The two adapter classes hold their windows through QPointer, so a
 * destroyed window is skipped.
 */
#include "ui/analysis/GasAnalysisWiring.h"

#include "core/analysis/AnalysisScanPoints.h"
#include "core/analysis/ConcentrationOutput.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/PpmCsvOutput.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/logging/LoggingRun.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/gascalibration/GasCalibrationWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainStatusPanels.h"

#include <QPointer>

namespace {

// Adapts the composition window to TCompositionOutput.
class TCompositionWindowOutput : public TCompositionOutput {
public:
    explicit TCompositionWindowOutput(TGasCompositionForm& window) : window_(&window) {}
    void TakeComposition(const TGasComposition& composition) override {
        // QPointer turns null once the window is deleted, so later compositions are dropped
        // instead of reaching a dead object.
        if (window_)
            window_->ShowComposition(composition);
    }

private:
    QPointer<TGasCompositionForm> window_;
};

// Hands every composition to the calibration window and renews what "Состав газа" says of the
// calibration.
class TCalibrationWindowOutput : public TCompositionOutput {
public:
    TCalibrationWindowOutput(TGasCalibrationForm& form, std::function<void()> status)
        : form_(&form), status_(std::move(status)) {}
    void TakeComposition(const TGasComposition& composition) override {
        // Same guard for a closed calibration window; the status callback is then not run either.
        if (!form_)
            return;
        form_->TakeComposition(composition);
        status_();
    }

private:
    QPointer<TGasCalibrationForm> form_;
    std::function<void()> status_;
};

} // namespace

TConcentrationOutput* AttachGasAnalysis(TKalibrMidiChildForm& karot, TGasCompositionForm& window,
                                        MainStatusPanels& status,
                                        const std::vector<TCompositionOutput*>& more) {
    // Writes the shipped library only when none exists, so the load below has a file on first
    // start.
    WriteDefaultGasLibraryIfMissing();
    std::optional<TGasLibrary> library = LoadWorkGasLibrary();
    // Without a library, the window shows the reason, nothing is registered with the run, and null
    // is returned; CreateGasCalibration then also returns null.
    if (!library) {
        window.ShowUnavailable(
            QStringLiteral("Концентрации не вычисляются: библиотека газов %1 не загружена.")
                .arg(kGasLibraryFileName));
        return nullptr;
    }
    // The scan lambda keeps its own copy, because *library is moved into the output below.
    const TGasLibrary scanned = *library;
    karot.SetExtraScanPoints(
        [scanned](TCodePackage& package) { return MarkAnalysisScanPoints(package, scanned); });

    auto output = std::make_unique<TConcentrationOutput>(std::move(*library));
    output->AddOwnedOutput(std::make_unique<TCompositionWindowOutput>(window));
    TKarotRun& run = karot.Run();
    // The file name is read through the lambda rather than copied here. Run and status are
    // captured by reference, so both must outlive the outputs the run owns.
    output->AddOwnedOutput(std::make_unique<TPpmCsvOutput>(
        [&run] { return run.FileName(); },
        [&status](const QString& text) { status.SetStatusBar2Text(kScanTextPanel, text); }));
    // Extra takers are added after the window and CSV outputs and are not owned, so their order
    // and lifetime stay with the caller.
    for (TCompositionOutput* taker : more)
        output->AddOutput(taker);
    // The raw pointer is taken before ownership moves to the run and stays valid as long as the
    // run keeps the output.
    TConcentrationOutput* attached = output.get();
    run.AddOutput(std::move(output));
    return attached;
}

TGasCalibrationForm* CreateGasCalibration(TConcentrationOutput* analysis,
                                          TGasCompositionForm& window) {
    if (!analysis)
        return nullptr;
    // The state is created before the form because the form's constructor takes it by reference.
    // Making it the form's child ties its deletion to the form.
    auto* state = new TGasCalibrationState(analysis->Library());
    auto* form = new TGasCalibrationForm(*state, [] { return KarotRunning(); });
    state->setParent(form);
    // Guards the status line against the composition window being destroyed first.
    QPointer<TGasCompositionForm> composition(&window);
    // Raw state and form pointers are safe to capture only as long as they live together, which
    // holds because the state is the form's child.
    const auto showStatus = [state, form, composition] {
        if (!composition)
            return;
        const TCalibrationStatus status =
            CalibrationStatus(*state, QDateTime::currentDateTime(), form->MaxAgeHours());
        composition->ShowCalibration(status.Text, status.Alarm);
    };
    // With form as the context object, the connection ends when the form is destroyed. The
    // analysis receives the new calibration before the status line is redrawn.
    QObject::connect(state, &TGasCalibrationState::Changed, form, [analysis, state, showStatus] {
        analysis->SetCalibration(state->ForAnalysis());
        showStatus();
    });
    QObject::connect(form, &TGasCalibrationForm::MaxAgeChanged, form, showStatus);
    // Added after every earlier output, so the calibration window receives each composition last.
    analysis->AddOwnedOutput(std::make_unique<TCalibrationWindowOutput>(*form, showStatus));
    // Loading comes after the connections, so a Changed signal emitted while loading already
    // reaches the analysis and the status line.
    state->LoadWorkFile();
    return form;
}
