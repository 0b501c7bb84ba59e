#pragma once

// For the window tests and benchmarks only (they link the windows): the main window's scan
// commands as the windows that start a scan run them.

#include "ui/windowbase/MainScanCommands.h"

#include <functional>

// Counts every command; nothing reaches a board unless the test says what a step does:
// OnTerminateAll runs at ActionTerminateAll (e.g. stop the window's timers); `starts` counts the
// starts that went out, `started` keeps whether the last was answered.
class RecordingScanCommands : public MainScanCommands {
public:
    void ExecuteTerminateAll() override {
        ++terminateAll;
        if (OnTerminateAll)
            OnTerminateAll();
    }
    void SetDataLoaded() override { dataLoaded = true; }

    void BeginStart() override { ++starts; }
    void StartEnded(const TCommandResult& result) override { started = result.Answered(); }

    std::function<void()> OnTerminateAll;
    int terminateAll = 0;
    int starts = 0;
    bool dataLoaded = false;
    bool started = false;
};
