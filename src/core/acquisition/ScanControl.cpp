/*
 * Drives the board's scan unit through the device link. Synchronous commands go through
 * SendScanCommand. The point loading reads the code package block by block into CmdLoadPoints
 * frames and appends each point it sends to LoadCodes.txt. Queued start and stop commands hand
 * their outcome to a callback. The pacer does the spectrum polling: its single step begins one
 * CmdReadSpectrum request and calls its completion when that exchange ends or could not begin.
 * pollingActive_ follows the pacer's start and stop, and each change is announced through
 * PollingChanged.
 */
#include "core/acquisition/ScanControl.h"

#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/spectrum/ChartLock.h"
#include "core/text/Cp1251.h"
#include "core/text/DateTimeText.h"
#include "core/text/LittleEndian.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <exception>

namespace {

const QString kPollingFailedText = QStringLiteral("Поток опроса закрылся по ошибке!");
const QString kPollingFailedCaption = QStringLiteral("ДИРОН");

// Lines of LoadCodes.txt end with CR LF on every system.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// %i and %f of the record: integers in decimal, decimals with six digits after a point
// (always a point, whatever the locale).
QString Int(qint64 v) {
    return QString::number(v);
}
QString Fixed6(long double v) {
    // QString::number ignores the locale, so the separator is always a point; the long double is
    // narrowed to double before formatting.
    return QString::number(double(v), 'f', 6);
}

QString NumberAndMassPiece(TCodePackage& package, int i) {
    // The mass of code i is computed with the point's factor passed as a float; for i = 5 the
    // piece is "№ 5 ", the mass with six decimals, then two spaces.
    const long double mass = CodeToMass(unsigned(i), float(package.PointHasFactor(i)));
    return QStringLiteral("№ ") + Int(i) + u' ' + Fixed6(mass) + QStringLiteral("  ");
}

QString RecordPieces(const TSpectrPoint& p) {
    QString s;
    // Uo, Um, Delay and TimeTick each appear as the raw number followed by its converted value;
    // IonSum has only the raw number.
    s += QStringLiteral("Uo ") + Int(p.Uo()) + u' ' + Fixed6(CodeToVolts(p.Uo())) +
         QStringLiteral("   ");
    s += QStringLiteral("Um ") + Int(p.Um()) + u' ' + Fixed6(CodeToVolts(p.Um())) +
         QStringLiteral("   ");
    s += QStringLiteral("Delay ") + Int(p.Delay()) + u' ' + Fixed6(TicksToMs(p.Delay())) +
         QStringLiteral("   ");
    s += QStringLiteral("IonSum ") + Int(p.IonSum()) + QStringLiteral("   ");
    // The raw TimeTick column casts the value to qint32 before printing it.
    s += QStringLiteral("TimeTick ") + Int(qint32(p.TimeTick())) + u' ' +
         Fixed6(TicksToMs(p.TimeTick())) + QStringLiteral("  ");
    return s;
}

// The point as the board receives it, read back from its 12-byte record.
TSpectrPoint PointFromRecord(const unsigned char* r) {
    TSpectrPoint p;
    // Record layout: Uo, Um, Delay and IonSum as little-endian 16-bit words at offsets 0, 2, 4 and
    // 6, then TimeTick as a 32-bit word at offset 8.
    p.SetUo(ReadLE<quint16>(r));
    p.SetUm(ReadLE<quint16>(r + 2));
    p.SetDelay(ReadLE<quint16>(r + 4));
    p.SetIonSum(ReadLE<quint16>(r + 6));
    p.SetTimeTick(ReadLE<quint32>(r + 8));
    return p;
}

} // namespace

TScanControl::TScanControl(TDeviceLink& link, TCodePackage& package, QObject* parent)
    : QObject(parent), link_(link), package_(package),
      pacer_(link, {{kSpectrumPollPauseMs, [this](TExchangePacer::TDone done) {
                         if (!BeginRequestSpectrum([done](bool) { done(); }))
                             done(); // the pacer begins a step only with the link free
                     }}}) {
    // A failure of the pacer reaches the user only through ReportPollingFailure.
    connect(&pacer_, &TExchangePacer::Failed, this, &TScanControl::ReportPollingFailure);
}

TScanControl::~TScanControl() {
    // The pacer is stopped directly rather than through StopPolling, so no PollingChanged is
    // emitted during destruction.
    pacer_.Stop();
}

bool TScanControl::SendScanCommand(quint8 command, const unsigned char* payload, unsigned n) {
    // Every scan command uses the same unit address, time-out, attempt count and final true flag;
    // the result is whether the board answered.
    return link_.SendCommand(ScanUnitAddress, command, payload, n, kScanTimeoutMs, kScanAttempts,
                             true);
}

