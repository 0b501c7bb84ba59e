#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line:
//   --simulate       run on diron-sim, the simulated board, started as a child process
//   --port NAME      use the serial port NAME (system name or full path)
//   --workdir DIR    keep the table, settings and data files in DIR (default: current folder)
//   --demo-table     begin with a demonstration calibration table when the folder has none
//   --sim-mix FILE   with --simulate: the simulated board measures the gas mixture in FILE
//   --version        print the version and the licence and end (done by the program's main)
//   --wits-tcp [ADDR:]PORT  send WITS to receivers connecting to ADDR:PORT (for this run)
//   --wits-in HOST:PORT     read the rig's WITS feed from the recorder at HOST:PORT (for this run)
struct TStartupOptions {
    bool ShowVersion = false;
    bool Simulate = false;
    bool DemoTable = false;
    QString PortName;
    QString WorkDir;
    QString SimMix;
    QString WitsTcp; // "[ADDR:]PORT" as given, checked; empty when not given
    QString WitsIn;  // "HOST:PORT" as given, checked; empty when not given
};

// The simulator's options for a run with `options` (--simulate): a board already warm, measuring
// the mixture file when one is given (as an absolute path: the working folder may change).
QStringList SimulatorArguments(const TStartupOptions& options);

// Parses the arguments (the program name first). On an unknown option or a bad value prints the
// usage to stderr and returns nothing with exitCode 2; for --help prints it to stdout and
// returns nothing with exitCode 0.
std::optional<TStartupOptions> ParseStartupOptions(const QStringList& arguments, int& exitCode);

// Parses the application's arguments and acts on them: sets the working folder (creating it when
// missing), writes the demonstration calibration table when asked to and none exists, and starts
// the simulator when asked to; the simulator runs until the application object is destroyed.
// Returns the port name to give the device link (empty: keep its own), or nothing when the program
// must end with exitCode.
std::optional<QString> ApplyStartupOptions(int& exitCode);

// The port name the command line chose (--port, or the simulator's port); empty when none. Kept
// so that a port choice stored in the settings does not override it.
QString StartupPortName();

// The WITS listening address the command line chose (--wits-tcp), as "[ADDR:]PORT"; empty when
// none. It turns the WITS network output on for this run, over the stored settings.
QString StartupWitsTcp();

// The drilling recorder the command line chose (--wits-in), as "HOST:PORT"; empty when none. It
// turns the rig input on for this run, over the stored settings.
QString StartupWitsIn();
