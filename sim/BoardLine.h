#pragma once

#include "Board.h"
#include "FaultInjection.h"
#include "FrameCodec.h"
#include "PtyPort.h"
#include "SimOptions.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace sim {

// The board on its serial line: reads command frames from the pseudo-terminal, answers them one
// at a time through the fault injection, and cuts and restores the line when asked to. Waits in
// poll(2) between events; while no program has the port open it sleeps in short steps.
class BoardLine {
public:
    BoardLine(const SimOptions& options, std::uint64_t seed);

    // Opens the port; its path is then SlavePath().
    void Open() { port_.Open(); }
    const std::string& SlavePath() const { return port_.SlavePath(); }
    // Runs until `stop` is set (by a signal) or the parent ends (with ExitWithParent).
    void Run(const std::atomic<bool>& stop);

private:
    double Now() const;
    void ReadInput();
    void HandleFrames(double now);
    void SendDue(double now);
    bool FlushOutput();
    // Cuts the line: at once restored (a hang-up), or gone for CutForSeconds.
    void Cut(double now);
    void Reconnect();
    int PollTimeoutMs(double now) const;

    SimOptions options_;
    PtyPort port_;
    Board board_;
    FaultInjection faults_;
    FrameReader reader_;
    std::chrono::steady_clock::time_point start_;

    struct PendingReply {
        Bytes Wire;
        double Due = 0.0;
    };
    std::optional<PendingReply> pending_;
    Bytes output_;
    unsigned long repliesSinceOpen_ = 0;
    std::optional<double> hangupAt_;
    std::optional<double> restoreAt_; // while the line is cut
    double nextCutAt_ = 0.0;
};

} // namespace sim
