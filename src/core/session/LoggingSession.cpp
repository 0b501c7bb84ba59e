/*
 * Runs the logging session. The constructor fills in the start commands left empty and wires the
 * cycle timer, the WITS output and the alarms. MakeLoggingSession then adds the depth stage, the
 * gas analysis when its library loads, and the outputs to the run, in the order every record
 * reaches them. Start hands a scan start to RunScanStart and uses starting_ to hold back timer
 * ticks until the run's data file exists. Windows attach as raw pointers that are cleared when
 * their lifetime object is destroyed.
 */
#include "core/session/LoggingSession.h"

#include "core/acquisition/LoadProgress.h"
#include "core/acquisition/ScanStart.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/AnalysisScanPoints.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysisStage.h"
#include "core/analysis/PpmCsvOutput.h"
#include "core/depth/DepthStage.h"
#include "core/depth/LagSettings.h"
#include "core/logging/KarotOutputs.h"
#include "core/shell/Instrument.h"
#include "core/shell/SetupFormFile.h"
#include "core/spectrum/ChartLock.h"
#include "core/wits/WitsOutput.h"

#include <QDir>

// The views of the cycles, as one output of the run after the session's own.
class TLoggingSession::Views : public TCycleOutput {
public:
    // A view given by reference is watched through a QPointer to its lifetime object; a view given
    // by unique_ptr is owned here and needs no lifetime.
    void Add(TCycleOutput& view, QObject* lifetime) { views_.push_back({&view, lifetime, {}}); }
    void Add(std::unique_ptr<TCycleOutput> view) {
        TCycleOutput* taker = view.get();
        views_.push_back({taker, nullptr, std::move(view)});
    }
    // Views hear the record in registration order. A borrowed view whose lifetime object is gone
    // is skipped but stays in the list. Owned views are always called.
    void Take(const TCycleRecord& record) override {
        for (const View& view : views_) {
            if (!view.owned && !view.lifetime)
                continue; // its window has gone
            view.taker->Take(record);
        }
    }

private:
    // taker is the view to call; owned is set only for views the session owns, and lifetime only
    // for borrowed ones.
    struct View {
        TCycleOutput* taker;
        QPointer<QObject> lifetime;
        std::unique_ptr<TCycleOutput> owned;
    };
    std::vector<View> views_;
};

// timer_ is declared before run_, so it already exists when run_ is given its address.
TLoggingSession::TLoggingSession(TInstrument& instrument, TLoggingSessionSettings settings,
                                 QString folder, QObject* parent)
    : QObject(parent), instrument_(instrument), settings_(std::move(settings)),
      folder_(std::move(folder)), timer_(this), run_(&timer_) {
    TLoggingStartCommands& start = settings_.Start;
    // Each empty start command gets a do-nothing default, so Start can copy and call them without
    // checks; the default TerminateAll also stops the spectrum polling.
    if (!start.TerminateAll) {
        start.TerminateAll = [this] {
            Stop();
            instrument_.Scan.StopPolling();
        };
    }
    if (!start.SetDataLoaded)
        start.SetDataLoaded = [] {};
    if (!start.BeginStart)
        start.BeginStart = [] {};
    if (!start.StartEnded)
        start.StartEnded = [](const TCommandResult&) {};
    if (!start.Progress)
        start.Progress = [] { return std::make_shared<TSilentLoadProgress>(); };

    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(settings_.CyclePeriodMs);
    connect(&timer_, &QTimer::timeout, this, &TLoggingSession::Cycle);
    run_.SetFolder(folder_);
    wits_ = new TWitsOutput(this);
    alarms_ = new TGasAlarms(QDir(folder_).filePath(QStringLiteral("alarms.log")), this);
    // The alarms ask the run through this callback whether logging is running.
    alarms_->SetRunningSource([this] { return run_.Running(); });
}

// Stops the run's cycles, the alarm checks and all connections from the WITS output's signals
// before the members are destroyed.
TLoggingSession::~TLoggingSession() {
    run_.Stop();
    alarms_->StopChecking();
    wits_->disconnect();
}

void TLoggingSession::SetLoggingChart(TKarotChartSink* chart, QObject* lifetime) {
    // Drops the old window's destroyed connection first, so its end cannot null the new chart;
    // with no lifetime, the pointer is never cleared automatically.
    disconnect(chartGone_);
    chart_ = chart;
    if (lifetime)
        chartGone_ = connect(lifetime, &QObject::destroyed, this, [this] { chart_ = nullptr; });
}

