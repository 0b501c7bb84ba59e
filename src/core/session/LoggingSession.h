#pragma once

#include "core/alarms/AlarmMonitor.h"
#include "core/cycle/CycleOutput.h"
#include "core/link/LinkCommand.h"
#include "core/logging/KarotRunView.h"
#include "core/logging/LoggingCycleSettings.h"
#include "core/logging/LoggingRun.h"
#include "core/wits/WitsSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TGasAlarms;
class TDepthStage;
class TGasAnalysisStage;
class TRigFeed;
struct TLagSettings;
class TKarotChartSink;
class TLoadProgress;
class TWitsOutput;
struct TInstrument;

// What a run's start asks of the program around the session (the main window's scan commands).
// A part left empty is the session's own: TerminateAll stops the run and the spectrum polling,
// the others do nothing, the loading reports nowhere.
struct TLoggingStartCommands {
    // Stops whatever runs, this session's run included (the main window's ActionTerminateAll).
    std::function<void()> TerminateAll;
    // Marks the points as loaded into the board (the main window's DataLoaded).
    std::function<void()> SetDataLoaded;
    // The scan's start as the last frame of the loading: when it goes out, and its outcome.
    std::function<void()> BeginStart;
    std::function<void(const TCommandResult&)> StartEnded;
    // Where the loading of the points reports (the progress bar and the scan status panel).
    std::function<std::shared_ptr<TLoadProgress>()> Progress;
};

// What a session is built with besides the instrument and the working folder.
struct TLoggingSessionSettings {
    // Read at every cycle (CarPoint, "Обработка", "Интенсивность по оси Х"); the defaults when
    // empty.
    std::function<TLoggingCycleSettings()> Cycle;
    // The cycle timer's period.
    int CyclePeriodMs = kKarotFirstPeriodMs;
    // Applied to the WITS output at once when given; otherwise it stays closed until ApplyWits.
    std::optional<TWitsSettings> Wits;
    // The alarm thresholds; when not given, those of the settings file in the working folder.
    std::optional<TAlarmThresholds> AlarmThresholds;
    TLoggingStartCommands Start;
    // The scan status panel: a concentration line that could not be stored says so there.
    std::function<void(const QString&)> ShowStatus;
    // Without it the session has no gas analysis and writes no GasLibrary.ini.
    bool GasAnalysis = true;
};

// The program's logging session: the logging run and its cycle timer, the gas analysis as a
// stage of the cycle, the run's files (.gaz, .ppm.csv), the WITS output and the gas alarms. It
// runs without any window: windows register with it as views (the logging chart, the ranges
// grid, whatever watches the cycles) and send it commands (start, stop, the cycle's period and
// settings, the WITS settings, the thresholds). MakeLoggingSession builds it.
//
// Every cycle makes one record (core/cycle/CycleRecord.h) that goes to the outputs in this
// order: the logging chart, the ranges grid, the .gaz file, the .ppm.csv file, WITS, the alarms,
// then the views in the order they registered.
//
// Starting a run (Start: index -1 all ranges, else the range at that index), in this order:
//   1. TerminateAll (it stops the run);
//   2. take ChartLock and hold it to the end of the start;
//   3. KarotPrepareSteps(package, index), then the gas analysis's masses (when there is an
//      analysis): on a failed step its error box ("Калибровка" or "Каротаж") and the end;
//   4. the board's initialisation; on failure the error box ScanStartInitFailureText(), caption
//      kKarotCaption;
//   5. the points into the board; on failure the error box ScanStartLoadFailureText(), caption
//      kKarotCaption;
//   6. the run's Start (the cycle timer starts) and ZeroKarotPercents;
//   7. SetDataLoaded and the scan's start (BeginStart, then StartEnded with its outcome);
//   8. the chart lock released; the caller's `ended`; the run's data file begun (CreateDataFile:
//      a failed start leaves an empty file that stays empty, as the timer stays off); the cycles
//      let through, the first one timer period later.
// Steps 1, 2, 4, 5 and 7 are the scan start the calibration runs too (RunScanStart,
// core/acquisition/ScanStart.h). No cycle runs while a start is under way: the cycle timer runs
// from step 6, while the start still talks to the board with the event loop running.
class TLoggingSession : public QObject, private TKarotRunView {
    Q_OBJECT
public:
    TLoggingSession(TInstrument& instrument, TLoggingSessionSettings settings, QString folder,
                    QObject* parent = nullptr);
    ~TLoggingSession() override;

