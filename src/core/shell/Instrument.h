#pragma once

#include "core/acquisition/ScanControl.h"
#include "core/acquisition/ScanStartGate.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/power/PowerModel.h"
#include "core/shell/StartupOptions.h"

// The one instance of each piece of the instrument's state that the windows share: the code
// package (shown by the spectrum chart), the power-supply model (shown by the power window), the
// device link that fills both, the scan control that drives the scan controller over it and the
// gate the windows starting a scan pass. The
// main window creates it before any child window and destroys it after the last one; windows
// and the core reach it by reference.
struct TInstrument {
    // The link starts on the port the command line chose (--port, --simulate), if any.
    TInstrument() {
        if (!StartupPortName().isEmpty())
            Link.SetPortName(StartupPortName());
    }

    TCodePackage Package;
    TPower Power;
    TDeviceLink Link{Package, Power};
    TScanControl Scan{Link, Package};
    TScanStartGate StartGate;
};