bool TScanControl::InitBoard() {
    // When the polling cannot be stopped, the board is not initialised and false is returned.
    if (!StopPolling())
        return false;
    return SendScanCommand(CmdInitBoard);
}

void TScanControl::BeginLoadCodesFile() {
    QFile file(WorkFilePath(QString::fromLatin1(kLoadCodesFileName)));
    // Truncate makes each loading begin a new record; if the file cannot be opened, the loading
    // still proceeds without a header.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString header = QStringLiteral("Записанные в плату точки ") +
                               ShortDateLongTimeText(QDateTime::currentDateTime());
        // The header is encoded in CP1251 and ends with CR LF, like every line the blocks append.
        file.write(ToCp1251(header) + kLineEnd);
    }
}

void TScanControl::BeginLoadProgress(TLoadProgress& progress, int first, int last) {
    progress.SetPosition(0);
    progress.SetStatusText(QStringLiteral("Загрузка данных  ..."));
    // The maximum is the span of codes, not a count of points: codes 3..40 give 37.
    progress.SetMaximum(last - first);
}

void TScanControl::ShowLoadProgress(TLoadProgress& progress, int first, int last, int cur) {
    // The percent fills only half of 100 over the forward pass: first 1, last 34, cur 18 gives
    // 100*17/(2*34) = 25; after the last block cur is 35 and the text reads 50%. The 64-bit
    // product keeps large spans from overflowing.
    const qint64 percent = 100LL * (cur - first) / (2LL * (last + 1 - first));
    progress.SetStatusText(QStringLiteral("Загрузка данных (прямой ход) ") +
                           QString::number(percent) + u'%');
    // After the last block the position is one past the maximum: the bar is full.
    progress.SetPosition(std::min(cur - first, last - first));
}

bool TScanControl::LoadPointsIntoBoard(TLoadProgress& progress) {
    BeginLoadCodesFile();
    // Codes between the first and last active ones are still filtered by their scan flag in
    // PointBlockFrame.
    const int first = int(package_.FindFirstActive());
    const int last = int(package_.FindLastActive());
    BeginLoadProgress(progress, first, last);

    int cur = first;
    // Each pass sends one block and moves cur to the code after it; a negative return stops at the
    // first block the board did not answer.
    while (cur <= last) {
        cur = LoadPointBlock(cur, last);
        if (cur < 0)
            return false;
        ShowLoadProgress(progress, first, last, cur);
        // The reporter gets to process pending events between blocks, because each block is sent
        // and awaited synchronously.
        progress.ProcessPendingEvents();
    }
    return true;
}

TLinkFrame TScanControl::PointBlockFrame(int from, int last, int& next) {
    QFile file(WorkFilePath(QString::fromLatin1(kLoadCodesFileName)));
    // When the file cannot be opened, the frame is still built, only without its lines.
    const bool logging = file.open(QIODevice::WriteOnly | QIODevice::Append);

    // Code 0 is never sent: a block starts at code 1 at the earliest.
    if (from < 1)
        from = 1;
    // Codes above the last usable one are never loaded; this also keeps a caller's last
    // beyond the table from looping.
    last = std::min(last, int(kLastMassCode));
    // A block spans at most kPointsPerBlock consecutive codes: from 1 with last 40 covers codes
    // 1..17 and next becomes 18.
    const int end = std::min(from + kPointsPerBlock - 1, last);

    // Zero-initialised; only the first k records go into the payload.
    std::array<unsigned char, kPointsPerBlock * kBoardRecordSize> records{};
    int k = 0;
    for (int i = from; i <= end; ++i) {
        // Only points whose scan flag is exactly 1 are sent; the skipped codes leave no gap in the
        // buffer.
        if (package_.PointScanFlag(i) != 1)
            continue;
        // Records are packed by k, the count of points kept so far, not by code.
        unsigned char* record = records.data() + k * TCodePackage::BoardRecordSize();
        package_.CopyBoardRecord(record, i);
        QString line;
        {
            // The chart lock is held only while the mass is computed from the package, not while
            // the line is formatted or written.
            QMutexLocker chart(&ChartLock());
            line = NumberAndMassPiece(package_, i);
        }
        // The logged values are read back from the bytes just copied, so the line shows what goes
        // into the frame.
        line += RecordPieces(PointFromRecord(record));
        if (logging)
            file.write(ToCp1251(line) + kLineEnd);
        ++k;
    }
    // Written before the exchange, so that the file also shows the block the board refused.
    if (logging)
        file.flush();
    // next is end + 1 even when no code in the block was flagged; such a block still advances and
    // its payload is empty.
    next = end + 1;
    return {ScanUnitAddress, CmdLoadPoints,
            QByteArray(reinterpret_cast<const char*>(records.data()),
                       k * TCodePackage::BoardRecordSize()),
            kScanTimeoutMs, kScanAttempts};
}

