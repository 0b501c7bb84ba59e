/*
 * Parses the command line into startup options and applies them. It creates and sets the working
 * folder, seeds the demo tables, launches the simulated board, and stores the port and WITS
 * choices in file-level globals for the getters at the end. ParseStartupOptions returns nothing
 * when the program should stop and reports why through exitCode. The getters return empty strings
 * until ApplyStartupOptions has run, so it must come before anything that reads them, such as
 * TInstrument's constructor.
 */
#include "core/shell/StartupOptions.h"

#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/logging/DemoKarotTable.h"
#include "core/nullline/DemoNullLineTable.h"
#include "core/shell/ProgramHelp.h"
#include "core/simulation/SimulatorLauncher.h"
#include "core/wits/WitsInputSettings.h"
#include "core/wits/WitsSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <cstdio>

namespace {

// Written only by ApplyStartupOptions; empty until it runs.
QString gStartupPortName;
QString gStartupWitsTcp;
QString gStartupWitsIn;

// Keeps the simulator running for as long as the application object lives.
class SimulatorOwner : public QObject {
public:
    // Parented to the application object, so it is deleted along with it; the launcher is stopped
    // on aboutToQuit, before that deletion.
    SimulatorOwner(QObject* parent, const QStringList& arguments)
        : QObject(parent), launcher(arguments) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                         [this] { launcher.Stop(); });
    }
    TSimulatorLauncher launcher;
};

} // namespace

// Returns nothing for help (exitCode 0) and for usage errors (exitCode 2); the caller tells them
// apart only by exitCode. ShowVersion is returned as an option, not acted on here.
std::optional<TStartupOptions> ParseStartupOptions(const QStringList& arguments, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("diron: the operator's program for the DIRON gas analyser."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Run on the simulated board (diron-sim)."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Use the serial port <name>: a system name (ttyUSB0, COM3) or a full path."),
        QStringLiteral("name"));
    const QCommandLineOption workDir(
        QStringLiteral("workdir"),
        QStringLiteral("Keep the tables, settings and data files in <dir> (default: the current "
                       "folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption demoTable(
        QStringLiteral("demo-table"),
        QStringLiteral(
            "When the folder has no calibration table (CalibrData.dat) or no logging "
            "ranges (ktd.dat) yet, begin with demonstration ones: five mass ranges over "
            "m/z 12-19, 26-34, 38-46, 56-58 and 72, and the logging ranges of methane, ethane "
            "and propane."));
    const QCommandLineOption simMix(
        QStringLiteral("sim-mix"),
        QStringLiteral("With --simulate: the simulated board measures the gas mixture in <file> "
                       "(diron-sim --mix; see diron-sim --help) instead of its synthetic "
                       "mud-gas sample."),
        QStringLiteral("file"));
    const QCommandLineOption witsTcp(
        QStringLiteral("wits-tcp"),
        QStringLiteral("Send the gas data on WITS to receivers that connect to [<addr>:]<port> "
                       "(default address: every one of this computer)."),
        QStringLiteral("[addr:]port"));
    const QCommandLineOption witsIn(
        QStringLiteral("wits-in"),
        QStringLiteral("Read the rig's depth, activity and pump strokes from the drilling "
                       "recorder's WITS level 0 server at <host>:<port> (settings page "
                       "\"Буровая\" for the units and items)."),
        QStringLiteral("host:port"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the licence."));
    parser.addOptions({help, version, simulate, port, workDir, demoTable, simMix, witsTcp, witsIn});

    // Prints the message and the whole help to stderr, sets exit code 2 and yields the empty
    // result, so each check can return it directly.
    auto usageError = [&](const QString& message) -> std::optional<TStartupOptions> {
        std::fprintf(stderr, "diron: %s\n\n%s", qPrintable(message),
                     qPrintable(HelpTextNamed(parser, QStringLiteral("diron"))));
        exitCode = 2;
        return std::nullopt;
    };

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(HelpTextNamed(parser, QStringLiteral("diron"))), stdout);
        exitCode = 0;
        return std::nullopt;
    }
    // The program takes options only, so any positional argument is a usage error.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    TStartupOptions options;
    options.ShowVersion = parser.isSet(version);
    options.Simulate = parser.isSet(simulate);
    options.DemoTable = parser.isSet(demoTable);
    options.PortName = parser.value(port);
    options.WorkDir = parser.value(workDir);
    // Catches an option given an empty value, for example "--port=", which isSet reports while its
    // value is empty.
    if (parser.isSet(port) && options.PortName.isEmpty())
        return usageError(QStringLiteral("--port needs a port name"));
    if (parser.isSet(workDir) && options.WorkDir.isEmpty())
        return usageError(QStringLiteral("--workdir needs a folder"));
    // The trimmed text is both the text validated and the text stored, so " 12000 " passes and is
    // kept as "12000".
    if (parser.isSet(witsTcp)) {
        options.WitsTcp = parser.value(witsTcp).trimmed();
        if (!ParseWitsListen(options.WitsTcp))
            return usageError(QStringLiteral("--wits-tcp needs [ADDR:]PORT, e.g. 12000 or "
                                             "127.0.0.1:12000"));
    }
    if (parser.isSet(witsIn)) {
        options.WitsIn = parser.value(witsIn).trimmed();
        if (!ParseWitsSource(options.WitsIn))
            return usageError(QStringLiteral("--wits-in needs HOST:PORT, e.g. 10.0.0.5:10021"));
    }
    // Under --simulate the port comes from the launcher and would overwrite any given port, so
    // giving both is rejected.
    if (options.Simulate && !options.PortName.isEmpty())
        return usageError(QStringLiteral("--simulate and --port exclude each other"));
    options.SimMix = parser.value(simMix);
    // Rejects an empty file name and also --sim-mix without --simulate: "--sim-mix mix.txt" alone
    // exits with code 2.
    if (parser.isSet(simMix) && (options.SimMix.isEmpty() || !options.Simulate))
        return usageError(QStringLiteral("--sim-mix needs a file and --simulate"));
    return options;
}

