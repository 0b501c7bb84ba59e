/*
 * Holds the scan table the board's points are loaded from, the null line, the raw last values and
 * a ring of past pass intensities, all behind the recursive PackageLock. Points are set up with
 * SetPoint or ClearScanPoints. ResetPosition and NextPosition then track which point each reply
 * belongs to, StoreMeasurement records its value less the null line, and StoreCycle copies a
 * finished pass into the history. CaptureNullLine takes each point's highest history value as its
 * null line; DropNullLine clears both.
 */
#include "core/link/CodePackage.h"

#include "core/link/MassCodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr float kNotMeasured = std::numeric_limits<float>::quiet_NaN();

} // namespace

// The points start as their class makes them, written once (not zeroed first); the history is
// value-initialised, all 0.
TCodePackage::TCodePackage()
    : scanTable_(std::make_unique_for_overwrite<PointTable>()),
      nullTable_(std::make_unique_for_overwrite<PointTable>()),
      measured_(std::make_unique<std::array<float, kTableSize>>()),
      cycleHistory_(std::make_unique<History>()) {
    // NaN marks a point as not measured yet, which MeasuredValue reports as it stands.
    measured_->fill(kNotMeasured);
    // The null line starts at 0 for every scanned code, so early measurements are stored
    // unchanged.
    for (int i = int(kFirstMassCode); i <= int(kLastMassCode); ++i) {
        (*nullTable_)[i].SetIntensity(0.0f);
        (*nullTable_)[i].SetReplyFlags(0);
    }
}

bool TCodePackage::SetPoint(int i, quint16 uo, quint16 um, quint16 delay, quint16 ionSum,
                            quint32 timeTick, float /*k*/, quint8 scanFlag, quint16 massCode,
                            float massFactor) {
    QMutexLocker lock(&PackageLock);
    TSpectrPoint& p = (*scanTable_)[i];
    if (uo != 0)
        p.SetUo(uo);
    if (um != 0)
        p.SetUm(um);
    if (delay != 0)
        p.SetDelay(delay);
    if (ionSum != 0)
        p.SetIonSum(ionSum);
    if (timeTick != 0)
        p.SetTimeTick(timeTick);
    p.SetScanFlag(scanFlag);
    if (massCode != 0)
        p.SetMassCode(massCode);
    if (massFactor != 0.0f)
        p.SetMassFactor(massFactor);
    // The point's earlier result is dropped, so it reads as not yet measured until
    // StoreMeasurement reaches it.
    p.SetIntensity(0.0f);
    p.SetReplyFlags(0);
    (*measured_)[i] = kNotMeasured;
    return true;
}

void TCodePackage::ClearScanPoints() {
    QMutexLocker lock(&PackageLock);
    // What SetPoint(i, 0, ..., 0, i, 0) does, for 4096 points without taking the lock again for
    // each: point 0 keeps its mass code.
    for (int i = 0; i <= int(kLastMassCode); ++i) {
        TSpectrPoint& p = (*scanTable_)[i];
        p.SetScanFlag(0);
        // Point 0 keeps its mass code; every other entry gets its own index as its code.
        if (i != 0)
            p.SetMassCode(quint16(i));
        p.SetIntensity(0.0f);
        p.SetReplyFlags(0);
        (*measured_)[i] = kNotMeasured;
    }
}

float TCodePackage::PointIntensity(int i) {
    QMutexLocker lock(&PackageLock);
    return (*scanTable_)[i].Intensity();
}

float TCodePackage::MeasuredValue(int i) {
    QMutexLocker lock(&PackageLock);
    return (*measured_)[i];
}

int TCodePackage::PointScanFlag(int i) {
    QMutexLocker lock(&PackageLock);
    return (*scanTable_)[i].ScanFlag() ? 1 : 0;
}

int TCodePackage::PointHasFactor(int i) {
    QMutexLocker lock(&PackageLock);
    return (*scanTable_)[i].MassFactor() != 0.0f ? 1 : 0;
}

bool TCodePackage::CopyBoardRecord(unsigned char* destination, int i) {
    QMutexLocker lock(&PackageLock);
    if (!destination || i < 0 || i >= kTableSize)
        return false;
    const BoardRecord r = (*scanTable_)[i].ToBoardRecord();
    std::memcpy(destination, r.data(), r.size());
    return true;
}

unsigned TCodePackage::FindFirstActive() {
    QMutexLocker lock(&PackageLock);
    // With no scanned point, 1 is returned and kept.
    firstActive_ = 1;
    for (unsigned i = kFirstMassCode; i <= kLastMassCode; ++i) {
        if ((*scanTable_)[i].ScanFlag()) {
            firstActive_ = i;
            break;
        }
    }
    return firstActive_;
}