    // ---- its parts ----
    TInstrument& Instrument() { return instrument_; }
    TKarotRun& Run() { return run_; }
    const TKarotRun& Run() const { return run_; }
    QTimer& CycleTimer() { return timer_; }
    TWitsOutput& Wits() { return *wits_; }
    TGasAlarms& Alarms() { return *alarms_; }
    // The gas analysis; null when the gas library could not be loaded (AnalysisProblem says so).
    TGasAnalysisStage* Analysis() const { return analysis_; }
    // The cycle's place in the well: the rig's depths and the lagged depth (owned by the run).
    TDepthStage& Depth() { return *depth_; }
    const QString& AnalysisProblem() const { return analysisProblem_; }
    // The working folder the session's files go to.
    const QString& Folder() const { return folder_; }

    bool Running() const { return run_.Running(); }
    // A run's start is under way.
    bool Starting() const { return starting_; }
    // The run's .gaz file (empty before the first start).
    QString FilePath() const { return run_.FilePath(); }

    // ---- views ----
    // The logging chart the cycles draw on; none until set. lifetime: the object whose end ends
    // the registration (the window).
    void SetLoggingChart(TKarotChartSink* chart, QObject* lifetime);
    TKarotChartSink* LoggingChart() const { return chart_; }
    // The ranges grid and the status text of the .gaz file's failures.
    void SetRangesView(TKarotRunView* view, QObject* lifetime);
    // A view of every cycle's record, after the outputs and the views registered before; it
    // hears nothing more once lifetime has gone.
    void AddView(TCycleOutput& view, QObject* lifetime);
    // The same for a view the session owns from now on (an adapter to a window).
    void AddView(std::unique_ptr<TCycleOutput> view);

    // ---- commands ----
    // Starts a run (see above). False, with nothing done, while a start is still pending.
    bool Start(int index, std::function<void()> ended = {});
    // Ends the run: the cycle timer stops; the data file is closed after every record anyway.
    void Stop();
    void SetCyclePeriod(int milliseconds);
    void SetCycleSettingsSource(std::function<TLoggingCycleSettings()> source);
    // Starts, restarts or stops the WITS output on these settings.
    bool ApplyWits(const TWitsSettings& settings);
    void SetAlarmThresholds(const TAlarmThresholds& thresholds);
    // The rig's feed every cycle takes its depths from (null: none, the cycles have no depth).
    void SetRigFeed(TRigFeed* feed);
    // The well's geometry and pumps the program's own lag is computed from.
    void SetLagSettings(const TLagSettings& settings);
    // One cycle now (what each tick of the cycle timer runs); nothing while a start is under
    // way or before the run's data file has been begun.
    void Cycle();

private:
    friend std::unique_ptr<TLoggingSession>
    MakeLoggingSession(TInstrument&, TLoggingSessionSettings, const QString&);
    class Views;

    // TKarotRunView for the ranges' outputs: to the registered view, if any.
    void SetGridCell(int row, int column, const QString& text) override;
    void SetStatusText(const QString& text) override;

    TInstrument& instrument_;
    TLoggingSessionSettings settings_;
    QString folder_;
    QTimer timer_;
    TKarotRun run_;
    TWitsOutput* wits_ = nullptr;
    TGasAlarms* alarms_ = nullptr;
    TGasAnalysisStage* analysis_ = nullptr; // owned by the run
    TDepthStage* depth_ = nullptr;          // owned by the run
    QString analysisProblem_;
    Views* views_ = nullptr; // owned by the run
    TKarotChartSink* chart_ = nullptr;
    TKarotRunView* rangesView_ = nullptr;
    QMetaObject::Connection chartGone_;
    QMetaObject::Connection rangesViewGone_;
    bool starting_ = false;
};

// Builds the program's logging session on the instrument, in the working folder: the run and
// its timer, the gas analysis on GasLibrary.ini (the shipped library is written when the folder
// has none; a library that cannot be used is reported in one box and the session runs without
// concentrations), the cycle's depths (the lag from Lag.cfg), the .gaz and .ppm.csv outputs,
// WITS, the alarms (alarms.log and the thresholds of the settings file), in the order the cycles
// reach them.
std::unique_ptr<TLoggingSession> MakeLoggingSession(TInstrument& instrument,
                                                    TLoggingSessionSettings settings,
                                                    const QString& folder);
