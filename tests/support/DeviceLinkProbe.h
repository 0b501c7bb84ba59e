#pragma once

#include "core/link/DeviceLink.h"

#include <QByteArray>

// Drives the reply parser of a link without a port: bytes go straight into its receive buffer.
class TDeviceLinkProbe {
public:
    // Appends as many bytes as the receive buffer has room for; returns how many it took.
    static int Feed(TDeviceLink& link, const QByteArray& bytes);
    static void ClearReceived(TDeviceLink& link);
};