unsigned TCodePackage::FindLastActive() {
    QMutexLocker lock(&PackageLock);
    // With no scanned point, kLastMassCode is returned and kept.
    lastActive_ = kLastMassCode;
    for (unsigned i = kLastMassCode; i >= kFirstMassCode; --i) {
        if ((*scanTable_)[i].ScanFlag()) {
            lastActive_ = i;
            break;
        }
    }
    return lastActive_;
}

void TCodePackage::ResetPosition() {
    QMutexLocker lock(&PackageLock);
    direction_ = 1;
    // Also refreshes firstActive_, where the downward pass of NextPosition stops; lastActive_ is
    // whatever FindLastActive last set.
    currentPosition_ = FindFirstActive();
}

unsigned TCodePackage::GetCurrentPosition() {
    QMutexLocker lock(&PackageLock);
    return currentPosition_;
}

// The board passes the scanned points upwards to the last one, then back down; once the first
// point is reached again, further values of the pass stay on it until the next ResetPosition.
unsigned TCodePackage::NextPosition() {
    QMutexLocker lock(&PackageLock);
    if (direction_ == 1) {
        // Upwards: the next scanned point above the current one, up to lastActive_; reaching
        // lastActive_ turns the direction to 0, and with nothing found the position stays.
        for (unsigned i = currentPosition_ + 1; i <= lastActive_ && i <= kLastMassCode; ++i) {
            if ((*scanTable_)[i].ScanFlag()) {
                currentPosition_ = i;
                if (i >= lastActive_)
                    direction_ = 0;
                return i;
            }
        }
        return currentPosition_;
    }
    // Counts down in signed arithmetic so that passing 1 cannot wrap; it stops at firstActive_ and
    // never goes below 1.
    for (long i = long(currentPosition_) - 1; i >= long(firstActive_) && i >= 1; --i) {
        if ((*scanTable_)[i].ScanFlag()) {
            currentPosition_ = quint32(i);
            return currentPosition_;
        }
    }
    return currentPosition_;
}

bool TCodePackage::StoreMeasurement(unsigned i, float value, quint16 word) {
    QMutexLocker lock(&PackageLock);
    if (i >= unsigned(kTableSize))
        return false;
    TSpectrPoint& p = (*scanTable_)[i];
    // As the intensity is kept: a negative value or NaN counts as 0.
    (*measured_)[i] = value >= 0.0f ? value : 0.0f;
    // The stored intensity is the raw value less the point's null line; the top bit of the reply
    // word is dropped.
    p.SetIntensity(value - (*nullTable_)[i].Intensity());
    p.SetReplyFlags(qint16(word & 0x7FFF));
    return true;
}

void TCodePackage::StoreCycle() {
    // One lock for the pass, not one for each of its 4095 points.
    QMutexLocker lock(&PackageLock);
    for (int i = int(kFirstMassCode); i <= int(kLastMassCode); ++i)
        (*cycleHistory_)[i][historyIndex_] = (*scanTable_)[i].Intensity();
    historyIndex_ += 1;
    ++passCount_;
    // The count caps at 15 and the index wraps: the 16th pass is written to slot 15, the index
    // becomes 16, above the capped count, and returns to 0, so slots 0 to 15 form a ring.
    historyCount_ = std::min(historyCount_ + 1, kHistoryLast);
    if (historyIndex_ > historyCount_)
        historyIndex_ = 0;
}

void TCodePackage::CaptureNullLine() {
    QMutexLocker lock(&PackageLock);
    for (int i = int(kFirstMassCode); i <= int(kLastMassCode); ++i) {
        // Slots 0 to historyCount_ are compared, so with a full history all 16 slots count, and
        // each point's highest value becomes its null line.
        float best = (*cycleHistory_)[i][0];
        for (int j = 1; j <= historyCount_; ++j)
            best = std::max(best, (*cycleHistory_)[i][j]);
        (*nullTable_)[i].SetIntensity(best);
    }
}

void TCodePackage::DropNullLine() {
    QMutexLocker lock(&PackageLock);
    historyCount_ = 0;
    historyIndex_ = 0;
    // Zeroes every slot, including those beyond 15.
    std::memset(cycleHistory_->data(), 0, sizeof(History));
    for (int i = int(kFirstMassCode); i <= int(kLastMassCode); ++i) {
        (*nullTable_)[i].SetIntensity(0.0f);
        (*nullTable_)[i].SetReplyFlags(0);
    }
}
