/*
 * Builds the gas calibration state and its window for a session's gas analysis, then wires them
 * together. Each change of the calibration is handed to the analysis and renews the status shown
 * in the composition window. The calibration window also receives every composition, as a view
 * added to the session. The composition window and the form are held through QPointer, so output
 * aimed at a destroyed window is dropped. The work file is loaded last, after all connections
 * exist, so any Changed it raises already reaches the analysis.
 */
#include "ui/shell/GasCalibrationWiring.h"

#include "core/analysis/CompositionOutput.h"
#include "core/analysis/GasAnalysisStage.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/session/LoggingSession.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/gascalibration/GasCalibrationWindow.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

// Hands every composition to the calibration window and renews what "Состав газа" says of the
// calibration.
class TCalibrationWindowOutput : public TCompositionOutput {
public:
    TCalibrationWindowOutput(TGasCalibrationForm& form, std::function<void()> status)
        : form_(&form), status_(std::move(status)) {}
    void TakeComposition(const TGasComposition& composition) override {
        // The session may still hold this view after the form is destroyed; QPointer then reads
        // null and the composition is dropped.
        if (!form_)
            return;
        form_->TakeComposition(composition);
        // Renewed after each composition because the age shown is computed against the current
        // time.
        status_();
    }

private:
    QPointer<TGasCalibrationForm> form_;
    std::function<void()> status_;
};

} // namespace

TGasCalibrationForm* CreateGasCalibration(TLoggingSession& session, TGasCompositionForm& window) {
    TGasAnalysisStage* analysis = session.Analysis();
    if (!analysis)
        return nullptr;
    auto* state = new TGasCalibrationState(analysis->Library());
    // The lambda holds session by reference, so the form relies on the session outliving it.
    auto* form = new TGasCalibrationForm(*state, [&session] { return session.Running(); });
    // Parenting the state to the form destroys it with the form, which the raw state pointers
    // captured below rely on.
    state->setParent(form);
    QPointer<TGasCompositionForm> composition(&window);
    const auto showStatus = [state, form, composition] {
        if (!composition)
            return;
        const TCalibrationStatus status =
            CalibrationStatus(*state, QDateTime::currentDateTime(), form->MaxAgeHours());
        composition->ShowCalibration(status.Text, status.Alarm);
    };
    // With form as context, the connection ends when the form is destroyed.
    QObject::connect(state, &TGasCalibrationState::Changed, form, [analysis, state, showStatus] {
        analysis->SetCalibration(state->ForAnalysis());
        showStatus();
    });
    QObject::connect(form, &TGasCalibrationForm::MaxAgeChanged, form, showStatus);
    session.AddView(std::make_unique<TCalibrationWindowOutput>(*form, showStatus));
    state->LoadWorkFile();
    return form;
}
