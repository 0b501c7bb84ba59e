// Soak run of the whole program on the simulated board: the working folder gets the demonstration
// calibration table and logging ranges of methane, nitrogen, ethane, propane and carbon dioxide,
// the main window with its child windows comes up as at a normal start, the supplies are switched
// on, a logging run of all ranges starts with "Всем" at the shortest cycle period (1 s) and the
// power supplies are polled, for the given number of minutes. Once a minute the
// supply of one row is written with "Изменить " as an operator would, and the time from the click
// to the write's outcome is taken. Each minute prints what
// would show a slow leak or a stuck program: resident memory, CPU time, open descriptors,
// widgets, objects and live timers, the exchanges of the minute (spectrum requests, power
// queries, scan passes received, power readings that changed) and the longest stall of the event
// loop, and the link's own counts (time-outs, bad checksums, reopened port) with its indicator.
// Each minute also prints its longest stall and the click-to-outcome times of its operator
// commands. At the end a summary: resident memory at start and end, the worst lateness of the event
// loop over the whole run, the port reopenings and the logging run's figures: cycles run and the
// records of its .gaz file, which must be as many as the cycles and all whole. Message boxes are
// recorded instead of shown and printed as they come.
//
//   bench_ui_soak [minutes] [simulator options ...]
//   bench_ui_soak 10 --speed 4
//   bench_ui_soak 3 --drop 0.05 --corrupt 0.05 --garbage 0.05 --hangup-after 500
//   bench_ui_soak 60 --wire-time --drop 0.05 --corrupt 0.05 --garbage 0.05 --late 0.02
//                    --cut-every 240 --cut-for 10     (what scripts/soak runs by default)
//
// Runs on the display it is given (DISPLAY, e.g. a virtual one from Xvfb) or offscreen.
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazRecord.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/power/PowerPolling.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/LinkIndicator.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The objects under the main window and the top-level widgets, and the timers registered for
// them (QTimer objects and QObject::startTimer alike), together with the pacers of the polling.
struct ObjectCensus {
    int Objects = 0;
    int Timers = 0;
};

ObjectCensus TakeCensus(const QList<QObject*>& roots) {
    ObjectCensus census;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QSet<QObject*> seen;
    const auto count = [&](QObject* object) {
        if (seen.contains(object))
            return;
        seen.insert(object);
        ++census.Objects;
        census.Timers += int(dispatcher->registeredTimers(object).size());
    };
    for (QObject* root : roots) {
        count(root);
        for (QObject* child : root->findChildren<QObject*>())
            count(child);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        count(top);
        for (QObject* child : top->findChildren<QObject*>())
            count(child);
    }
    return census;
}

// What the soak keeps running besides the power polling, and the figures it reports each minute
// and at the end.
struct TSoakWorkload {
    QString Name;
    std::function<void()> Start;
    std::function<QString()> Figures;
};

// The calibration and the logging ranges the run starts from, written to the working folder
// before the program comes up, as an operator would have left them.
bool SeedLoggingFolder() {
    struct Range {
        float StartMass;
        float EndMass;
        const char16_t* Name;
        qint32 Colour;
    };
    static constexpr Range kRanges[] = {
        {14.8f, 15.2f, u"Метан", 0x0000FF},          {27.8f, 28.2f, u"Азот", 0x808080},
        {29.8f, 30.2f, u"Этан", 0x00FF00},           {38.8f, 39.2f, u"Пропан", 0xFF0000},
        {43.8f, 44.2f, u"Углекислый газ", 0xFF00FF},
    };
    if (!SeedDemoCalibrTable() || !LoadCalibrTable())
        return false;
    ClearKarotTable();
    bool inserted = true;
    for (const Range& r : kRanges)
        inserted = inserted && InsertKarotRecord(KarotCount(), r.StartMass, r.EndMass, 4096,
                                                 QString::fromUtf16(r.Name), 1.0f, r.Colour, 0.0f,
                                                 0.0f, 1, 1, 0);
    const bool saved = inserted && SaveKarotTable();
    ClearKarotTable();
    ClearCalibrTable();
    return saved;
}