void TLoggingSession::SetRangesView(TKarotRunView* view, QObject* lifetime) {
    disconnect(rangesViewGone_);
    rangesView_ = view;
    if (lifetime) {
        rangesViewGone_ =
            connect(lifetime, &QObject::destroyed, this, [this] { rangesView_ = nullptr; });
    }
}

void TLoggingSession::AddView(TCycleOutput& view, QObject* lifetime) {
    views_->Add(view, lifetime);
}

void TLoggingSession::AddView(std::unique_ptr<TCycleOutput> view) {
    if (view)
        views_->Add(std::move(view));
}

void TLoggingSession::SetGridCell(int row, int column, const QString& text) {
    if (rangesView_)
        rangesView_->SetGridCell(row, column, text);
}

// With no ranges grid registered, the status text goes to the ShowStatus callback when one is set.
void TLoggingSession::SetStatusText(const QString& text) {
    if (rangesView_)
        rangesView_->SetStatusText(text);
    else if (settings_.ShowStatus)
        settings_.ShowStatus(text);
}

bool TLoggingSession::Start(int index, std::function<void()> ended) {
    TCodePackage& package = instrument_.Package;
    const TLoggingStartCommands& commands = settings_.Start;
    TScanStart start;
    start.TerminateAll = commands.TerminateAll;
    // Step 2 of the start: the chart lock is taken and released through these callbacks, not held
    // by this function.
    start.Lock = [] { ChartLock().lock(); };
    start.Unlock = [] { ChartLock().unlock(); };
    start.Prepare = KarotPrepareSteps(package, index);
    // With an analysis, one more prepare step marks the library's masses among the package's scan
    // points, using the same failure texts as the load.
    if (analysis_) {
        start.Prepare.push_back({[&package, library = analysis_->Library()] {
                                     return MarkAnalysisScanPoints(package, library);
                                 },
                                 kKarotCaption, ScanStartLoadFailureText(), QString()});
    }
    start.BoardCaption = kKarotCaption;
    start.InitFailureText = ScanStartInitFailureText();
    start.LoadFailureText = ScanStartLoadFailureText();
    // Step 6: the run starts (its timer with it) and the range percents are zeroed before the
    // board's scan is started.
    start.BeforeStart = [this] {
        run_.Start();
        ZeroKarotPercents();
    };
    start.SetDataLoaded = commands.SetDataLoaded;
    start.BeginStart = commands.BeginStart;
    start.StartEnded = commands.StartEnded;

    // The cycles are let through however the start ends, also when it never runs its end.
    struct LetCyclesThrough {
        QPointer<TLoggingSession> session;
        ~LetCyclesThrough() {
            if (session)
                session->starting_ = false;
        }
    };
    // Shared with the Ended closure. If the scan start discards Ended without running it,
    // destroying the last copy still clears starting_, and the QPointer stops it from writing into
    // a deleted session.
    auto through = std::make_shared<LetCyclesThrough>(LetCyclesThrough{this});
    QPointer<TLoggingSession> self(this);
    // The caller's ended runs first, even when the session is gone. After that, the data file is
    // begun on the chart current at that moment.
    start.Ended = [self, through, ended = std::move(ended)] {
        if (ended)
            ended();
        if (!self)
            return;
        self->run_.CreateDataFile(self->chart_);
        self->starting_ = false;
        // The first cycle one period after the file exists.
        if (self->timer_.isActive())
            self->timer_.start();
    };
    // Set before RunScanStart, since ticks can arrive while the start waits on the board with the
    // event loop running.
    starting_ = true;
    // Progress() is called once per start, so each start gets its own progress reporter.
    return RunScanStart(instrument_.Scan, commands.Progress(), std::move(start));
}

void TLoggingSession::Stop() {
    run_.Stop();
}

void TLoggingSession::SetCyclePeriod(int milliseconds) {
    timer_.setInterval(milliseconds);
}

void TLoggingSession::SetCycleSettingsSource(std::function<TLoggingCycleSettings()> source) {
    settings_.Cycle = std::move(source);
}

bool TLoggingSession::ApplyWits(const TWitsSettings& settings) {
    return wits_->Apply(settings);
}

