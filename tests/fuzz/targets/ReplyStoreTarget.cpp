// The replies of an arbitrary byte stream stored as the link stores them: whatever the line
// carries (noise, cut frames, impossible lengths, bad checksums, unknown types), the scan
// position stays on a scanned point and only what the code package and the supply model accept
// is stored.
//
// Input: a set-up byte, the scanned points, an optional null line, then the stream as
// (control byte, chunk) pairs; each chunk arrives in one poll, as the port delivers it.

#include "FuzzTarget.h"

#include "core/link/CodePackage.h"
#include "core/link/FrameReader.h"
#include "core/link/ReplyStore.h"
#include "core/power/PowerModel.h"

#include <QByteArray>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t Byte() { return AtEnd() ? 0 : data_[pos_++]; }
    quint16 Word() {
        const quint16 low = Byte();
        return quint16(low | (Byte() << 8));
    }
    QByteArray Take(std::size_t n) {
        const std::size_t k = std::min(n, size_ - std::min(pos_, size_));
        QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), qsizetype(k));
        pos_ += k;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct ReadRange {
    TPowerChannel channel;
    qint16 min;
    qint16 max;
};

// The readings the board reports and the codes the supply model takes for them.
constexpr ReadRange kReadRanges[] = {
    {pcAmissi, 0, 4000}, {pcIoniz, 0, 4095},       {pcAnod, 0, 4095},
    {pcLinza, 0, 4095},  {pcLambda, 0, 4095},      {pcDiafr, 0, 4095},
    {pcVau, 1000, 4000}, {pcKonvers, 5000, 10000}, {pcInakala, 0, 4095},
};

bool AnyScanned(TCodePackage& package) {
    for (int i = 1; i <= 4095; ++i) {
        if (package.ScanPoint(i).ScanFlag())
            return true;
    }
    return false;
}

void CheckPosition(TCodePackage& package, const TReplyStore& store, bool anyScanned) {
    const unsigned pos = package.GetCurrentPosition();
    FuzzCheck(store.WritePosition() == pos,
              "the store's write position differs from the package's scan position");
    if (pos == 0)
        return; // no pass has begun yet
    FuzzCheck(pos <= 4095, "the scan position left the mass codes 1 ... 4095");
    FuzzCheck(package.PointScanFlag(int(pos)) || (!anyScanned && pos == 1),
              "the scan position stands on a point that is not scanned");
}

// `passes`: the passes the input completed; a pass fills the slots from 0 on, so the first
// `passes` slots hold what this input's passes filed.
void CheckStores(TCodePackage& package, const TPower& power, quint64 passes) {
    const int filled = int(std::min<quint64>(passes, TCodePackage::kHistoryLast + 1));
    bool intensities = true;
    bool flags = true;
    bool codes = true;
    bool history = true;
    for (int i = 0; i < TCodePackage::kTableSize; ++i) {
        const TSpectrPoint& p = package.ScanPoint(i);
        intensities = intensities && p.Intensity() >= 0.0f;
        flags = flags && p.ReplyFlags() >= 0;
        codes = codes && p.MassCode() >= 1 && p.MassCode() <= 4095;
        for (int slot = 0; slot < filled; ++slot)
            history = history && package.HistoryValue(i, slot) >= 0.0f;
    }
    FuzzCheck(intensities, "a stored intensity is negative or not a number");
    FuzzCheck(flags, "stored reply flags carry the top bit");
    FuzzCheck(codes, "a point's mass code left 1 ... 4095");
    FuzzCheck(history, "the pass history holds a negative or not-a-number intensity");
    FuzzCheck(package.HistoryIndex() >= 0 && package.HistoryIndex() <= TCodePackage::kHistoryLast,
              "the history slot left 0 ... 15");
    FuzzCheck(package.HistoryCount() >= 0 && package.HistoryCount() <= TCodePackage::kHistoryLast,
              "the history count left 0 ... 15");
    for (const ReadRange& r : kReadRanges) {
        const qint16 code = power.ReadCode(r.channel);
        FuzzCheck(code == 0 || (code >= r.min && code <= r.max),
                  "a supply reading outside its channel's range was stored");
    }
    FuzzCheck(power.ReadCode(pcStepInakala) == 0 && power.ReadCode(pcTauINakala) == 0,
              "a reading was stored for a write-only channel");
}

