#pragma once

#include "core/acquisition/ScanStart.h"
#include "core/cycle/CycleOutput.h"
#include "core/cycle/CycleStage.h"
#include "core/logging/KarotChartSink.h"
#include "core/logging/KarotComposition.h"
#include "core/logging/KarotRunView.h"
#include "core/logging/LoggingCycleSettings.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class TCodePackage;

// The logging run: while the analyser scans, every tick of the session's cycle timer runs one
// cycle. The cycle's composition step takes a peak intensity per logging range from the code
// package, weights it with the range's embedding, smooths it over the last CarPoint cycles and
// turns the smoothed intensities into a percentage composition (TKarotPeakComposition); the
// stages after it add to the cycle's record (the gas analysis); the record then goes to the run's
// outputs in their order: one point per logged range on the logging chart, percentage and
// intensity in the ranges grid, one 80-byte record appended to the run's .gaz file
// (core/logging/KarotOutputs.h), the concentrations, WITS, the alarms and the windows watching.
// Everything here runs on the main thread. The logging session (core/session/LoggingSession.h)
// owns the program's run and starts it.

inline const QString kKarotCaption = QStringLiteral("Каротаж");
// Panel 5 of StatusBar2 after a cycle could not store its record.
inline const QString kKarotWriteFailedText = QStringLiteral("Сбой записи данных в файл каротажа!");

// Timer1's period when the program starts; the settings field CarTimeOut sets it afterwards.
constexpr int kKarotFirstPeriodMs = 1500;
// The logging chart keeps at most this many points per range series: from then on the oldest
// point goes, one per cycle.
constexpr int kKarotSeriesPointLimit = 15000;

// One logging run's state and its cycle: the sample windows, the last total, the data file's
// name and folder, running or idle, the composition step, the stages and the outputs.
class TKarotRun {
public:
    // cycleTimer: the timer whose ticks run the cycles; Start and Stop switch it (none: nothing
    // to switch).
    explicit TKarotRun(QTimer* cycleTimer = nullptr);
    TKarotRun(const TKarotRun&) = delete;
    TKarotRun& operator=(const TKarotRun&) = delete;

    // Running (the cycle timer on) or idle.
    bool Running() const { return running_; }
    // Marks the run as running and turns the timer on; true.
    bool Start();
    // Marks the run as idle and turns the timer off; true. Nothing else is held open: the data
    // file is closed after every record.
    bool Stop();

    // The name of the run's data file in its folder; empty before the first start.
    const QString& FileName() const { return fileName_; }
    // The folder the data files go to (the working folder unless one is set).
    void SetFolder(const QString& folder) { folder_ = folder; }
    // The path of the run's data file; empty before the first start.
    QString FilePath() const;
    // The denominator of the last cycle's percentages (1e-8 when no included range had
    // intensity).
    float Total() const { return total_; }
    // The sample window of a table position (below kKarotWindowPositions).
    TKarotSamples& Window(int position);

    // Begins a run's data: names the file after now, empties the logging chart (when there is
    // one) and zeroes every sample window, and creates the file (empty) in the run's folder. When
    // it cannot be created, the plain box "Невозможно создать файл отчета!".
    void CreateDataFile(TKarotChartSink* chart,
                        const QDateTime& now = QDateTime::currentDateTime());
    void CreateDataFile(TKarotChartSink& chart,
                        const QDateTime& now = QDateTime::currentDateTime()) {
        CreateDataFile(&chart, now);
    }

    // One logging cycle at the moment now: the record begun (time, settings, the board's pass
    // count), the composition, every stage, then every output in the order of registration. The
    // settings are read afresh at every cycle. Returns the record.
    TCycleRecord Cycle(TCodePackage& package, const TLoggingCycleSettings& settings,
                       const QDateTime& now = QDateTime::currentDateTime());

    // Replaces the composition step (TKarotPeakComposition until then).
    void SetComposition(std::unique_ptr<TKarotComposition> composition);
    // Adds a stage after the composition and the stages added before.
    void AddStage(std::unique_ptr<TCycleStage> stage);
    // Adds an output after those registered before (see core/cycle/CycleOutput.h).
    void AddOutput(std::unique_ptr<TCycleOutput> output);
    // The same for an output the run does not own: it must outlive the run.
    void AddOutput(TCycleOutput& output);

private:
    QPointer<QTimer> timer_;
    bool running_ = false;
    QString fileName_;
    QString folder_;
    float total_ = 0.0f;
    TKarotSampleWindows windows_{};
    std::unique_ptr<TKarotComposition> composition_;
    std::vector<std::unique_ptr<TCycleStage>> stages_;
    std::vector<TCycleOutput*> outputs_;
    std::vector<std::unique_ptr<TCycleOutput>> ownedOutputs_;
};

// The preparation of a run's start: the points of every calibration range get their amplitudes and
// timing, then LoadKarotPoints marks the logging ranges' points (only the range at index when index
// is not -1) as the points to scan. The board thus scans a single range with the calibration that
// covers it. Shows the start's error box and returns false when the calibration table is empty
// ("Калибровка") or the logging points cannot be marked ("Каротаж").
bool PrepareKarotPoints(TCodePackage& package, int index);
// The same two steps (calibration points, then the logging ranges' marks) with their boxes, as
// the scan-start sequence runs them.
std::vector<TScanStartStep> KarotPrepareSteps(TCodePackage& package, int index);

// Marks the logging ranges' points to scan, under ChartLock: every point is cleared (its
// amplitudes and timing stay), each range (index -1) or the range at index is thinned by its
// resolution, and its start point gets the long settling time of a range's first point. True
// with an empty table; false when index names no range or marking fails.
bool LoadKarotPoints(TCodePackage& package, int index);

// Sets the percentage of every range to 0 (when a run starts).
void ZeroKarotPercents();
