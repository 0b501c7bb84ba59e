#pragma once

#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/power/PowerModel.h"

// A device link with a code package and a power model of its own, wired as the program wires
// them, with no port named yet. A test builds a fresh one for each case (std::optional::emplace)
// and names the port it talks to.
struct WiredLink {
    WiredLink() = default;
    WiredLink(const WiredLink&) = delete;
    WiredLink& operator=(const WiredLink&) = delete;

    TCodePackage package;
    TPower power;
    TDeviceLink link{package, power};
};
