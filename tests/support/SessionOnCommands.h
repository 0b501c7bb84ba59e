#pragma once

// For the window tests only (they link the windows): a logging session whose runs' starts go
// through recorded scan commands and report their loading in the given panels, without gas
// analysis (no GasLibrary.ini is written), in the working folder.

#include "RecordingScanCommands.h"
#include "core/files/WorkDir.h"
#include "core/session/LoggingSession.h"
#include "ui/windowbase/StatusPanelsLoadProgress.h"

#include <memory>

inline std::unique_ptr<TLoggingSession> MakeSessionOnCommands(TInstrument& instrument,
                                                              RecordingScanCommands& commands,
                                                              MainStatusPanels& panels) {
    TLoggingSessionSettings settings;
    settings.GasAnalysis = false;
    settings.Start.TerminateAll = [&commands] { commands.ExecuteTerminateAll(); };
    settings.Start.SetDataLoaded = [&commands] { commands.SetDataLoaded(); };
    settings.Start.BeginStart = [&commands] { commands.BeginStart(); };
    settings.Start.StartEnded = [&commands](const TCommandResult& result) {
        commands.StartEnded(result);
    };
    settings.Start.Progress = [&panels] {
        return std::make_shared<StatusPanelsLoadProgress>(panels);
    };
    return MakeLoggingSession(instrument, std::move(settings), WorkDir());
}
