#pragma once

#include "core/link/LinkHealth.h"

#include <QSerialPort>
#include <QString>

// Why the port of the given name (system name or full path) did not open, from the port's error:
// PortDenied when its device file is there but this user may not write to it (Debian gives the
// serial devices to the group dialout), PortUnavailable for anything else (missing, busy, not a
// port).
TLinkFailure PortOpenFailure(QSerialPort::SerialPortError error, const QString& portName);
