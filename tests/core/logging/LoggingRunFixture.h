#pragma once

// A logging run in a fresh working folder with the chart and the grid it writes to recorded: one
// calibration range over the whole scale, no logging ranges yet, and the helpers that make ranges,
// fill a scan and read the records back.

#include "CalibrRanges.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazAppend.h"
#include "core/gaz/GazRecord.h"
#include "core/link/CodePackage.h"
#include "core/logging/KarotOutputs.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"

#include <QFile>
#include <QTest>

#include <array>
#include <map>
#include <memory>
#include <vector>

struct ChartPoint {
    double X;
    double Time;
    quint32 Argb;
};

// The logging chart as a list of points per series.
class RecordingChart : public TKarotChartSink {
public:
    void AddRangePoint(int s, double x, double time, quint32 argb) override {
        series[s].push_back({x, time, argb});
    }
    void AddTimeMarker(double time) override { markers.push_back(time); }
    int PointCount(int s) const override { return int(series[s].size()); }
    void DeleteFirstPoint(int s) override { series[s].erase(series[s].begin()); }
    void ClearAllSeries() override {
        for (auto& points : series)
            points.clear();
        markers.clear();
        ++clears;
    }

    std::array<std::vector<ChartPoint>, kRangeSeries> series;
    std::vector<double> markers;
    int clears = 0;
};

class RecordingView : public TKarotRunView {
public:
    void SetGridCell(int row, int column, const QString& text) override {
        cells[{row, column}] = text;
        ++cellWrites;
    }
    void SetStatusText(const QString& text) override { statusTexts << text; }

    std::map<std::pair<int, int>, QString> cells;
    int cellWrites = 0;
    QStringList statusTexts;
};

inline const QDateTime kNewYear(QDate(2010, 1, 1), QTime(10, 0, 0));
constexpr double kNewYearDays = 40179.0 + 10.0 / 24.0;

// A range over codes start ... start + 10 (mass scale 1: code = trunc(mass * 20.48)).
inline bool AddRange(const QString& name, unsigned startCode, quint8 inKarot = 1, quint8 inSum = 1,
                     float embedding = 1.0f, qint32 color = 0x0000FF) {
    const float start = (float(startCode) + 0.5f) / 20.48f;
    const float end = (float(startCode) + 10.5f) / 20.48f;
    return InsertKarotRecord(KarotCount(), start, end, 4096, name, embedding, color, 0.0f, 0.0f,
                             inKarot, inSum, 0);
}

// Codes from ... to scanned with the given intensity.
inline void Fill(TCodePackage& package, unsigned from, unsigned to, float intensity) {
    for (unsigned c = from; c <= to; ++c) {
        package.ScanPoint(int(c)).SetScanFlag(1);
        package.ScanPoint(int(c)).SetIntensity(intensity);
    }
}

inline QByteArray ReadData(const TKarotRun& run) {
    QFile f(WorkFilePath(run.FileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline TGazRecord RecordAt(const QByteArray& data, int k) {
    return DecodeGazRecord(data.constData() + k * kGazRecordSize);
}

// Tests derive from it and call Init() and Cleanup() from their init() and cleanup().
class LoggingRunFixture {
protected:
    void Init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearKarotTable();
        QVERIFY(InsertWholeScaleCalibr());
        package_ = std::make_unique<TCodePackage>();
        chart_ = RecordingChart();
        view_ = RecordingView();
        settings_ = TLoggingCycleSettings();
        run_ = std::make_unique<TKarotRun>();
        AddKarotOutputs(*run_, chartSink_, view_);
    }

    void Cleanup() {
        ClearKarotTable();
        ClearCalibrTable();
    }

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TCodePackage> package_;
    RecordingChart chart_;
    TKarotChartSink* chartSink_ = &chart_;
    std::unique_ptr<TKarotRun> run_;
    RecordingView view_;
    TLoggingCycleSettings settings_;
};
