#include "core/link/PortAccess.h"

#include <QFileInfo>

TLinkFailure PortOpenFailure(QSerialPort::SerialPortError error, const QString& portName) {
#ifdef Q_OS_UNIX
    // A port held by another program fails with the same error; only a device file we may not
    // write to is a matter of rights.
    if (error == QSerialPort::PermissionError) {
        const QFileInfo device(portName.startsWith(u'/') ? portName
                                                         : QStringLiteral("/dev/") + portName);
        if (device.exists() && !device.isWritable())
            return TLinkFailure::PortDenied;
    }
#else
    Q_UNUSED(error);
    Q_UNUSED(portName);
#endif
    return TLinkFailure::PortUnavailable;
}
