/*
 * Writes into a TDeviceLink's receive buffer and byte count directly, so tests drive its reply
 * parser without a port.
 */
#include "DeviceLinkProbe.h"

#include <cstring>

int TDeviceLinkProbe::Feed(TDeviceLink& link, const QByteArray& bytes) {
    // A full buffer takes nothing and returns 0.
    const int room = kFrameBufferSize - link.rxCount_;
    const int take = int(qMin<qsizetype>(room, bytes.size()));
    std::memcpy(link.rxBuffer_.data() + link.rxCount_, bytes.constData(), size_t(take));
    link.rxCount_ += take;
    return take;
}

void TDeviceLinkProbe::ClearReceived(TDeviceLink& link) {
    link.rxCount_ = 0;
}
