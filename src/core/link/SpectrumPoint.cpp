#include "core/link/SpectrumPoint.h"

#include "core/text/LittleEndian.h"

// Each field goes at a fixed offset (0, 2, 4, 6, 8), so the record never depends on the class's
// member layout.
BoardRecord TSpectrPoint::ToBoardRecord() const {
    BoardRecord r{};
    WriteLE<quint16>(&r[0], uo_);
    WriteLE<quint16>(&r[2], um_);
    WriteLE<quint16>(&r[4], delay_);
    WriteLE<quint16>(&r[6], ionSum_);
    WriteLE<quint32>(&r[8], timeTick_);
    return r;
}
