/*
 * Runs the start of a scan in two parts. RunScanStart does the synchronous part: TerminateAll, the
 * lock, the preparation steps and stopping the polling. It then queues one named link command,
 * whose frames TBoardStart hands out one at a time. Next gets no value for the first frame, then
 * whether the previous frame was answered, and moves through the Init, Load and Start stages; Done
 * reports the stage where the command ended. Both parts share the TScanStart through a shared_ptr,
 * and each ending path shown here releases the lock and drops Ended.
 */
#include "core/acquisition/ScanStart.h"

#include "core/acquisition/ScanControl.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/message/MessageService.h"

#include <optional>

namespace {

void ShowDone(const TScanStart& start, const QString& text) {
    // Nothing is shown for an empty text or when the run has no ShowStatus.
    if (!text.isEmpty() && start.ShowStatus)
        start.ShowStatus(text);
}

// The board's part of a start as one queued command: the initialisation, the point blocks, the
// start; each frame asked for when the one before has ended.
class TBoardStart {
public:
    enum class TStage { Init, Load, Start };

    TBoardStart(TScanControl& scan, std::shared_ptr<TLoadProgress> progress,
                std::shared_ptr<TScanStart> start)
        : scan_(scan), progress_(std::move(progress)), start_(std::move(start)) {}

    std::optional<TLinkFrame> Next(std::optional<bool> lastAnswered) {
        // No previous frame: the sequence opens with the initialisation.
        if (!lastAnswered)
            return TScanControl::InitBoardFrame();
        if (!*lastAnswered)
            return std::nullopt; // the stage failed; Done reports it
        switch (stage_) {
        case TStage::Init:
            ShowDone(*start_, start_->InitDoneText);
            // The record file, the range and the progress are begun only once the board has
            // answered the initialisation.
            scan_.BeginLoadCodesFile();
            first_ = int(scan_.Package().FindFirstActive());
            last_ = int(scan_.Package().FindLastActive());
            TScanControl::BeginLoadProgress(*progress_, first_, last_);
            stage_ = TStage::Load;
            cur_ = first_;
            // When the first active code lies above the last, the loading is skipped and the start
            // frame follows the initialisation directly.
            return cur_ <= last_ ? Block() : StartFrame();
        case TStage::Load:
            // next_ was set by PointBlockFrame when the previous block was built, so its answer
            // moves cur_ to the code after that block.
            cur_ = next_;
            TScanControl::ShowLoadProgress(*progress_, first_, last_, cur_);
            return cur_ <= last_ ? Block() : StartFrame();
        case TStage::Start:
            // An answered start frame ends the sequence: no further frame is given.
            break;
        }
        return std::nullopt;
    }

    void Done(TCommandResult result) {
        // A cancelled command shows no box and calls neither StartEnded nor Ended, but the lock is
        // still released below.
        if (result.Outcome != TCommandOutcome::Cancelled) {
            switch (stage_) {
            case TStage::Init:
                ShowError(start_->BoardCaption, start_->InitFailureText);
                break;
            case TStage::Load:
                ShowError(start_->BoardCaption, start_->LoadFailureText);
                break;
            case TStage::Start:
                // As in QueueStartScan, an answered start whose polling does not start counts as
                // Failed before StartEnded sees it.
                if (result.Answered() && !scan_.ScanStarted())
                    result.Outcome = TCommandOutcome::Failed;
                start_->StartEnded(result);
                break;
            }
        }
        if (start_->Unlock)
            start_->Unlock();
        if (result.Outcome != TCommandOutcome::Cancelled && start_->Ended)
            start_->Ended();
        start_->Ended = nullptr; // what the run held for its start is let go now
    }

private:
    TLinkFrame Block() { return scan_.PointBlockFrame(cur_, last_, next_); }
    TLinkFrame StartFrame() {
        // This runs when the start frame is built, so BeforeStart, SetDataLoaded and BeginStart
        // happen before CmdStartScan goes out, not after its answer.
        ShowDone(*start_, start_->LoadDoneText);
        if (start_->BeforeStart)
            start_->BeforeStart();
        start_->SetDataLoaded();
        start_->BeginStart();
        stage_ = TStage::Start;
        return TScanControl::StartScanFrame();
    }

    TScanControl& scan_;
    std::shared_ptr<TLoadProgress> progress_;
    std::shared_ptr<TScanStart> start_;
    TStage stage_ = TStage::Init;
    int first_ = 0;
    int last_ = 0;
    int cur_ = 0;
    int next_ = 0;
};

// The name ScanStartPending looks for on the link, which keeps to one start at a time.
const QString kBoardStartName = QStringLiteral("ScanStart");

} // namespace

QString ScanStartInitFailureText() {
    return QStringLiteral("Ошибка инициализации ДИРОН!\n     Проведите проверку! ");
}

QString ScanStartLoadFailureText() {
    return QStringLiteral("Ошибка загрузки данных в ДИРОН!\n     Проведите проверку! ");
}

bool ScanStartPending(TScanControl& scan) {
    return scan.Link().CommandPending(kBoardStartName);
}

bool RunScanStart(TScanControl& scan, std::shared_ptr<TLoadProgress> progress, TScanStart start) {
    // A pending start refuses a second one before anything is done, TerminateAll included.
    if (ScanStartPending(scan))
        return false;
    start.TerminateAll();
    // Shared ownership lets the queued command and the local exits see the same Unlock and Ended.
    auto held = std::make_shared<TScanStart>(std::move(start));
    if (held->Lock)
        held->Lock();
    // held is captured by reference; the lambda is used only before this function returns.
    const auto endHere = [&held](bool ended) {
        if (held->Unlock)
            held->Unlock();
        if (ended && held->Ended)
            held->Ended();
        held->Ended = nullptr;
    };

    for (const TScanStartStep& step : held->Prepare) {
        if (!step.Run()) {
            ShowError(step.FailureCaption, step.FailureText);
            endHere(true);
            // A failed preparation still returns true: true means only that no other start was
            // pending.
            return true;
        }
        ShowDone(*held, step.DoneText);
    }

    // A polling that cannot be stopped is reported with the initialisation failure text, and the
    // board is never touched.
    if (!scan.StopPolling()) {
        ShowError(held->BoardCaption, held->InitFailureText);
        endHere(true);
        return true;
    }
    // The two lambdas share ownership of board, so it lives as long as the link keeps the command.
    auto board = std::make_shared<TBoardStart>(scan, std::move(progress), held);
    TLinkCommand command;
    command.Name = kBoardStartName;
    command.Next = [board](std::optional<bool> lastAnswered) { return board->Next(lastAnswered); };
    command.Done = [board](const TCommandResult& result) { board->Done(result); };
    if (!scan.Link().QueueCommand(std::move(command)))
        endHere(false); // the program is ending
    return true;
}
