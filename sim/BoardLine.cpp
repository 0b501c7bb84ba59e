#include "BoardLine.h"

#include "FormationSample.h"
#include "GasSample.h"
#include "MixtureSample.h"

#include <QFile>
#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {
// How long the line stays up after the reply that triggers a hang-up, so that the program can
// read that reply before the line goes.
constexpr double kHangupGraceSeconds = 0.2;
// The sleep step while no program has the port open.
constexpr int kIdleSleepMs = 20;
// Longest single wait, so that a vanished parent is noticed; while the board sweeps, the step
// at which it measures the points that have come due.
constexpr int kMaxWaitMs = 500;
constexpr int kSweepStepMs = 50;

// Throws std::runtime_error ("FILE:LINE: fault") when the file cannot be read or is malformed.
Formation ReadFormation(const std::string& path) {
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(path + ": cannot be read: " + file.errorString().toStdString());
    const FormationParse parse = ParseFormation(file.read(1 << 20).toStdString());
    if (!parse.Value)
        throw std::runtime_error(path + ":" + std::to_string(parse.Line) + ": " + parse.Error);
    std::fprintf(stderr, "diron-sim: formation from %s: %zu layer(s)\n", path.c_str(),
                 parse.Value->Layers.size());
    return *parse.Value;
}

void LogFrame(const char* direction, const Bytes& bytes) {
    std::fprintf(stderr, "diron-sim %s", direction);
    for (std::uint8_t b : bytes)
        std::fprintf(stderr, " %02X", b);
    std::fprintf(stderr, "\n");
}
std::unique_ptr<SampleSource> MakeSample(const SimOptions& options, std::uint64_t seed) {
    if (!options.FormationPath.empty())
        return std::make_unique<FormationSample>(ReadFormation(options.FormationPath), options.Rig,
                                                 options.Speed, options.Ideal, seed);
    if (options.MixPath.empty())
        return std::make_unique<GasSample>(seed);
    return std::make_unique<MixtureSample>(options.MixPath, options.Ideal, seed);
}
} // namespace

BoardLine::BoardLine(const SimOptions& options, std::uint64_t seed)
    : options_(options), port_(options.LinkPath),
      board_(seed, options.Warm, options.Speed, MakeSample(options, seed)),
      faults_(options.Faults, seed), start_(std::chrono::steady_clock::now()),
      nextCutAt_(options.Faults.CutEverySeconds) {}

double BoardLine::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void BoardLine::Run(const std::atomic<bool>& stop) {
    const pid_t parent = getppid();
    while (!stop.load()) {
        if (options_.ExitWithParent && getppid() != parent)
            return;
        double now = Now();
        if (restoreAt_) {
            // The line is down: no port, no link, nothing to read.
            if (now >= *restoreAt_)
                Reconnect();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::min(kIdleSleepMs, 1 + static_cast<int>((*restoreAt_ - now) * 1000.0))));
            continue;
        }
        if (hangupAt_ && now >= *hangupAt_) {
            Cut(now);
            continue;
        }
        if (options_.Faults.CutEverySeconds > 0.0 && now >= nextCutAt_) {
            Cut(now);
            continue;
        }
        board_.Tick(now);
        SendDue(now);
        HandleFrames(now);
        SendDue(Now());

        pollfd pfd{port_.Fd(), POLLIN, 0};
        if (!output_.empty())
            pfd.events |= POLLOUT;
        const int timeout = PollTimeoutMs(Now());
        const int ready = poll(&pfd, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("diron-sim: poll");
            return;
        }
        if (ready == 0)
            continue;
        if (pfd.revents & POLLIN)
            ReadInput();
        if (pfd.revents & POLLOUT)
            FlushOutput();
        if ((pfd.revents & (POLLHUP | POLLERR)) && !(pfd.revents & POLLIN)) {
            // No program has the port open: wait without spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::min(timeout < 0 ? kIdleSleepMs : timeout + 1, kIdleSleepMs)));
        }
    }
}

int BoardLine::PollTimeoutMs(double now) const {
    double until = (board_.Busy() ? kSweepStepMs : kMaxWaitMs) * 0.001;
    if (pending_)
        until = std::min(until, pending_->Due - now);
    if (hangupAt_)
        until = std::min(until, *hangupAt_ - now);
    if (options_.Faults.CutEverySeconds > 0.0)
        until = std::min(until, nextCutAt_ - now);
    return std::max(0, static_cast<int>(std::ceil(until * 1000.0)));
}

void BoardLine::ReadInput() {
    std::uint8_t buffer[1024];
    for (;;) {
        const ssize_t n = read(port_.Fd(), buffer, sizeof buffer);
        if (n > 0) {
            // While the line is going down, nothing more reaches the board.
            if (!hangupAt_ && !options_.Faults.Silent)
                reader_.Append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        return; // EAGAIN, or EIO while nobody has the port open
    }
}

void BoardLine::HandleFrames(double now) {
    // The board answers one command at a time: the next waits until the reply has gone out.
    while (!pending_ && !hangupAt_) {
        std::optional<Frame> frame = reader_.Next();
        if (!frame)
            return;
        if (options_.Verbose)
            std::fprintf(stderr, "diron-sim command unit %u code %u, %zu bytes of payload\n",
                         frame->Unit, frame->Command, frame->Payload.size());
        std::optional<Board::Answer> answer = board_.Handle(*frame, now);
        if (!answer)
            continue;
        ReplyFate fate =
            faults_.Apply(answer->Frame, answer->Unit, answer->Command, answer->CommandWireSize);
        if (fate.Dropped) {
            if (options_.Verbose)
                std::fprintf(stderr, "diron-sim reply dropped\n");
            continue;
        }
        pending_ = PendingReply{std::move(fate.Wire), now + fate.DelaySeconds};
        SendDue(now);
    }
}

void BoardLine::SendDue(double now) {
    if (!pending_ || now < pending_->Due)
        return;
    if (options_.Verbose)
        LogFrame("reply", pending_->Wire);
    output_.insert(output_.end(), pending_->Wire.begin(), pending_->Wire.end());
    pending_.reset();
    FlushOutput();
    ++repliesSinceOpen_;
    const unsigned long limit = options_.Faults.HangupAfter;
    if (limit != 0 && repliesSinceOpen_ >= limit)
        hangupAt_ = now + kHangupGraceSeconds;
}

bool BoardLine::FlushOutput() {
    while (!output_.empty()) {
        const ssize_t n = write(port_.Fd(), output_.data(), output_.size());
        if (n > 0) {
            output_.erase(output_.begin(), output_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO)
            output_.clear(); // nobody is listening: the bytes are lost on the line
        return false;
    }
    return true;
}

void BoardLine::Cut(double now) {
    if (options_.Faults.CutForSeconds <= 0.0) {
        Reconnect();
        return;
    }
    port_.Close();
    port_.RemoveLink();
    hangupAt_.reset();
    pending_.reset();
    output_.clear();
    reader_.Clear();
    restoreAt_ = now + options_.Faults.CutForSeconds;
    std::fprintf(stderr, "diron-sim: line cut for %g s\n", options_.Faults.CutForSeconds);
}

void BoardLine::Reconnect() {
    port_.Open();
    restoreAt_.reset();
    nextCutAt_ = Now() + options_.Faults.CutEverySeconds;
    hangupAt_.reset();
    pending_.reset();
    output_.clear();
    reader_.Clear();
    repliesSinceOpen_ = 0;
    board_.ForgetLastAnswer();
    std::fprintf(stderr, "diron-sim: line cut and restored, port %s\n", port_.SlavePath().c_str());
}

} // namespace sim
