#pragma once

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
    // ActionStart: starts the scan of the loaded points, with its own status texts and boxes.
    virtual void ExecuteStart() = 0;
};
