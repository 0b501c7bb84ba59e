#pragma once

#include "core/acquisition/ExchangePacer.h"
#include "core/acquisition/LoadProgress.h"
#include "core/link/DeviceLink.h"

#include <QObject>
#include <QString>

#include <functional>

class TCodePackage;

// The record of the points last sent to the board, rewritten by every LoadPointsIntoBoard.
inline constexpr const char* kLoadCodesFileName = "LoadCodes.txt";
// Pause between the end of one spectrum request and the start of the next.
constexpr int kSpectrumPollPauseMs = 50;
// Points per CmdLoadPoints frame.
constexpr int kPointsPerBlock = 17;

// Drives the scan controller of the board: initialise it, load the scanned points of the code
// package, start and stop the scan, request the measured values, and poll the spectrum while a
// scan is on. Every command goes to ScanUnitAddress with a time-out of 1000 ms, 5 attempts and
// the checksum. The routines report success as a boolean and show no message boxes; the only
// message is the one of a polling that ended by an error. Main thread only.
class TScanControl : public QObject {
    Q_OBJECT
public:
    TScanControl(TDeviceLink& link, TCodePackage& package, QObject* parent = nullptr);
    ~TScanControl() override;

    // Stops the polling, then sends CmdInitBoard.
    bool InitBoard();
    // Sends every scanned point of the code package in frames of up to 17 records, writing
    // LoadCodes.txt on the way; progress goes to the given reporter. False at the first block
    // the board did not answer.
    bool LoadPointsIntoBoard(TLoadProgress& progress);
    // One CmdLoadPoints frame with the scanned points of codes from ... min(from + 16, last);
    // returns the code after the block, or -1 when the board did not answer.
    int LoadPointBlock(int from, int last);

    // The pieces of the loading for a sequence queued on the link: LoadCodes.txt begun anew with
    // its header; the progress at the start and after each block; the frame of one block, its
    // points' lines appended to LoadCodes.txt, `next` the code after it; the initialisation.
    void BeginLoadCodesFile();
    static void BeginLoadProgress(TLoadProgress& progress, int first, int last);
    static void ShowLoadProgress(TLoadProgress& progress, int first, int last, int cur);
    TLinkFrame PointBlockFrame(int from, int last, int& next);
    static TLinkFrame InitBoardFrame();
    TDeviceLink& Link() { return link_; }
    TCodePackage& Package() { return package_; }
    // Sends CmdStartScan; when the board answered, starts the polling.
    bool StartScan();
    // Stops the polling and sends CmdStopScan; when the board did not answer, the polling is
    // started again (the scan keeps being polled) and the result is false.
    bool StopScan();
    // The operator's start and stop, queued on the link (they never hold the event loop); `done`
    // comes with the outcome. The start: CmdStartScan, and when the board answered, the polling
    // starts (the result then counts as answered). The stop: the polling stops at once, then
    // CmdStopScan; when the board did not answer, the polling starts again. False when the same
    // command is still pending (nothing is queued, the polling is left as it was).
    using TScanDone = std::function<void(const TCommandResult& result)>;
    bool QueueStartScan(TScanDone done);
    bool QueueStopScan(TScanDone done);
    // The frame of CmdStartScan and what an answered start does (the board's next values belong
    // to a new pass, the polling starts): for a sequence that ends with the start.
    static TLinkFrame StartScanFrame();
    bool ScanStarted();

    // One CmdReadSpectrum exchange; the reply parser stores the values in the code package.
    bool RequestSpectrum();
    // The same request without waiting: `done` comes when it has ended. False when another
    // exchange is under way (nothing is sent then).
    bool BeginRequestSpectrum(TDeviceLink::TExchangeDone done);
    // Polls the spectrum: a request 50 ms after the end of the previous one, its reply awaited
    // from the event loop. Restarts a running polling.
    bool StartPolling();
    // Ends the polling at once; a request waiting for its reply still ends as usual (its values
    // are stored), and nothing is sent after it.
    bool StopPolling();
    // True from StartPolling to StopPolling (also when a failed request ended the requests).
    bool PollingActive() const { return pollingActive_; }

    // The pacer of the spectrum requests, for observers of its RequestFinished.
    TExchangePacer& SpectrumPacer() { return pacer_; }

signals:
    // The spectrum chart's SpectrUpdateTimer follows the polling: on with true, off with false.
    void PollingChanged(bool active);

private:
    bool SendScanCommand(quint8 command, const unsigned char* payload = nullptr, unsigned n = 0);
    void ReportPollingFailure(const QString& reason);

    TDeviceLink& link_;
    TCodePackage& package_;
    TExchangePacer pacer_;
    bool pollingActive_ = false;
};
