/*
 * Serves the rig's frames from a background thread. Every 10 ms it polls the listening socket and
 * the receivers. It accepts connections, discards what they send, flushes queued output and drops
 * any that hang up or fail. Once a frame period has passed, it asks RigModel for the state at the
 * scaled rig time and formats it with Frame, or QuirkyFrame when set. It then queues the result
 * for every receiver through SendAll. After construction only that thread touches the receivers;
 * the destructor stops and joins it before closing their sockets.
 */
#include "RigServer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr double kMinFrameSeconds = 0.02; // real time
constexpr std::size_t kMaxPending = 64 * 1024;

void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

} // namespace

RigServer::RigServer(const RigSettings& settings, int port) : model_(settings) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        throw std::runtime_error(std::string("rig: socket: ") + std::strerror(errno));
    const int yes = 1;
    // Lets a restarted server bind the port while old connections linger.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 8) != 0) {
        const std::string error = std::strerror(errno);
        close(listenFd_);
        throw std::runtime_error("rig: port " + std::to_string(port) + ": " + error);
    }
    socklen_t length = sizeof address;
    // With port 0 the system picks the port; reading it back gives Port the real number.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    NonBlocking(listenFd_);
    start_ = std::chrono::steady_clock::now();
    startUnix_ = double(std::time(nullptr));
    // Started last, once every member the thread reads is set.
    thread_ = std::thread([this] { Run(); });
}

RigServer::~RigServer() {
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    for (const Receiver& r : receivers_)
        close(r.Fd);
    close(listenFd_);
}

std::string RigServer::Frame(const RigState& s, double lagStrokes, double unixSeconds) {
    // Uses the scaled rig clock, so the frame's YYMMDD date and HHMMSS time advance at TimeScale.
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[512];
    // Each pump is given half of the total strokes per minute, and cumulative strokes are rounded
    // down.
    std::snprintf(text, sizeof text,
                  "&&\r\n"
                  "0105%02d%02d%02d\r\n0106%02d%02d%02d\r\n"
                  "0107%d\r\n0108%.2f\r\n0110%.2f\r\n0113%.1f\r\n"
                  "0123%.0f\r\n0124%.0f\r\n01250\r\n0130%.0f\r\n"
                  "0137%.0f\r\n0138%.0f\r\n0139%.2f\r\n"
                  "!!\r\n",
                  utc.tm_year % 100, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, s.Activity, s.BitDepth, s.HoleDepth, s.Rop, s.Spm / 2.0, s.Spm / 2.0,
                  s.FlowIn, std::floor(s.Strokes), lagStrokes, s.ReturnsDepth);
    return text;
}

std::string RigServer::QuirkyFrame(const std::string& frame) {
    std::string quirky;
    std::size_t at = 0;
    while (at < frame.size()) {
        std::size_t end = frame.find("\r\n", at);
        if (end == std::string::npos)
            end = frame.size();
        std::string line = frame.substr(at, end - at);
        // Only the hole-depth line changes its point: "01101462.00" becomes "01101462,00".
        if (line.rfind("0110", 0) == 0) {
            const std::size_t point = line.find('.');
            if (point != std::string::npos)
                line[point] = ',';
        }
        quirky += line + "\n";
        if (line == "&&")
            quirky += "1984DIRON-SIM RIG\n0141-9999\n";
        else if (line.rfind("0139", 0) == 0)
            quirky += "0142abc\n0145 12\n";
        // Skips the CR LF; after the last line this passes the end and stops the loop.
        at = end + 2;
    }
    return quirky + quirky;
}

void RigServer::Run() {
    const RigSettings& settings = model_.Settings();
    // One frame per rig second, but never more than 50 a second: TimeScale 10 gives 0.1 s, and 100
    // or more gives 0.02 s.
    const double frameSeconds = std::max(kMinFrameSeconds, 1.0 / settings.TimeScale);
    double nextFrame = 0.0;
    while (!stop_.load()) {
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
        for (const Receiver& r : receivers_)
            fds.push_back({r.Fd, short(POLLIN | (r.Pending.empty() ? 0 : POLLOUT)), 0});
        poll(fds.data(), fds.size(), 10);
        if (fds[0].revents & POLLIN)
            Accept();
        // Read and forget; a receiver that closed is let go.
        for (std::size_t i = fds.size() - 1; i >= 1; --i) {
            Receiver& r = receivers_[i - 1];
            bool gone = (fds[i].revents & (POLLERR | POLLHUP)) != 0;
            if (fds[i].revents & POLLIN) {
                char buffer[4096];
                const ssize_t n = recv(r.Fd, buffer, sizeof buffer, 0);
                gone = gone || n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            }
            if (!gone && !r.Pending.empty()) {
                const ssize_t n = send(r.Fd, r.Pending.data(), r.Pending.size(), MSG_NOSIGNAL);
                if (n > 0)
                    r.Pending.erase(0, std::size_t(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    gone = true;
            }
            if (gone) {
                close(r.Fd);
                receivers_.erase(receivers_.begin() + std::ptrdiff_t(i - 1));
            }
        }
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (now >= nextFrame) {
            // Timed from now, so after a stall frames resume at the normal rate instead of
            // bursting.
            nextFrame = now + frameSeconds;
            const double rigSeconds = now * settings.TimeScale;
            const std::string frame =
                Frame(model_.At(rigSeconds), settings.LagStrokes, startUnix_ + rigSeconds);
            SendAll(settings.Quirks ? QuirkyFrame(frame) : frame);
        }
    }
}

void RigServer::Accept() {
    for (;;) {
        // The listening socket is non-blocking, so this ends once no connection is waiting.
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            return;
        if (receivers_.size() >= std::size_t(kMaxReceivers)) {
            close(fd);
            continue;
        }
        NonBlocking(fd);
        const int yes = 1;
        // Sends each small frame at once instead of holding it to coalesce with later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        receivers_.push_back({fd, {}});
    }
}

void RigServer::SendAll(const std::string& frame) {
    for (Receiver& r : receivers_) {
        // A receiver that does not read loses frames rather than piling them up here.
        if (r.Pending.size() + frame.size() > kMaxPending)
            continue;
        r.Pending += frame;
        // Whatever the socket does not take now stays queued for Run to send when it becomes
        // writable.
        const ssize_t n = send(r.Fd, r.Pending.data(), r.Pending.size(), MSG_NOSIGNAL);
        if (n > 0)
            r.Pending.erase(0, std::size_t(n));
    }
}

} // namespace sim
