#pragma once

#include "core/link/LinkCommand.h"

// The main window's scan commands that the windows starting a scan (calibration, logging) run:
// they stop whatever ran, load the board, mark the data as loaded and start the scan.
class MainScanCommands {
public:
    virtual ~MainScanCommands() = default;
    // ActionTerminateAll: stops the range redraw timers, the chart's marker timer, the logging
    // cycle and the spectrum polling; sends nothing to the board.
    virtual void ExecuteTerminateAll() = 0;
    // Sets DataLoaded: the points are in the board.
    virtual void SetDataLoaded() = 0;
    // ActionStart as the last frame of the loading sequence (the start right after the points,
    // nothing between them): BeginStart when the start goes out (the actions off, "Запуск
    // развертки ..."), StartEnded with its outcome (the texts and boxes of ActionStart).
    virtual void BeginStart() = 0;
    virtual void StartEnded(const TCommandResult& result) = 0;
};
