#pragma once

// For the window tests only (they link the windows): a window that starts scans, on its own in a
// fresh working folder, with the instrument, the status panels, the scan commands and the
// spectrum chart it works with. Window is made from the instrument, the panels and the commands,
// or, for the logging ranges window, from the instrument, a logging session (without gas
// analysis, its start running the commands) and the panels.

#include "FakeStatusPanels.h"
#include "RecordingScanCommands.h"
#include "ScopedWorkDir.h"
#include "SessionOnCommands.h"
#include "core/shell/Instrument.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QTest>

#include <memory>
#include <type_traits>

// Tests derive from it, store their tables after OpenWorkDir(), then call MakeWindow() and set
// what the commands do; their cleanup() calls CloseWindow().
template <typename Window> class ScanWindowFixture {
protected:
    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TInstrument> instrument_;
    std::unique_ptr<FakeStatusPanels> panels_;
    std::unique_ptr<RecordingScanCommands> commands_;
    std::unique_ptr<TChartMidiChildForm> chart_;
    std::unique_ptr<TLoggingSession> session_;
    std::unique_ptr<Window> window_;

    // Closes the window and begins a fresh working folder; false if it could not be made.
    bool OpenWorkDir() {
        CloseWindow();
        dir_ = std::make_unique<ScopedWorkDir>();
        return dir_->isValid();
    }

    // The instrument (which loads the tables of the working folder), the panels, the commands,
    // the chart and the window, in this order; the commands do nothing until the test says.
    void MakeWindow() {
        instrument_ = std::make_unique<TInstrument>();
        panels_ = std::make_unique<FakeStatusPanels>();
        commands_ = std::make_unique<RecordingScanCommands>();
        chart_ = std::make_unique<TChartMidiChildForm>(*instrument_, *panels_);
        if constexpr (std::is_constructible_v<Window, TInstrument&, MainStatusPanels&,
                                              MainScanCommands&>) {
            window_ = std::make_unique<Window>(*instrument_, *panels_, *commands_);
        } else {
            session_ = MakeSessionOnCommands(*instrument_, *commands_, *panels_);
            window_ = std::make_unique<Window>(*instrument_, *session_, *panels_);
        }
        window_->SetChartWindow(chart_.get());
    }

    // Closes the window and what it works with; the working folder stays.
    void CloseWindow() {
        window_.reset();
        session_.reset();
        chart_.reset();
        commands_.reset();
        panels_.reset();
        instrument_.reset();
    }

    template <typename T> static T* Control(QWidget* form, const char* name) {
        T* control = form->findChild<T*>(QLatin1String(name));
        if (!control)
            qWarning("no control %s", name);
        return control;
    }
    template <typename T> T* Control(const char* name) { return Control<T>(window_.get(), name); }
    QDoubleSpinBox* Edit(const char* name) { return Control<QDoubleSpinBox>(name); }
    QAction* Action(const char* name) { return Control<QAction>(name); }
};
