#include "ScanUnit.h"

#include <cstring>

namespace sim {

namespace {

constexpr std::uint8_t kInit = 49;
constexpr std::uint8_t kLoad = 50;
constexpr std::uint8_t kStart = 51;
constexpr std::uint8_t kRead = 52;
constexpr std::uint8_t kStop = 53;

constexpr std::uint8_t kPassMark = 0;
constexpr std::uint8_t kSpectrumData = 1;

// The board's value memory; when the program does not read, whole unread passes are dropped.
constexpr std::size_t kMaxBacklog = 200000;
// When the board falls further behind real time than this (points far shorter than the time it
// takes to compute them), it skips ahead instead of catching up.
constexpr double kMaxLagSeconds = 2.0;
// At most this many values are measured at once; the board then skips to the present.
constexpr std::size_t kMaxValuesPerAdvance = 5000;

std::uint16_t Le16(const std::uint8_t* b) {
    return std::uint16_t(b[0] | (b[1] << 8));
}

void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

} // namespace

ScanUnit::ScanUnit(Measure measure) : measure_(std::move(measure)) {}

std::optional<Reply> ScanUnit::Handle(std::uint8_t command, const Bytes& payload, double t) {
    Advance(t);
    switch (command) {
    case kInit:
        points_.clear();
        running_ = false;
        passes_.clear();
        unsent_ = 0;
        return StatusReply(kStatusOk);
    case kLoad: {
        const std::size_t count = payload.size() / kPointRecordSize;
        if (running_ || payload.size() % kPointRecordSize != 0 || count > kMaxPointsPerLoad ||
            points_.size() + count > kMaxLoadedPoints)
            return StatusReply(kStatusRefused);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* r = payload.data() + i * kPointRecordSize;
            ScanPoint p;
            p.Uo = Le16(r);
            p.Um = Le16(r + 2);
            p.Delay = Le16(r + 4);
            p.IonSum = Le16(r + 6);
            p.TimeTick = std::uint32_t(Le16(r + 8)) | (std::uint32_t(Le16(r + 10)) << 16);
            points_.push_back(p);
        }
        return StatusReply(kStatusOk);
    }
    case kStart:
        if (points_.empty())
            return StatusReply(kStatusRefused);
        passes_.clear();
        passes_.emplace_back();
        unsent_ = 0;
        running_ = true;
        step_ = 0;
        stepDone_ = t + PointSeconds(points_[0]);
        return StatusReply(kStatusOk);
    case kRead:
        return ReadValues();
    case kStop:
        running_ = false;
        return StatusReply(kStatusOk);
    default:
        return std::nullopt;
    }
}

void ScanUnit::Advance(double t) {
    if (!running_)
        return;
    if (t - stepDone_ > kMaxLagSeconds)
        stepDone_ = t;
    std::size_t measured = 0;
    while (stepDone_ <= t) {
        if (++measured > kMaxValuesPerAdvance) {
            stepDone_ = t;
            break;
        }
        const std::size_t index = PointOfStep(step_);
        const ScanPoint& point = points_[index];
        passes_.back().Values.push_back({measure_(point, stepDone_), std::uint16_t(index)});
        ++unsent_;
        if (++step_ == PassLength()) {
            passes_.back().Complete = true;
            passes_.emplace_back();
            step_ = 0;
            if (unsent_ > kMaxBacklog)
                DropUnreadPasses();
        }
        stepDone_ += PointSeconds(points_[PointOfStep(step_)]);
        // Points of zero length would never let the time move on: one tick at least.
        if (PointSeconds(points_[PointOfStep(step_)]) == 0.0)
            stepDone_ += kTickSeconds;
    }
}

void ScanUnit::DropUnreadPasses() {
    // The memory is full: the complete passes not begun to be sent are lost, except the newest;
    // the pass being sent and the pass being measured stay.
    if (passes_.size() <= 3)
        return;
    const auto first = passes_.begin() + 1;
    const auto last = passes_.end() - 2;
    for (auto p = first; p != last; ++p)
        unsent_ -= p->Values.size();
    passes_.erase(first, last);
}

Reply ScanUnit::ReadValues() {
    Reply reply{kSpectrumData, {}};
    if (passes_.empty())
        return reply;
    Pass& pass = passes_.front();
    if (pass.Sent == pass.Values.size()) {
        if (pass.Complete) {
            // Every value of the pass has gone: the mark, before the next pass's values.
            passes_.pop_front();
            if (passes_.empty())
                passes_.emplace_back();
            return Reply{kPassMark, {}};
        }
        return reply; // nothing new measured yet
    }
    const std::size_t n = std::min(kMaxValuesPerReply, pass.Values.size() - pass.Sent);
    reply.Payload.reserve(n * 6);
    for (std::size_t i = 0; i < n; ++i) {
        const Value& v = pass.Values[pass.Sent + i];
        std::uint32_t bits;
        std::memcpy(&bits, &v.Intensity, sizeof bits);
        Put16(reply.Payload, std::uint16_t(bits & 0xFFFF));
        Put16(reply.Payload, std::uint16_t(bits >> 16));
        Put16(reply.Payload, v.Word);
    }
    pass.Sent += n;
    unsent_ -= n;
    return reply;
}

} // namespace sim
