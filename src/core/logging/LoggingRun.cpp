#include "core/logging/LoggingRun.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazAppend.h"
#include "core/gaz/GazRecord.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumSeries.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace {

const QString kCalibrCaption = QStringLiteral("Калибровка");
const QString kCalibrFailedText = QStringLiteral(
    "Введены неверные начальные данные калибровки !\n     Запуск развертки отменен! ");
const QString kKarotFailedText =
    QStringLiteral("Введены неверные начальные данные каротажа!\n     Запуск развертки отменен! ");
const QString kCannotCreateDataFile = QStringLiteral("Невозможно создать файл отчета!");
const QString kCannotOpenDataFile = QStringLiteral("Невозможно создать файл");

// The first point of a logging range waits longer before it is measured: the filter settles
// after the jump from the previous range.
constexpr quint16 kFirstPointDelay = 39452;
constexpr quint16 kFirstPointIonSum = 65000;
constexpr quint32 kFirstPointTimeTick = 5033557;

constexpr int kLowestCarPoint = 3;
constexpr int kHighestCarPoint = 15;

struct RunState {
    std::array<TKarotSamples, kKarotWindowPositions> Windows{};
    float Total = 0.0f;
    QString FileName;
    bool Running = false;
    // Shared with the box's closing, which may come after the run has gone.
    std::shared_ptr<bool> WriteBoxOpen = std::make_shared<bool>(false);
    std::function<void(bool)> TimerSwitch;
};

RunState& State() {
    static RunState state;
    return state;
}

// Codes outside the point table read as no intensity.
float IntensityAt(TCodePackage& package, unsigned code) {
    return code < unsigned(TCodePackage::kTableSize) ? package.PointIntensity(int(code)) : 0.0f;
}

// Days since 30 December 1899 with the time of day as fraction, the logging chart's time axis.
double DayCount(const QDateTime& at) {
    static const qint64 kDayZero = QDate(1899, 12, 30).toJulianDay();
    return double(at.date().toJulianDay() - kDayZero) +
           double(at.time().msecsSinceStartOfDay()) / 86400000.0;
}

void WriteCycleRecord(TKarotRunView& view, const QDateTime& now) {
    std::array<float, kGazPercentSlots> percents{};
    const int recorded = std::min(KarotCount(), kGazPercentSlots);
    for (int n = 0; n < recorded; ++n)
        percents[size_t(n)] = KarotPercent(n);
    const QByteArray record = EncodeGazRecord(MakeGazRecord(now, percents.data(), recorded));

    const TGazAppendResult result = AppendGazRecord(WorkFilePath(State().FileName), record);
    if (result == TGazAppendResult::Written)
        return;
    view.SetStatusText(kKarotWriteFailedText);
    if (result == TGazAppendResult::CannotOpen && !*State().WriteBoxOpen) {
        // The box stands while the cycles go on; they show no box of their own until it closes.
        *State().WriteBoxOpen = true;
        Messages().ShowNonBlocking(MessageKind::Plain, kKarotCaption, kCannotOpenDataFile,
                                   [open = State().WriteBoxOpen] { *open = false; });
    }
}

} // namespace

TKarotSamples& KarotWindow(int position) {
    Q_ASSERT(position >= 0 && position < kKarotWindowPositions);
    return State().Windows[size_t(position)];
}

float KarotTotal() {
    return State().Total;
}

QString KarotFileName() {
    return State().FileName;
}

void SetKarotTimerSwitch(std::function<void(bool on)> timerSwitch) {
    State().TimerSwitch = std::move(timerSwitch);
}

bool KarotRunning() {
    return State().Running;
}

bool StartKarotTimer() {
    State().Running = true;
    if (State().TimerSwitch)
        State().TimerSwitch(true);
    return true;
}

bool StopKarot() {
    State().Running = false;
    if (State().TimerSwitch)
        State().TimerSwitch(false);
    return true;
}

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
        if (!step.Run()) {
            ShowError(step.FailureCaption, step.FailureText);
            return false;
        }
    }
    return true;
}

