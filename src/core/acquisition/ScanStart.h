#pragma once

#include "core/link/LinkCommand.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TLoadProgress;
class TScanControl;

// The board steps' failure texts, the same for every run; each run gives its own caption.
QString ScanStartInitFailureText();
QString ScanStartLoadFailureText();

// One step that prepares the points of a run in the code package before the board is loaded.
struct TScanStartStep {
    // True when the points are ready.
    std::function<bool()> Run;
    // The error box of a failed step (error icon).
    QString FailureCaption;
    QString FailureText;
    // Shown in the scan status after the step succeeded; empty shows nothing.
    QString DoneText;
};

// What a run hands to RunScanStart: its commands, the points it prepares and its texts.
struct TScanStart {
    // Stops whatever runs (the main window's ActionTerminateAll). Required.
    std::function<void()> TerminateAll;
    // Taken right after TerminateAll and released when the sequence ends, however it ends
    // (the logging run holds the chart lock this way); both empty: no lock.
    std::function<void()> Lock;
    std::function<void()> Unlock;
    // The point preparation, in order; the first that fails ends the start after its box.
    std::vector<TScanStartStep> Prepare;
    // Caption of the error boxes of the board initialisation and of the point loading.
    QString BoardCaption;
    QString InitFailureText = ScanStartInitFailureText();
    QString LoadFailureText = ScanStartLoadFailureText();
    // Scan status after the initialisation and after the loading; empty shows nothing.
    QString InitDoneText;
    QString LoadDoneText;
    // Runs once the board holds the points, right before DataLoaded is set; may be empty.
    std::function<void()> BeforeStart;
    // Sets the main window's DataLoaded. Required.
    std::function<void()> SetDataLoaded;
    // The main window's start of the scan, sent as the last frame of the sequence: BeginStart
    // when it goes out, StartEnded with its outcome (its texts and boxes). Both required.
    std::function<void()> BeginStart;
    std::function<void(const TCommandResult&)> StartEnded;
    // Shows a text in the scan status panel at once; empty: the Done texts go nowhere.
    std::function<void(const QString&)> ShowStatus;
    // After the start has ended, whatever its outcome (a failed preparation included); not when
    // the program cancelled it. May be empty. Whatever the run holds for the time of its start
    // (its actions kept off, say) it holds in this function, which is destroyed when the start
    // has ended, however.
    std::function<void()> Ended;
};

// Starts a scan run, the one sequence of the calibration and the logging starts:
//   1. TerminateAll;
//   2. Lock (held to the end, released on every exit);
//   3. each Prepare step: on failure its error box and the end; on success its DoneText;
//   then, as one command queued on the link that no other exchange interleaves, while the event
//   loop runs:
//   4. CmdInitBoard (the polling stopped first): on failure BoardCaption / InitFailureText;
//      else InitDoneText;
//   5. the scanned points in CmdLoadPoints frames, LoadCodes.txt and `progress` following them:
//      at the first block without reply BoardCaption / LoadFailureText; else LoadDoneText;
//   6. BeforeStart; SetDataLoaded; BeginStart;
//   7. CmdStartScan: when answered the polling starts; StartEnded with the outcome;
//   8. Unlock, Ended.
// A failed start sends nothing more to the board and leaves DataLoaded as it was. False, with
// nothing done, while a start is still pending; true otherwise (the outcome comes later).
//
// The calibration start: Prepare = {PrepareCalibrPoints with caption "Калибровка"}, board
// caption "Калибровка", the Done texts of the calibration status. The logging start is the
// logging session's (TLoggingSession::Start, core/session/LoggingSession.h).
bool RunScanStart(TScanControl& scan, std::shared_ptr<TLoadProgress> progress, TScanStart start);
// A run's start is queued or going out.
bool ScanStartPending(TScanControl& scan);
