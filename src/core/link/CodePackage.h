#pragma once

#include "core/link/SpectrumPoint.h"

#include <QRecursiveMutex>

#include <array>
#include <memory>

// The program's one store of scan points and measured spectra: the 4097 points of the mass scale
// (entry i is mass code i; only 1 ... 4095 are scanned), the null line per point, the value each
// point was last measured at before the null line was taken off, the history of the last 16
// complete passes and the position the board's next value belongs to.
class TCodePackage {
public:
    static constexpr int kTableSize = 4097;
    static constexpr int kHistorySlots = 20; // slots 0 ... 15 are used
    static constexpr int kHistoryLast = 15;

    TCodePackage();

    // Guards the tables, the history and the counters; recursive. Taken after ChartLock and
    // LinkLock where several are held.
    QRecursiveMutex PackageLock;

    // Writing points. Uo, Um, Delay, IonSum, TimeTick, MassCode and MassFactor change only when
    // the given value is non-zero; ScanFlag always; Intensity and ReplyFlags become 0.
    bool SetPoint(int i, quint16 uo, quint16 um, quint16 delay, quint16 ionSum, quint32 timeTick,
                  float k, quint8 scanFlag, quint16 massCode, float massFactor);
    // Every point 0 ... 4095 becomes unscanned with MassCode i and Intensity 0; codes stay.
    void ClearScanPoints();

    // Reading points. PointIntensity is the last value less the null line (never below 0).
    float PointIntensity(int i);
    // The last value the board reported for point i, without the null line taken off; NaN
    // until the point is measured after SetPoint or ClearScanPoints last touched it, so a
    // reader can tell a point of the points now loaded that the board has not reached yet.
    float MeasuredValue(int i);
    int PointScanFlag(int i);
    int PointHasFactor(int i);
    bool CopyBoardRecord(unsigned char* destination, int i);
    static constexpr int BoardRecordSize() { return kBoardRecordSize; }
    unsigned FindFirstActive();
    unsigned FindLastActive();
    unsigned FirstActive() const { return firstActive_; }
    unsigned LastActive() const { return lastActive_; }

    // Following the scan (called by the reply parser).
    void ResetPosition();
    unsigned GetCurrentPosition();
    unsigned NextPosition();
    bool StoreMeasurement(unsigned i, float value, quint16 word);
    void StoreCycle();

    // Null line.
    void CaptureNullLine();
    void DropNullLine();

    // Direct access, without the lock, for point generation, the chart's range searches and the
    // main window's null-line and start commands (all on the main thread).
    TSpectrPoint& ScanPoint(int i) { return (*scanTable_)[i]; }
    const TSpectrPoint& ScanPoint(int i) const { return (*scanTable_)[i]; }
    TSpectrPoint& NullPoint(int i) { return (*nullTable_)[i]; }
    float HistoryValue(int i, int slot) const { return (*cycleHistory_)[i][slot]; }
    int HistoryIndex() const { return historyIndex_; }
    int HistoryCount() const { return historyCount_; }
    // Complete passes the board has reported since the package was made; never reset, so a
    // reader that keeps the last count it saw can tell whether a new pass came in meanwhile.
    quint64 PassCount() const { return passCount_; }
    // ActionStart begins a new history after a successful start; old slots stay.
    void ResetHistoryCounters() {
        historyIndex_ = 0;
        historyCount_ = 0;
    }
    quint8 Direction() const { return direction_; }

private:
    using PointTable = std::array<TSpectrPoint, kTableSize>;
    using History = std::array<std::array<float, kHistorySlots>, kTableSize>;

    std::unique_ptr<PointTable> scanTable_;
    std::unique_ptr<PointTable> nullTable_;
    std::unique_ptr<std::array<float, kTableSize>> measured_;
    std::unique_ptr<History> cycleHistory_;
    quint32 firstActive_ = 0;
    quint32 lastActive_ = 0;
    quint32 currentPosition_ = 0;
    quint8 direction_ = 0;
    qint32 historyIndex_ = 0;
    qint32 historyCount_ = 0;
    quint64 passCount_ = 0;
};