bool LoadKarotPoints(TCodePackage& package, int index) {
    QMutexLocker chart(&ChartLock());
    try {
        ClearScanPoints(package);
        const int count = KarotCount();
        if (count == 0)
            return true;
        if (index != -1 && (index < 0 || index >= count))
            return false;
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

void ZeroKarotPercents() {
    for (int i = 0; i < KarotCount(); ++i)
        SetKarotPercent(i, 0.0f);
}

void CreateKarotDataFile(TKarotChartSink& chart, const QDateTime& now) {
    RunState& state = State();
    state.FileName = GazFileName(now);
    chart.ClearAllSeries();
    for (TKarotSamples& window : state.Windows)
        window.fill(0.0f);
    QFile file(WorkFilePath(state.FileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        ShowPlain(kKarotCaption, kCannotCreateDataFile);
}

float MeasureKarotPeak(TCodePackage& package, int index) {
    QMutexLocker chart(&ChartLock());
    const unsigned startCode = KarotStartCode(index);
    const unsigned endCode = KarotEndCode(index);
    float best = 0.0f;
    for (unsigned c = startCode + 1; c <= endCode; ++c) {
        const float v = IntensityAt(package, c);
        if (v > best) {
            SetKarotIntensity(index, v);
            best = KarotIntensity(index);
        }
    }
    // The neighbours are those of the first code past the range, not of the peak.
    const unsigned past = std::max(startCode + 1, endCode + 1);
    const float above = IntensityAt(package, FirstScannedInRange(package, past + 1, past + 5));
    const float below =
        IntensityAt(package, LastScannedInRange(package, past - 1, past > 5 ? past - 5 : 0));
    const float inner = best + above;
    const float sum = below + inner;
    return sum / 3.0f;
}

bool SmoothKarotIntensity(int index, int n, bool dropExtremes) {
    const TKarotSamples& s = KarotWindow(index);
    float sum = 0.0f;
    for (int k = 0; k <= n; ++k)
        sum += s[size_t(k)];
    float value;
    if (dropExtremes) {
        int largest = 0;
        float largestValue = 0.0f;
        int smallest = 0;
        for (int k = 0; k <= n; ++k) {
            if (s[size_t(k)] > largestValue) {
                largestValue = s[size_t(k)];
                largest = k;
            }
            if (s[size_t(k)] < s[size_t(smallest)])
                smallest = k;
        }
        value = (sum - s[size_t(smallest)] - s[size_t(largest)]) / float(n - 1);
    } else {
        value = sum / float(n + 1);
    }
    return SetKarotIntensity(index, value);
}

void KarotCycle(TCodePackage& package, TKarotChartSink& chart, TKarotRunView& view,
                const TLoggingCycleSettings& settings, const QDateTime& now) {
    const int count = std::min(KarotCount(), kKarotWindowPositions);
    const int n = std::clamp(settings.CarPoint, kLowestCarPoint, kHighestCarPoint) - 1;

    for (int i = 0; i < count; ++i) {
        const float peak = MeasureKarotPeak(package, i);
        TKarotSamples& window = KarotWindow(i);
        for (int k = n; k >= 1; --k)
            window[size_t(k)] = window[size_t(k - 1)];
        window[0] = KarotEmbedding(i) * peak;
        SmoothKarotIntensity(i, n, settings.CarMajor);
    }

    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (KarotInSum(i) == 1)
            total += KarotIntensity(i);
    }
    if (!(total > 0.0f))
        total = 1e-8f;
    State().Total = total;
    for (int i = 0; i < count; ++i) {
        if (KarotInSum(i) == 1)
            SetKarotPercent(i, float(double(KarotIntensity(i)) / double(total) * 100.0));
    }

    const double time = DayCount(now);
    const int series = std::min(count, int(TKarotChartSink::kRangeSeries));
    for (int i = 0; i < series; ++i) {
        if (KarotInKarot(i) != 1)
            continue;
        const double x = settings.IntensityOnX ? KarotIntensity(i) : KarotPercent(i);
        chart.AddRangePoint(i, x, time, KarotChartArgb(KarotColor(i)));
        view.SetGridCell(i, kKarotColPercent, FormatGeneral(CutDecimals(KarotPercent(i), 5)));
        view.SetGridCell(i, kKarotColIntensity, FormatGeneral(KarotIntensity(i)));
    }
    chart.AddTimeMarker(time);
    for (int m = 0; m < series; ++m) {
        if (chart.PointCount(m) >= kKarotSeriesPointLimit)
            chart.DeleteFirstPoint(m);
    }

    WriteCycleRecord(view, now);
}
