/*
 * Routes each command frame to the power or scan unit and caches the encoded answer, so a retry to
 * the same unit gets the same bytes again. Tick and Handle both store real time in now_, which the
 * scan unit's measuring callback reads to ask the power unit for its emission at that moment.
 */
#include "Board.h"

namespace sim {

// The callback uses sample_ and power_, which are declared before scan_ and are therefore already
// built when it is stored.
Board::Board(std::uint64_t seed, bool warm, double speed, std::unique_ptr<SampleSource> sample)
    : speed_(speed), sample_(std::move(sample)), power_(seed, warm, 0.0),
      scan_([this](const ScanPoint& point, double t) {
          const double registration = double(point.TimeTick) * kTickSeconds;
          return static_cast<float>(
              sample_->Measure(PointMass(point), t, registration, power_.EmissionMicroAmps(now_)));
      }) {}

void Board::Tick(double now) {
    now_ = now;
    sample_->Poll(now);
    scan_.Advance(BoardTime(now));
}

std::optional<Board::Answer> Board::Handle(const Frame& frame, double now) {
    now_ = now;
    // A retry to a different unit, or one that comes before any answer, gets nothing.
    if (frame.Command == kRepeatCommand) {
        if (last_ && last_->Unit == frame.Unit)
            return last_;
        return std::nullopt;
    }
    std::optional<Reply> reply;
    if (frame.Unit == PowerUnit::kAddress)
        reply = power_.Handle(frame.Command, frame.Payload, now);
    else if (frame.Unit == ScanUnit::kAddress)
        reply = scan_.Handle(frame.Command, frame.Payload, BoardTime(now));
    if (!reply)
        return std::nullopt;
    Answer answer;
    answer.Frame = EncodeFrame(frame.Unit, reply->Type, reply->Payload);
    answer.Unit = frame.Unit;
    answer.Command = frame.Command;
    answer.CommandWireSize = frame.WireSize();
    last_ = answer;
    return answer;
}

} // namespace sim