int TScanControl::LoadPointBlock(int from, int last) {
    int next = 0;
    const TLinkFrame frame = PointBlockFrame(from, last, next);
    // Unlike a queued sequence, the frame is sent synchronously here, with the same time-out and
    // attempts it carries.
    const bool answered =
        SendScanCommand(frame.Command, reinterpret_cast<const unsigned char*>(frame.Payload.data()),
                        unsigned(frame.Payload.size()));
    return answered ? next : -1;
}

TLinkFrame TScanControl::InitBoardFrame() {
    return {ScanUnitAddress, CmdInitBoard, {}, kScanTimeoutMs, kScanAttempts};
}

bool TScanControl::StartScan() {
    // The polling starts only after the board has answered CmdStartScan.
    if (!SendScanCommand(CmdStartScan))
        return false;
    return ScanStarted();
}

TLinkFrame TScanControl::StartScanFrame() {
    return {ScanUnitAddress, CmdStartScan, {}, kScanTimeoutMs, kScanAttempts};
}

bool TScanControl::ScanStarted() {
    // FollowNewPass runs before StartPolling; the result is only whether the polling started.
    link_.FollowNewPass();
    return StartPolling();
}

bool TScanControl::QueueStartScan(TScanDone done) {
    return link_.QueueCommand(SingleFrameCommand(
        u"StartScan"_qs, StartScanFrame(), [this, done = std::move(done)](TCommandResult result) {
            // An answered start whose polling fails to start is reported as Failed, so done sees
            // the outcome of both steps.
            if (result.Answered() && !ScanStarted())
                result.Outcome = TCommandOutcome::Failed;
            if (done)
                done(result);
        }));
}

bool TScanControl::QueueStopScan(TScanDone done) {
    // A stop already pending is not queued twice, and the polling is left as it is.
    if (link_.CommandPending(u"StopScan"_qs))
        return false;
    // The polling stops before the command is even queued, and its result is not checked; an
    // answered stop leaves it off.
    StopPolling();
    return link_.QueueCommand(SingleFrameCommand(
        u"StopScan"_qs, {ScanUnitAddress, CmdStopScan, {}, kScanTimeoutMs, kScanAttempts},
        [this, done = std::move(done)](const TCommandResult& result) {
            // The board did not confirm the stop: the scan goes on and keeps being polled.
            if (result.Outcome == TCommandOutcome::Failed ||
                result.Outcome == TCommandOutcome::Refused)
                StartPolling();
            if (done)
                done(result);
        }));
}

bool TScanControl::StopScan() {
    // The result of StopPolling is not checked; CmdStopScan is sent anyway.
    StopPolling();
    if (SendScanCommand(CmdStopScan))
        return true;
    // The board did not confirm the stop: the scan goes on and keeps being polled.
    StartPolling();
    return false;
}

bool TScanControl::RequestSpectrum() {
    return SendScanCommand(CmdReadSpectrum);
}

bool TScanControl::BeginRequestSpectrum(TDeviceLink::TExchangeDone done) {
    // Unlike RequestSpectrum this returns at once; done later gets whether the exchange was
    // answered, which the pacer's step ignores.
    return link_.BeginCommand(ScanUnitAddress, CmdReadSpectrum, nullptr, 0, kScanTimeoutMs,
                              kScanAttempts, true, std::move(done));
}

bool TScanControl::StartPolling() {
    try {
        // A running polling is stopped first, so a restart emits PollingChanged(false) and then
        // true; if that stop fails, nothing starts.
        if (pollingActive_ && !StopPolling())
            return false;
        pacer_.Start();
        // The flag and the signal change only after pacer_.Start returned without throwing; an
        // exception gives false and leaves both unchanged.
        pollingActive_ = true;
        emit PollingChanged(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TScanControl::StopPolling() {
    // Stopping an inactive polling succeeds without touching the pacer or emitting a signal.
    if (!pollingActive_)
        return true;
    try {
        // A request waiting for its reply runs to its end; nothing is sent after it.
        pacer_.Stop();
        pollingActive_ = false;
        emit PollingChanged(false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TScanControl::ReportPollingFailure(const QString& /*reason*/) {
    // The requests have ended; the polling counts as active until StopPolling.
    ShowError(kPollingFailedCaption, kPollingFailedText);
}