// A logging run of all ranges ("Всем" in the logging ranges window), one cycle a second: the
// cycles are the ticks of the window's cycle timer while the run goes on, and each must have
// left one whole record in the run's .gaz file.
TSoakWorkload LoggingWorkload(TMainMidiForm& main, const int& cycles) {
    // The run's data file, named when the run starts: the shutdown ends the run and its name.
    auto dataFile = std::make_shared<QString>();
    return {QStringLiteral("logging run"),
            [&main, dataFile] {
                main.Child<TSetupMidiChildForm>()->CarTimeOut->setValue(1000);
                TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
                karot->ActionRunAll->trigger();
                // The board is loaded from the event loop; the action comes back when the start
                // has ended.
                QElapsedTimer starting;
                starting.start();
                while (!karot->ActionRunAll->isEnabled() && starting.elapsed() < 120000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                TLoggingSession& session = *main.Session();
                *dataFile = session.Run().FileName();
                std::printf("logging start: %d ranges, %s, period %d ms, file %s, scan %s\n",
                            KarotCount(), session.Running() ? "running" : "NOT RUNNING",
                            karot->Timer1()->interval(), qPrintable(session.Run().FileName()),
                            main.ScanRunning ? "running" : "stopped");
            },
            [&cycles, dataFile] {
                const qint64 size = QFileInfo(WorkFilePath(*dataFile)).size();
                const qint64 records = size / kGazRecordSize;
                const bool whole = size % kGazRecordSize == 0;
                return QStringLiteral("cycles %1, .gaz records %2 (%3 bytes, %4, %5)")
                    .arg(cycles)
                    .arg(records)
                    .arg(size)
                    .arg(whole ? QStringLiteral("all whole") : QStringLiteral("A RECORD CUT"))
                    .arg(records == cycles && whole ? QStringLiteral("one per cycle")
                                                    : QStringLiteral("NOT ONE PER CYCLE"));
            }};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    double minutes = 10;
    if (!args.isEmpty() && !args.first().startsWith(u'-'))
        minutes = args.takeFirst().toDouble();
    if (!(minutes > 0)) {
        std::fprintf(stderr, "usage: bench_ui_soak [minutes] [simulator options ...]\n");
        return 2;
    }

    ScopedWorkDir dir;
    ScopedMessageRecorder boxes;
    if (!SeedLoggingFolder()) {
        std::fprintf(stderr, "the working folder could not be prepared\n");
        return 1;
    }
    qsizetype boxesPrinted = 0;
    const auto printBoxes = [&] {
        for (; boxesPrinted < boxes.recorder.boxes.size(); ++boxesPrinted) {
            const auto& box = boxes.recorder.boxes[boxesPrinted];
            std::printf("  box: %s: %s\n", qPrintable(box.caption),
                        qPrintable(QString(box.text).simplified()));
        }
        std::fflush(stdout);
    };

    SimulatorRunner board(args);
    if (!board.Started()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(board.ErrorText()));
        return 1;
    }
    std::printf("simulator options: %s\n", qPrintable(args.join(u' ')));

    TMainMidiForm main;
    main.Instrument().Link.SetPortName(board.PortName());
    main.resize(1200, 850);
    main.show();
    if (!main.StartupDone()) {
        std::fprintf(stderr, "start-up did not end\n");
        return 1;
    }
    printBoxes(); // the missing calibration file of a fresh folder
    TPowerMidiChildForm* power = main.Child<TPowerMidiChildForm>();
    TInstrument& instrument = main.Instrument();
    const long rssAtStart = ResidentKiB();

    // Everything on, then the workload.
    power->ActionOn()->trigger();
    QElapsedTimer switchOn;
    switchOn.start();
    while (!power->ActionOn()->isEnabled() && switchOn.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("switch on: %s in %lld ms\n", qPrintable(main.StatusText(6)), switchOn.elapsed());
    int cycles = 0;
    const TSoakWorkload workload = LoggingWorkload(main, cycles);
    workload.Start();
    // Cycles from the end of the start on: the window runs none before its data file exists.
    QObject::connect(main.Child<TKalibrMidiChildForm>()->Timer1(), &QTimer::timeout,
                     [&main, &cycles] {
                         if (main.Session()->Running())
                             ++cycles;
                     });
    printBoxes();

    // The minute's counters.
    int spectrumRequests = 0;
    int powerQueries = 0;
    int passes = 0;
    int readingChanges = 0;
    int lastHistoryIndex = instrument.Package.HistoryIndex();
    std::array<qint16, kPowerChannelCount> lastReadings{};
    QObject::connect(&instrument.Scan.SpectrumPacer(), &TExchangePacer::RequestFinished, [&] {
        ++spectrumRequests;
        if (instrument.Package.HistoryIndex() != lastHistoryIndex) {
            lastHistoryIndex = instrument.Package.HistoryIndex();
            ++passes;
        }
    });
    QObject::connect(&power->Polling().Pacer(), &TExchangePacer::RequestFinished, [&] {
        ++powerQueries;
        for (int c = 0; c < kPowerChannelCount; ++c) {
            const qint16 code = power->Power().ReadCode(TPowerChannel(c));
            if (code != lastReadings[size_t(c)]) {
                lastReadings[size_t(c)] = code;
                ++readingChanges;
            }
        }
    });

    // The event loop's stalls: a 20 ms probe notes how late it comes.
    QElapsedTimer probeClock;
    probeClock.start();
    qint64 lastProbe = 0;
    qint64 longestStall = 0;
    qint64 longestStallAt = 0; // on probeClock
    qint64 worstStall = 0;
    int stallsOverHalfSecond = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.elapsed();
        const qint64 stall = now - lastProbe - 20;
        lastProbe = now;
        if (stall > longestStall)
            longestStallAt = now;
        longestStall = qMax(longestStall, stall);
        worstStall = qMax(worstStall, stall);
        if (stall > 500)
            ++stallsOverHalfSecond;
    });
    probe.start();

    // Once a minute the operator writes a supply: ioniser and anode in turn, with new codes. The
    // write goes out from the event loop; its time runs from the click to its outcome in the
    // result panel (its action enabled again).
    int writes = 0;
    QElapsedTimer commandClock;
    QList<qint64> commandTimes; // every command's click to outcome, in order
    QStringList minuteCommands; // this minute's, for its report
    TPowerChannel pendingChannel = pcIoniz;
    bool commandPending = false;
    qint64 clickHandlerMs = 0; // the click's own handler: the loop is held only this long
    for (int c = 0; c < kPowerChannelCount; ++c) {
        QAction* action = power->WriteAction(TPowerChannel(c));
        QObject::connect(action, &QAction::enabledChanged, [&, c](bool enabled) {
            if (!enabled || !commandPending || TPowerChannel(c) != pendingChannel)
                return;
            commandPending = false;
            const qint64 took = commandClock.elapsed();
            commandTimes << took;
            minuteCommands << QStringLiteral("%1 ms (%2)").arg(took).arg(main.StatusText(6));
        });
    }
    const auto operatorWrite = [&] {
        const int row = 1 + writes % 2;
        power->Grid()->setCurrentCell(row, 0);
        QSlider* scroll = power->Scroll();
        scroll->setValue(scroll->minimum() + (scroll->maximum() - scroll->minimum()) / 4 +
                         (writes * 37) % 200);
        pendingChannel = power->SelectedChannel();
        commandPending = true;
        commandClock.start();
        power->Botton()->click();
        clickHandlerMs = commandClock.elapsed();
        ++writes;
    };
    const auto commandFigures = [&] {
        if (commandTimes.isEmpty())
            return QStringLiteral("no command");
        QList<qint64> sorted = commandTimes;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("%1 commands, click to outcome median %2 ms, worst %3 ms")
            .arg(sorted.size())
            .arg(sorted[sorted.size() / 2])
            .arg(sorted.last());
    };

    const QList<QObject*> roots = {&main, &instrument.Scan.SpectrumPacer(),
                                   &power->Polling().Pacer(), &power->Polling()};
    QElapsedTimer clock;
    clock.start();
    double lastCpu = CpuSeconds();
    TLinkCounters lastLink = instrument.Link.Counters();
    std::printf("%4s %9s %8s %6s %4s %7s %7s %6s %8s %8s %6s %7s %8s %7s %8s %6s %7s\n", "min",
                "RSS KiB", "CPU s", "CPU %", "fds", "widgets", "objects", "timers", "spectrum",
                "power", "passes", "changed", "stall ms", ">0.5 s", "timeouts", "badsum",
                "reopens");
    const auto report = [&](int minute) {
        const double cpu = CpuSeconds();
        const ObjectCensus census = TakeCensus(roots);
        const TLinkCounters& link = instrument.Link.Counters();
        std::printf("%4d %9ld %8.1f %6.1f %4d %7d %7d %6d %8d %8d %6d %7d %8lld %7d %8lld %6lld "
                    "%7lld\n",
                    minute, ResidentKiB(), cpu, 100.0 * (cpu - lastCpu) / 60.0, OpenDescriptors(),
                    int(QApplication::allWidgets().size()), census.Objects, census.Timers,
                    spectrumRequests, powerQueries, passes, readingChanges, longestStall,
                    stallsOverHalfSecond, link.Timeouts - lastLink.Timeouts,
                    link.BadChecksums - lastLink.BadChecksums,
                    link.Reopenings - lastLink.Reopenings);
        lastLink = link;
        const auto* indicator = main.findChild<TLinkIndicator*>(QStringLiteral("LinkIndicator"));
        std::printf("     link: %s\n", indicator ? qPrintable(indicator->text()) : "no indicator");
        std::printf("     status: %s | %s | %s | result: %s | scan %s, polling %s, power %s\n",
                    qPrintable(main.StatusText(1)), qPrintable(main.StatusBar2Text(0)),
                    qPrintable(main.StatusBar2Text(3)), qPrintable(main.StatusText(6)),
                    main.ScanRunning ? "running" : "stopped",
                    instrument.Scan.PollingActive() ? "on" : "off",
                    power->Polling().Running() ? "polled" : "NOT POLLED");
        std::printf("     %s: %s\n", qPrintable(workload.Name), qPrintable(workload.Figures()));
        std::printf("     longest stall %lld ms, %lld s before this report; click handler %lld ms; "
                    "operator commands: %s\n",
                    longestStall, (probeClock.elapsed() - longestStallAt) / 1000, clickHandlerMs,
                    minuteCommands.isEmpty()
                        ? "none ended"
                        : qPrintable(minuteCommands.join(QStringLiteral(", "))));
        minuteCommands.clear();
        printBoxes();
        lastCpu = cpu;
        spectrumRequests = powerQueries = passes = readingChanges = 0;
        longestStall = 0;
        stallsOverHalfSecond = 0;
    };
    report(0);

    int minute = 0;
    QTimer everyMinute;
    everyMinute.setInterval(60000);
    QObject::connect(&everyMinute, &QTimer::timeout, [&] {
        ++minute;
        report(minute);
        if (minute >= minutes) {
            // The shutdown as the operator's exit runs it, from the running event loop.
            probe.stop();
            QElapsedTimer shutdown;
            shutdown.start();
            main.close();
            std::printf("shutdown %s in %lld ms; power writes %d; boxes %lld\n",
                        main.ShutdownDone() ? "done" : "NOT DONE", shutdown.elapsed(), writes,
                        qlonglong(boxes.recorder.boxes.size()));
            const TLinkCounters& link = instrument.Link.Counters();
            std::printf("summary: %g min; RSS %ld KiB at start, %ld KiB at end; worst lateness "
                        "%lld ms; port reopenings %lld; exchanges %lld, time-outs %lld, retries "
                        "%lld, bad checksums %lld, skipped bytes %lld; %s: %s\n",
                        minutes, rssAtStart, ResidentKiB(), worstStall, link.Reopenings,
                        link.Exchanges, link.Timeouts, link.Retries, link.BadChecksums,
                        link.SkippedBytes, qPrintable(workload.Name),
                        qPrintable(workload.Figures()));
            std::printf("operator commands: %s\n", qPrintable(commandFigures()));
            printBoxes();
            QCoreApplication::quit();
            return;
        }
        operatorWrite();
    });
    everyMinute.start();
    app.exec();
    return main.ShutdownDone() ? 0 : 1;
}
