#include "core/link/SpectrumPoint.h"

#include "core/text/LittleEndian.h"

void TSpectrPoint::SetMassCode(quint16 v) {
    if (v == 0)
        massCode_ = 1;
    else if (v >= 4095)
        massCode_ = 4095;
    else
        massCode_ = v;
}

void TSpectrPoint::SetIntensity(float x) {
    intensity_ = x >= 0.0f ? x : 0.0f;
}

void TSpectrPoint::SetMassFactor(float x) {
    massFactor_ = x > 0.0f ? x : 0.01f;
}

BoardRecord TSpectrPoint::ToBoardRecord() const {
    BoardRecord r{};
    WriteLE<quint16>(&r[0], uo_);
    WriteLE<quint16>(&r[2], um_);
    WriteLE<quint16>(&r[4], delay_);
    WriteLE<quint16>(&r[6], ionSum_);
    WriteLE<quint32>(&r[8], timeTick_);
    return r;
}