// A package as the chart window creates it is large, and clearing all of its points costs more
// than most inputs; building or clearing one for every input would take most of the run. Two
// are kept from input to input, and each input undoes only what the one before it changed: one
// package on which no pass has begun yet (its scan position still 0, for inputs whose values
// come before any pass) and one for inputs that begin with a pass; a pass begun on the first
// makes it the second. Each input finds its package with every point unscanned and without
// intensity, no null line and the history counters at 0. Values are stored only at the scan
// position, which stays on a scanned point, 0 or 1 (checked at every poll), so clearing those
// points clears every intensity. The history slots keep older values, but a pass writes its
// whole slot and the slots are filled from 0, so the first `passes` slots hold this input's
// passes only.
class PackagePool {
public:
    TCodePackage& Take(bool passStarted) {
        if (!passStarted && unstarted_.package != nullptr &&
            unstarted_.package->GetCurrentPosition() != 0) {
            started_ = std::move(unstarted_);
            unstarted_ = Kept();
        }
        taken_ = passStarted ? &started_ : &unstarted_;
        if (taken_->package == nullptr) {
            taken_->package = std::make_unique<TCodePackage>();
            taken_->package->ClearScanPoints();
            taken_->package->SetPoint(4096, 0, 0, 0, 0, 0, 0.0f, 0, 4095, 0.0f);
        }
        TCodePackage& package = *taken_->package;
        for (const int i : taken_->scanned)
            package.SetPoint(i, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0.0f);
        taken_->scanned.clear();
        for (const int i : {0, 1})
            package.SetPoint(i, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0.0f);
        package.ResetHistoryCounters();
        if (taken_->nullLine) {
            for (int i = 1; i <= 4095; ++i)
                package.NullPoint(i).SetIntensity(0.0f);
            taken_->nullLine = false;
        }
        return package;
    }
    // Point i of the package taken last becomes a scanned point, as point generation makes it.
    void Scan(int i) {
        taken_->package->SetPoint(i, 100, 200, 1, 65535, 10, 0.0f, 1, quint16(i), 1.0f);
        taken_->scanned.push_back(i);
    }
    // A null line on the package taken last.
    void SetNullLine(float level) {
        taken_->nullLine = true;
        for (int i = 1; i <= 4095; ++i)
            taken_->package->NullPoint(i).SetIntensity(level * float(i % 7));
    }

private:
    struct Kept {
        std::unique_ptr<TCodePackage> package;
        std::vector<int> scanned; // the points the last input made scanned
        bool nullLine = false;
    };
    Kept unstarted_;
    Kept started_;
    Kept* taken_ = nullptr;
};

} // namespace

DIRON_FUZZ_TARGET(reply_store) {
    InputReader in(data, size);
    const std::uint8_t setup = in.Byte();
    const bool passStarted = (setup & 0x60) != 0;
    static PackagePool pool;
    TCodePackage* package = &pool.Take(passStarted);
    TPower power;
    TFrameReader reader;
    TReplyStore store(*package, power);

    // The scanned points, as point generation leaves them: runs of points from a start code with
    // a stride (codes 0 and 4096 included, which the board never scans). Bits 0x60 of the set-up
    // byte start a pass first, as a scan start does; without them the values come before any pass.
    const int runs = setup & 0x0F;
    for (int r = 0; r < runs; ++r) {
        const unsigned start = in.Word() % TCodePackage::kTableSize;
        const unsigned count = in.Byte();
        const unsigned stride = in.Byte() % 8 + 1;
        for (unsigned k = 0, c = start; k < count && c < unsigned(TCodePackage::kTableSize);
             ++k, c += stride)
            pool.Scan(int(c));
    }
    if (setup & 0x10) {
        // A null line to subtract, large enough to exceed some of the values.
        pool.SetNullLine(float(in.Word()));
    }
    package->FindFirstActive();
    package->FindLastActive();
    if (passStarted)
        store.FollowNewPass(); // as a scan start does
    const bool anyScanned = AnyScanned(*package);
    const quint64 passesBefore = package->PassCount();

    // Bytes that came in but did not fit the receive buffer yet stay in the port. A poll takes
    // at most one reply, and drops what followed it, as the link does.
    QByteArray pending;
    auto poll = [&] {
        const int before = reader.Count();
        pending.remove(0, reader.Append(pending.constData(), int(pending.size())));
        const TFramePoll taken = reader.Poll();
        const bool handled = taken.Frame.Status == TFrameStatus::Frame;
        if (handled) {
            store.Store(taken.Frame);
            reader.Clear();
        }
        CheckPosition(*package, store, anyScanned);
        return handled || reader.Count() != before || !pending.isEmpty();
    };

    while (!in.AtEnd()) {
        const std::uint8_t control = in.Byte();
        if ((control & 0xC0) == 0xC0)
            reader.Clear(); // a new attempt empties the buffer
        pending += in.Take((control & 0x3F) + 1u);
        poll();
    }
    // The rest of the stream is read at later polls; each poll takes at most one reply.
    for (int guard = 0; guard < 4096 && poll(); ++guard) {
    }
    CheckStores(*package, power, package->PassCount() - passesBefore);
}
