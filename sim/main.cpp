// diron-sim: the analyser's controller board on a pseudo-terminal, so that diron can be run,
// demonstrated, tested and soaked without the instrument.

#include "BoardLine.h"
#include "RigServer.h"
#include "SimOptions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {
// Set by OnSignal and handed to the line's Run below.
std::atomic<bool> gStop{false};

void OnSignal(int) {
    gStop.store(true);
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // interrupt poll(2) so that the loop sees the request at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A write to a closed pseudo-terminal or socket then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
}
} // namespace

int main(int argc, char* argv[]) {
    int exitCode = 0;
    const std::optional<sim::SimOptions> options = sim::ParseSimOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;

#ifdef __linux__
    // The parent's death sends SIGTERM, which takes the same path as a stop from the user.
    if (options->ExitWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    InstallSignalHandlers();

    const std::uint64_t seed = options->SeedGiven ? options->Seed : std::random_device{}();
    try {
        std::unique_ptr<sim::RigServer> rig;
        if (options->RigPort >= 0) {
            rig = std::make_unique<sim::RigServer>(options->Rig, options->RigPort);
            // The rig port goes to stderr because the first line of stdout is the path of the
            // port.
            std::fprintf(stderr, "diron-sim: rig recorder (WITS) on port %d\n", rig->Port());
        }
        sim::BoardLine line(*options, seed);
        line.Open();
        std::printf("%s\n", line.SlavePath().c_str());
        // Flushed at once so that a reader on a pipe, where stdout is fully buffered, gets the
        // path without delay.
        std::fflush(stdout);
        if (options->Verbose)
            std::fprintf(stderr, "diron-sim: seed %llu\n", static_cast<unsigned long long>(seed));
        line.Run(gStop);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "diron-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
