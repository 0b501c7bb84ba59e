#pragma once

#include "FaultInjection.h"
#include "RigModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

struct SimOptions {
    std::string LinkPath;
    std::uint64_t Seed = 0;
    bool SeedGiven = false;
    double Speed = 1.0;
    bool Warm = false;
    bool ExitWithParent = false;
    bool Verbose = false;
    std::string MixPath; // the sample is the mixture in this file, not the synthetic mud gas
    bool Ideal = false;  // the mixture measured with the published patterns, no transmission
    FaultSettings Faults;
    int RigPort = -1;          // --rig: the recorder's WITS server on this port (0: any free)
    RigSettings Rig;           // --rig-rop, --rig-spm, --rig-depth, --rig-lag, --rig-scale
    std::string FormationPath; // --formation: the sample's gas follows the depth drilled
};

// Parses the command line; on a bad or unknown option prints the usage to stderr and returns
// nothing (exit code 2), on --help prints it to stdout and returns nothing (exit code 0).
std::optional<SimOptions> ParseSimOptions(int argc, char* argv[], int& exitCode);

} // namespace sim
