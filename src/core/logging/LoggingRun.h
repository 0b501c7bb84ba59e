#pragma once

#include "core/acquisition/ScanStart.h"
#include "core/logging/KarotChartSink.h"
#include "core/logging/LoggingCycleSettings.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class TCodePackage;

// The logging run: while the analyser scans, every tick of the ranges window's Timer1 runs one
// KarotCycle. It takes a peak intensity per logging range from the code package, weights it with
// the range's embedding, smooths it over the last CarPoint cycles, turns the smoothed intensities
// into a percentage composition, draws one point per logged range on the logging chart, shows
// percentage and intensity in the ranges grid and appends one 80-byte record to the run's .gaz
// file. Everything here runs on the user-interface thread.
//
// Starting a run ("Всем": index -1, "Текущему": the grid's current row), in this order:
//   1. the main window's ActionTerminateAll (it calls StopKarot);
//   2. take ChartLock and hold it to the end of the start;
//   3. KarotPrepareSteps(package, index): on a failed step stop after its box;
//   4. InitBoard; on failure the error box kKarotInitFailedText, caption kKarotCaption;
//   5. LoadPointsIntoBoard; on failure the error box kKarotLoadFailedText, caption kKarotCaption;
//   6. StartKarotTimer() (the window's Timer1 starts through the installed switch);
//   7. ZeroKarotPercents();
//   8. set DataLoaded and execute the main window's ActionStart.
// Whatever the outcome, the ranges window then calls CreateKarotDataFile: a failed start leaves
// an empty data file that stays empty, as the timer stays off. The first cycle comes one timer
// period after the start. Steps 1, 2, 4, 5 and 8 are the scan-start sequence the calibration
// window uses too; the logging side gives it steps 3, 6 and 7 and the texts.

inline const QString kKarotCaption = QStringLiteral("Каротаж");
inline const QString kKarotInitFailedText =
    QStringLiteral("Ошибка инициализации ДИРОН!\n     Проведите проверку! ");
inline const QString kKarotLoadFailedText =
    QStringLiteral("Ошибка загрузки данных в ДИРОН!\n     Проведите проверку! ");
// Panel 5 of StatusBar2 after a cycle could not store its record.
inline const QString kKarotWriteFailedText = QStringLiteral("Сбой записи данных в файл каротажа!");

// Timer1's period when the program starts; the settings field CarTimeOut sets it afterwards.
constexpr int kKarotFirstPeriodMs = 1500;
// The logging chart keeps at most this many points per range series: from then on the oldest
// point goes, one per cycle.
constexpr int kKarotSeriesPointLimit = 15000;

// The sample window of a table position: 16 samples, newest first. A run uses the first
// CarPoint of them. Windows exist for 50 positions.
constexpr int kKarotWindowPositions = 50;
constexpr int kKarotWindowSamples = 16;
using TKarotSamples = std::array<float, kKarotWindowSamples>;
// position must be below kKarotWindowPositions.
TKarotSamples& KarotWindow(int position);

// The denominator of the last cycle's percentages (1e-8 when no included range had intensity).
float KarotTotal();
// The name of the current run's data file in the working folder; empty before the first run.
QString KarotFileName();

// What the cycle shows outside the chart; the ranges window implements it.
class TKarotRunView {
public:
    virtual ~TKarotRunView() = default;
    // The text of one cell of GridKarot: column 7 (percentage) or 10 (intensity) of a row.
    virtual void SetGridCell(int row, int column, const QString& text) = 0;
    // Panel 5 of the main window's StatusBar2.
    virtual void SetStatusText(const QString& text) = 0;
};

// Running (Timer1 on) or idle. The ranges window installs the switch of its Timer1; StopKarot
// and StartKarotTimer then turn it off and on wherever they are called from.
void SetKarotTimerSwitch(std::function<void(bool on)> timerSwitch);
bool KarotRunning();
// Marks the run as running and turns the timer on; true.
bool StartKarotTimer();
// Marks the run as idle and turns the timer off; true. Nothing else is held open: the data file
// is closed after every record.
bool StopKarot();

// Step 3 of the start: the points of every calibration range get their amplitudes and timing,
// then LoadKarotPoints marks the logging ranges' points (only the range at index when index is
// not -1) as the points to scan. The board thus scans a single range with the calibration that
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

// Sets the percentage of every range to 0 (step 7 of the start).
void ZeroKarotPercents();

// Begins a run's data: names the file after now, empties the logging chart and zeroes every
// sample window, and creates the file (empty) in the working folder. When it cannot be created,
// the plain box "Невозможно создать файл отчета!".
void CreateKarotDataFile(TKarotChartSink& chart,
                         const QDateTime& now = QDateTime::currentDateTime());

// The raw intensity of range index for this cycle, under ChartLock: the peak over codes
// StartCode + 1 ... EndCode (the range's Intensity follows the running peak), averaged with the
// first scanned point above and the last scanned point below the code just past the range.
float MeasureKarotPeak(TCodePackage& package, int index);

// Smooths samples 0 ... n of range index's window into its Intensity: the mean of all, or with
// dropExtremes ("Обработка") the mean without the largest and the smallest sample. A negative
// result leaves Intensity as it is (false).
bool SmoothKarotIntensity(int index, int n, bool dropExtremes);

// One logging cycle at the moment now (see the top of this file). The settings are read afresh
// at every cycle. When the data file cannot be opened, the status text comes every cycle and the
// box "Невозможно создать файл" at most once at a time, without blocking: the cycles go on while
// it stands, each trying the file again, and show no box of their own. A record is appended
// whole and synced to the disk; a write cut short is cut back off, so the file always holds
// whole records. A record whose sync fails stays in the file, with the status text.
void KarotCycle(TCodePackage& package, TKarotChartSink& chart, TKarotRunView& view,
                const TLoggingCycleSettings& settings,
                const QDateTime& now = QDateTime::currentDateTime());
