/*
 * Implements the logging run and the preparation of its start. A run owns its sample windows and
 * composition step, and Cycle passes one record through composition, stages and outputs in a fixed
 * order. CreateDataFile names the data file and resets the windows and chart before the cycles
 * write. PrepareKarotPoints runs the calibration step, then LoadKarotPoints, which marks the
 * logging ranges' points in the code package under ChartLock.
 */
#include "core/logging/LoggingRun.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazRecord.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/spectrum/ChartLock.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <exception>
#include <utility>

namespace {

const QString kCalibrCaption = QStringLiteral("Калибровка");
const QString kCalibrFailedText = QStringLiteral(
    "Введены неверные начальные данные калибровки !\n     Запуск развертки отменен! ");
const QString kKarotFailedText =
    QStringLiteral("Введены неверные начальные данные каротажа!\n     Запуск развертки отменен! ");
const QString kCannotCreateDataFile = QStringLiteral("Невозможно создать файл отчета!");

// The first point of a logging range waits longer before it is measured: the filter settles
// after the jump from the previous range.
constexpr quint16 kFirstPointDelay = 39452;
constexpr quint16 kFirstPointIonSum = 65000;
constexpr quint32 kFirstPointTimeTick = 5033557;

} // namespace

TKarotRun::TKarotRun(QTimer* cycleTimer)
    : timer_(cycleTimer), composition_(std::make_unique<TKarotPeakComposition>()) {}

bool TKarotRun::Start() {
    running_ = true;
    // QPointer becomes null when the timer is destroyed, so a run that outlives its timer only
    // changes the flag.
    if (timer_)
        timer_->start();
    return true;
}

bool TKarotRun::Stop() {
    running_ = false;
    if (timer_)
        timer_->stop();
    return true;
}

TKarotSamples& TKarotRun::Window(int position) {
    Q_ASSERT(position >= 0 && position < kKarotWindowPositions);
    return windows_[size_t(position)];
}

QString TKarotRun::FilePath() const {
    // There is no file name until CreateDataFile has run, so outputs see an empty path before the
    // first start.
    if (fileName_.isEmpty())
        return QString();
    return folder_.isEmpty() ? WorkFilePath(fileName_) : QDir(folder_).filePath(fileName_);
}

void TKarotRun::CreateDataFile(TKarotChartSink* chart, const QDateTime& now) {
    fileName_ = GazFileName(now);
    if (chart)
        chart->ClearAllSeries();
    // With the windows zeroed, the first cycles of a new run average in zeros instead of the
    // previous run's samples.
    for (TKarotSamples& window : windows_)
        window.fill(0.0f);
    QFile file(FilePath());
    // Append mode creates a missing file without cutting an existing one of the same name, and the
    // file closes when it leaves scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        ShowPlain(kKarotCaption, kCannotCreateDataFile);
}

TCycleRecord TKarotRun::Cycle(TCodePackage& package, const TLoggingCycleSettings& settings,
                              const QDateTime& now) {
    TCycleRecord record;
    record.Time = now;
    record.Settings = settings;
    record.Passes = package.PassCount();
    // total_ is taken right after the composition, before any stage runs, so it holds the
    // composition's denominator.
    composition_->Compose(package, windows_, record);
    total_ = record.Total;
    for (const std::unique_ptr<TCycleStage>& stage : stages_)
        stage->Complete(package, record);
    // Outputs get the record only after every stage has completed it, in the order they were
    // added.
    for (TCycleOutput* output : outputs_)
        output->Take(record);
    return record;
}

void TKarotRun::SetComposition(std::unique_ptr<TKarotComposition> composition) {
    // A null composition is ignored and the current step stays.
    if (composition)
        composition_ = std::move(composition);
}

void TKarotRun::AddStage(std::unique_ptr<TCycleStage> stage) {
    if (stage)
        stages_.push_back(std::move(stage));
}

void TKarotRun::AddOutput(std::unique_ptr<TCycleOutput> output) {
    if (!output)
        return;
    // outputs_ lists owned and borrowed outputs together, so registration order is the call order;
    // ownedOutputs_ only keeps the owned ones alive.
    outputs_.push_back(output.get());
    ownedOutputs_.push_back(std::move(output));
}

void TKarotRun::AddOutput(TCycleOutput& output) {
    outputs_.push_back(&output);
}

// Both steps capture package by reference and index by value, so the returned steps must run while
// the package still exists.
std::vector<TScanStartStep> KarotPrepareSteps(TCodePackage& package, int index) {
    // All calibration ranges, also for a single logging range: a logging range is scanned with
    // the calibration that covers its masses, whichever that is.
    return {
        {[&package] { return PrepareCalibrPoints(package, -1); }, kCalibrCaption, kCalibrFailedText,
         QString()},
        {[&package, index] { return LoadKarotPoints(package, index); }, kKarotCaption,
         kKarotFailedText, QString()},
    };
}

bool PrepareKarotPoints(TCodePackage& package, int index) {
    for (const TScanStartStep& step : KarotPrepareSteps(package, index)) {
        // The first failing step shows its own caption and text and skips the rest, so the logging
        // points are never marked after a failed calibration step.
        if (!step.Run()) {
            ShowError(step.FailureCaption, step.FailureText);
            return false;
        }
    }
    return true;
}

bool LoadKarotPoints(TCodePackage& package, int index) {
    // The lock stays held for the whole marking, including the early returns and the exception
    // path.
    QMutexLocker chart(&ChartLock());
    try {
        // Points are cleared before the index is checked, so even a false return for a bad index
        // leaves the earlier marks cleared.
        ClearScanPoints(package);
        const int count = KarotCount();
        if (count == 0)
            return true;
        if (index != -1 && (index < 0 || index >= count))
            return false;
        // For example, with three ranges, index -1 runs i over 0 ... 2, while index 1 marks range
        // 1 only.
        const int first = index == -1 ? 0 : index;
        const int last = index == -1 ? count - 1 : index;
        for (int i = first; i <= last; ++i) {
            const TKarrotData& d = KarotAt(i);
            if (!ThinScanPoints(package, d.Resolution(), d.StartCode(), d.EndCode()))
                return false;
            package.SetPoint(int(d.StartCode()), 0, 0, kFirstPointDelay, kFirstPointIonSum,
                             kFirstPointTimeTick, 0.0f, 1, quint16(d.StartCode()), 1.0f);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// KarotCount is read again at each step, and each position's percentage is set to 0 through
// SetKarotPercent.
void ZeroKarotPercents() {
    for (int i = 0; i < KarotCount(); ++i)
        SetKarotPercent(i, 0.0f);
}
