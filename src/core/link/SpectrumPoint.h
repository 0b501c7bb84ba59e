#pragma once

#include <QtGlobal>

#include <array>

// The 12 bytes sent to the board for one scanned point: Uo, Um, Delay, IonSum (16 bits each) and
// TimeTick (32 bits), little-endian, without padding.
constexpr int kBoardRecordSize = 12;
using BoardRecord = std::array<unsigned char, kBoardRecordSize>;

// One point of the mass scale: the codes the board needs to measure it, its last measured
// intensity and some bookkeeping.
class TSpectrPoint {
public:
    quint16 Uo() const { return uo_; }
    quint16 Um() const { return um_; }
    quint16 Delay() const { return delay_; }
    quint16 IonSum() const { return ionSum_; }
    quint32 TimeTick() const { return timeTick_; }
    quint16 MassCode() const { return massCode_; }
    float Intensity() const { return intensity_; }
    qint16 ReplyFlags() const { return replyFlags_; }
    quint8 ScanFlag() const { return scanFlag_; }
    float MassFactor() const { return massFactor_; }

    void SetUo(quint16 v) { uo_ = v; }
    void SetUm(quint16 v) { um_ = v; }
    void SetDelay(quint16 v) { delay_ = v; }
    void SetIonSum(quint16 v) { ionSum_ = v; }
    void SetTimeTick(quint32 v) { timeTick_ = v; }
    void SetReplyFlags(qint16 v) { replyFlags_ = v; }
    void SetScanFlag(quint8 v) { scanFlag_ = v; }
    // Inline, as point generation and the reply store set every point of the scale:
    // 0 becomes 1, anything from 4095 up becomes 4095.
    void SetMassCode(quint16 v) { massCode_ = v == 0 ? 1 : v >= 4095 ? 4095 : v; }
    // Negative values and NaN become 0.
    void SetIntensity(float x) { intensity_ = x >= 0.0f ? x : 0.0f; }
    // Anything not above 0 (NaN too) becomes 0.01.
    void SetMassFactor(float x) { massFactor_ = x > 0.0f ? x : 0.01f; }

    BoardRecord ToBoardRecord() const;

private:
    quint16 uo_ = 1;
    quint16 um_ = 1;
    quint16 delay_ = 1;
    quint16 ionSum_ = 0;
    quint32 timeTick_ = 0;
    quint16 massCode_ = 1;
    float intensity_ = 0.0f;
    qint16 replyFlags_ = 0;
    quint8 scanFlag_ = 0;
    float massFactor_ = 1.0f;
};