void TLoggingSession::SetAlarmThresholds(const TAlarmThresholds& thresholds) {
    alarms_->SetThresholds(thresholds);
}

void TLoggingSession::SetRigFeed(TRigFeed* feed) {
    // depth_ is set only by MakeLoggingSession, so a session must come from it before this or
    // SetLagSettings is called.
    depth_->SetFeed(feed);
}

void TLoggingSession::SetLagSettings(const TLagSettings& settings) {
    // Of the computed lag figures, only the strokes are used.
    depth_->SetLagStrokes(ComputeLagFigures(settings).LagStrokes);
}

void TLoggingSession::Cycle() {
    // Ticks are dropped while a start is pending and until CreateDataFile has given the run a file
    // name.
    if (starting_ || run_.FileName().isEmpty())
        return;
    // An empty settings source gives default-constructed cycle settings.
    run_.Cycle(instrument_.Package, settings_.Cycle ? settings_.Cycle() : TLoggingCycleSettings{});
}

std::unique_ptr<TLoggingSession> MakeLoggingSession(TInstrument& instrument,
                                                    TLoggingSessionSettings settings,
                                                    const QString& folder) {
    // Copied out before settings is moved into the session; both are applied only after the
    // outputs exist.
    const std::optional<TWitsSettings> wits = settings.Wits;
    const std::optional<TAlarmThresholds> thresholds = settings.AlarmThresholds;
    auto session = std::make_unique<TLoggingSession>(instrument, std::move(settings), folder);
    TLoggingSession& s = *session;
    // The run owns every stage and output added below; the session keeps raw pointers (depth_,
    // analysis_, views_) for its commands.
    TKarotRun& run = s.run_;

    // The ranges' composition is the run's own; the cycle's place in the well and the gas
    // analysis follow it. A Lag.cfg that cannot be read leaves the lag to the rig's own figures;
    // the page "Отставание" reports the fault when it loads the file.
    TLagSettings lag;
    QString lagProblem;
    auto depth = std::make_unique<TDepthStage>();
    if (ReadLagSettingsFile(QDir(folder).filePath(LagSettingsFileName()), &lag, &lagProblem))
        depth->SetLagStrokes(ComputeLagFigures(lag).LagStrokes);
    s.depth_ = depth.get();
    run.AddStage(std::move(depth));
    const bool analysed = s.settings_.GasAnalysis;
    // The shipped library is written only when analysis is on, so the load below finds a file on
    // the first run.
    if (analysed)
        WriteDefaultGasLibraryIfMissing(folder);
    // With analysis off, nothing is loaded and analysis_ stays null with no problem text; with
    // analysis on and a failed load, analysis_ stays null and the problem text is recorded.
    if (std::optional<TGasLibrary> library = analysed ? LoadWorkGasLibrary(folder) : std::nullopt) {
        auto analysis = std::make_unique<TGasAnalysisStage>(std::move(*library));
        s.analysis_ = analysis.get();
        run.AddStage(std::move(analysis));
    } else if (analysed) {
        s.analysisProblem_ =
            QStringLiteral("Концентрации не вычисляются: библиотека газов %1 не загружена.")
                .arg(kGasLibraryFileName);
    }

    // The outputs, in the order every record reaches them.
    AddKarotOutputs(run, s.chart_, s);
    if (s.analysis_) {
        // The CSV output reads the run's current file path at each record and sends its failure
        // text to ShowStatus when that is set.
        run.AddOutput(std::make_unique<TPpmCsvOutput>([&run] { return run.FilePath(); },
                                                      [&s](const QString& text) {
                                                          if (s.settings_.ShowStatus)
                                                              s.settings_.ShowStatus(text);
                                                      }));
    }
    run.AddOutput(*s.wits_);
    run.AddOutput(*s.alarms_);
    // The views go last, so every window sees a record after the files, WITS and the alarms have
    // taken it.
    auto views = std::make_unique<TLoggingSession::Views>();
    s.views_ = views.get();
    run.AddOutput(std::move(views));

    // Thresholds given in the settings win; otherwise they are read from the settings form file in
    // the working folder.
    s.alarms_->SetThresholds(
        thresholds ? *thresholds : LoadAlarmThresholds(QDir(folder).filePath(SetupFormFileName())));
    s.alarms_->StartChecking();
    // Without given WITS settings, the output stays closed until ApplyWits.
    if (wits)
        s.wits_->Apply(*wits);
    return session;
}