QStringList SimulatorArguments(const TStartupOptions& options) {
    // "--warm" is always passed. The mix file is made absolute so its path does not depend on the
    // simulator's working folder.
    QStringList arguments{QStringLiteral("--warm")};
    if (!options.SimMix.isEmpty())
        arguments << QStringLiteral("--mix") << QFileInfo(options.SimMix).absoluteFilePath();
    return arguments;
}

// Returns the port to start on, or nothing with exitCode set: 0 for help, 1 when the folder or the
// simulator fails, 2 for usage errors.
std::optional<QString> ApplyStartupOptions(int& exitCode) {
    const std::optional<TStartupOptions> options =
        ParseStartupOptions(QCoreApplication::arguments(), exitCode);
    if (!options)
        return std::nullopt;

    if (!options->WorkDir.isEmpty()) {
        const QDir folder(options->WorkDir);
        // mkpath(".") creates the folder and any missing parents, and succeeds when the folder
        // already exists.
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "diron: the folder %s cannot be created\n",
                         qPrintable(options->WorkDir));
            exitCode = 1;
            return std::nullopt;
        }
        SetWorkDir(folder.absolutePath());
    }
    // Runs after the working folder is set.
    if (options->DemoTable) {
        SeedDemoCalibrTable();
        SeedDemoKarotTable();
        SeedDemoNullLineTable();
    }

    gStartupPortName = options->PortName;
    gStartupWitsTcp = options->WitsTcp;
    gStartupWitsIn = options->WitsIn;
    if (options->Simulate) {
        // The application object owns it; it is deleted by hand only when the launch fails.
        auto* owner =
            new SimulatorOwner(QCoreApplication::instance(), SimulatorArguments(*options));
        if (!owner->launcher.Start()) {
            std::fprintf(stderr, "diron: %s\n", qPrintable(owner->launcher.ErrorText()));
            delete owner;
            exitCode = 1;
            return std::nullopt;
        }
        // Replaces the stored port name, which validation has already left empty under --simulate.
        gStartupPortName = owner->launcher.PortName();
    }
    return gStartupPortName;
}

// The getters return the values ApplyStartupOptions stored, or empty strings before it runs.
QString StartupPortName() {
    return gStartupPortName;
}

QString StartupWitsTcp() {
    return gStartupWitsTcp;
}

QString StartupWitsIn() {
    return gStartupWitsIn;
}
