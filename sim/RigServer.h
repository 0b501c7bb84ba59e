#pragma once

#include "RigModel.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// The drilling recorder of the simulated rig: a WITS level 0 server on TCP (all addresses of the
// machine) that sends every receiver a record-1 frame once a second of rig time (at most every
// 20 ms of real time): date and time, activity, bit and hole depth, rate of penetration, the two
// pumps' strokes per minute, flow in, cumulative strokes, lag strokes and the returns depth.
// What receivers send is read and thrown away. Runs on a thread of its own until destroyed.
class RigServer {
public:
    static constexpr int kMaxReceivers = 16;

    // Listens on `port` (0: any free one); throws std::runtime_error when it cannot.
    RigServer(const RigSettings& settings, int port);
    ~RigServer();
    RigServer(const RigServer&) = delete;
    RigServer& operator=(const RigServer&) = delete;

    int Port() const { return port_; }

    // The frame of the rig in `state` at wall-clock time `unixSeconds`.
    static std::string Frame(const RigState& state, double lagStrokes, double unixSeconds);
    // The same frame as a quirky recorder sends it (RigSettings::Quirks).
    static std::string QuirkyFrame(const std::string& frame);

private:
    void Run();
    void Accept();
    void SendAll(const std::string& frame);

    struct Receiver {
        int Fd = -1;
        std::string Pending;
    };

    RigModel model_;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<Receiver> receivers_;
    std::chrono::steady_clock::time_point start_;
    double startUnix_ = 0.0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace sim
