/*
 * Turns the command line into SimOptions with a QCommandLineParser that knows every option of the
 * simulator. --help and --version print and return nothing with exit code 0. Any other problem
 * goes through one fail path that prints the message and the whole usage to stderr and returns
 * nothing with exit code 2. Each value is range-checked as it is read, and the first bad one ends
 * the parse. An option that depends on another is read after it: the rig options after --rig,
 * --formation after --mix, and --ideal last, since it needs either of the two files.
 */
#include "SimOptions.h"

#include "DironVersion.h"
#include "MixtureGases.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <tuple>
#include <utility>

namespace sim {

namespace {

// Appended after the parser's usage by HelpText. It opens with a newline so it starts on its own
// line, and its last line introduces the table that MixtureGasesText() adds straight after it.
const char kMixtureHelp[] = R"(
Mixture file (--mix): one statement a line, '#' starts a comment.
  C1=10000          a gas in ppm (also "1%" or "300 ppm"): C1 C2 C3 iC4 nC4 iC5 nC5 CO2 H2S
                    N2 O2 Ar H2O He H2
  balance=air       the rest is dry air (N2 78.08 %, O2 20.95 %, Ar 0.934 %, CO2 420 ppm);
                    without it, or with balance=N2, the rest is nitrogen
A malformed file is reported here with its line, and the mixture measured so far stays.

Formation file (--formation, with --rig): the gas of the rock by depth, one statement a line,
'#' starts a comment.
  1500.0-1503.0: C1=50000, C2=4000, C3=1500   a layer from 1500.0 m down to 1503.0 m and its
                                              gas, written as in a mixture file (statements
                                              separated by ',' or ';')
  background: C1=300                          the gas outside every layer (default: none)
The analyser measures the gas of the layer at the returns depth: the hole depth when the mud now
at the surface was at the bit, one lag (--rig-lag strokes) earlier.

The simulated instrument: each gas gives its fragment peaks, 0.5 a.m.u. wide, of height
  mole fraction x sensitivity x pattern % / 100 x (m/z / 28)^-0.3 x 1e7 counts/(s uA)
with the instrument's own sensitivities and patterns below, 1 % multiplicative noise, counting
noise and a drifting background. --ideal: the published values, no transmission, counting noise
and background only. Sensitivity relative to nitrogen, then m/z:% of the base peak:
)";

// When the option is absent, leaves out untouched and returns true, so the default in the fault
// settings stands. Otherwise it accepts only a number in [0, 1], such as 0.05, and sets error when
// it refuses one.
bool ReadChance(const QCommandLineParser& parser, const QString& name, double& out,
                QString& error) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double v = parser.value(name).toDouble(&ok);
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    if (!ok || !(v >= 0.0 && v <= 1.0)) {
        error = QStringLiteral("--%1 takes a probability from 0 to 1").arg(name);
        return false;
    }
    out = v;
    return true;
}

// The usage under the simulator's own name: it runs without an application object, whose
// program name the parser would take.
QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // Replaces the word after "Usage: " with the simulator's name. For "Usage: x [options]" the
    // space is found at index 8, so the single character at index 7 is replaced. If no space
    // follows the name, indexOf gives -1 and the text stays as it is.
    if (text.startsWith(usage)) {
        const qsizetype end = text.indexOf(u' ', usage.size());
        if (end > 0)
            text.replace(usage.size(), end - usage.size(), QStringLiteral("diron-sim"));
    }
    return text + QString::fromUtf8(kMixtureHelp) + QString::fromStdString(MixtureGasesText());
}

} // namespace

std::optional<SimOptions> ParseSimOptions(int argc, char* argv[], int& exitCode) {
    // argv[0] goes in too, because the parser takes the first argument as the program name and
    // parses only the rest. Each argument is decoded with the local 8-bit encoding.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the analyser's controller board (scan controller and power supply) on a "
        "pseudo-terminal.\nThe first line of the output is the path of the port."));
    // Help and version are ordinary options checked below, so this function prints them and
    // returns an exit code rather than ending the process.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the licence."));
    parser.addOptions({help, version});
    // Options with a third string take a value, named by that string in the usage; the others are
    // flags read with isSet.
    parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Keep a symbolic link to the port at <path>."),
         QStringLiteral("path")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the sample, the noise and the faults."),
         QStringLiteral("n")},
        {QStringLiteral("speed"), QStringLiteral("Run the sweep <x> times faster than real time."),
         QStringLiteral("x")},
        {QStringLiteral("warm"),
         QStringLiteral("Start with the supplies and the filament already on.")},
        {QStringLiteral("silent"), QStringLiteral("Play no board at all: never answer.")},
        {QStringLiteral("drop"), QStringLiteral("Probability of sending no reply."),
         QStringLiteral("p")},
        {QStringLiteral("corrupt"), QStringLiteral("Probability of a reply with a bad checksum."),
         QStringLiteral("p")},
        {QStringLiteral("garbage"), QStringLiteral("Probability of stray bytes before a reply."),
         QStringLiteral("p")},
        {QStringLiteral("late"),
         QStringLiteral("Probability of a reply after the program's time-out."),
         QStringLiteral("p")},
        {QStringLiteral("hangup-after"),
         QStringLiteral("Close the port after every <n> replies and open it again."),
         QStringLiteral("n")},
        {QStringLiteral("cut-every"),
         QStringLiteral("Cut the line every <s> seconds (counted from the last restore)."),
         QStringLiteral("s")},
        {QStringLiteral("cut-for"),
         QStringLiteral("Keep a cut line down for <s> seconds: the port and its link are gone, "
                        "then a new port appears under the same link."),
         QStringLiteral("s")},
        {QStringLiteral("wire-time"),
         QStringLiteral("Delay each reply by its time on a 115200 baud line.")},
        {QStringLiteral("exit-with-parent"), QStringLiteral("Stop when the parent process ends.")},
        {QStringLiteral("verbose"), QStringLiteral("Log every command and reply to stderr.")},
        {QStringLiteral("mix"),
         QStringLiteral("Measure the gas mixture in <file> (read again whenever it changes) "
                        "instead of the synthetic mud-gas sample with its shows."),
         QStringLiteral("file")},
        {QStringLiteral("rig"),
         QStringLiteral("Play the rig's drilling recorder too: a WITS level 0 server on TCP "
                        "<port> (0: any free port, said on stderr) sending record 1 every rig "
                        "second: drilling, a connection every 9.5 m with the pumps off for a "
                        "minute."),
         QStringLiteral("port")},
        {QStringLiteral("rig-rop"),
         QStringLiteral("With --rig: rate of penetration, m/h (default 30)."),
         QStringLiteral("m/h")},
        {QStringLiteral("rig-spm"),
         QStringLiteral("With --rig: pump strokes per minute while drilling (default 120)."),
         QStringLiteral("n")},
        {QStringLiteral("rig-depth"),
         QStringLiteral("With --rig: hole depth at the start, m (default 1450)."),
         QStringLiteral("m")},
        {QStringLiteral("rig-lag"),
         QStringLiteral("With --rig: lag from the bit to the surface in pump strokes (default "
                        "3000)."),
         QStringLiteral("strokes")},
        {QStringLiteral("rig-scale"),
         QStringLiteral("With --rig: rig seconds per real second (default 1; 60 drills a "
                        "minute's worth each second)."),
         QStringLiteral("x")},
        {QStringLiteral("rig-quirks"),
         QStringLiteral("With --rig: send as some field recorders do: every frame twice, lines "
                        "ended by LF alone, a vendor line, spare items, a decimal comma.")},
        {QStringLiteral("formation"),
         QStringLiteral("With --rig: the sample's gas follows the depth drilled one lag "
                        "earlier, from the layers in <file> (see below)."),
         QStringLiteral("file")},
        {QStringLiteral("ideal"),
         QStringLiteral("With --mix: measure with the published sensitivities and patterns, "
                        "no mass-dependent transmission, counting noise only.")},
    });

    // Every error leaves through here: the message, a blank line and the full usage go to stderr,
    // with exit code 2.
    auto fail = [&](const QString& message) -> std::optional<SimOptions> {
        std::fprintf(stderr, "diron-sim: %s\n\n%s", qPrintable(message),
                     qPrintable(HelpText(parser)));
        exitCode = 2;
        return std::nullopt;
    };

    // Unknown options and missing values are refused here, with the parser's own message.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help and version are answered before any value is checked, so --help with a bad --speed
    // still prints the help and exits with 0. Help wins over version.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(HelpText(parser)), stdout);
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::fputs("diron-sim " DIRON_VERSION "\n" DIRON_VERSION_NOTICE, stdout);
        exitCode = 0;
        return std::nullopt;
    }
    // Only the first positional argument is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments()[0]));

    SimOptions options;
    options.LinkPath = parser.value(QStringLiteral("link")).toStdString();
    // SeedGiven is kept apart from Seed because 0 is a valid seed; without it, main draws a seed
    // from std::random_device.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.Seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed takes a whole number"));
        options.SeedGiven = true;
    }
    if (parser.isSet(QStringLiteral("speed"))) {
        bool ok = false;
        options.Speed = parser.value(QStringLiteral("speed")).toDouble(&ok);
        // Accepts a factor in (0, 1e6]. Zero, negative values, NaN and infinity all fail the
        // negated test.
        if (!ok || !(options.Speed > 0.0 && options.Speed <= 1e6))
            return fail(QStringLiteral("--speed takes a positive factor"));
    }
    if (parser.isSet(QStringLiteral("hangup-after"))) {
        bool ok = false;
        options.Faults.HangupAfter = parser.value(QStringLiteral("hangup-after")).toULong(&ok);
        // Zero is refused, along with any value that is not a whole number.
        if (!ok || options.Faults.HangupAfter == 0)
            return fail(QStringLiteral("--hangup-after takes a number of replies above 0"));
    }
    // Each pair names an option and points at the field it fills, so both go through one check.
    // The field is written before the check, but on failure the options are discarded.
    for (const auto& [name, target] :
         {std::pair{QStringLiteral("cut-every"), &options.Faults.CutEverySeconds},
          std::pair{QStringLiteral("cut-for"), &options.Faults.CutForSeconds}}) {
        if (!parser.isSet(name))
            continue;
        bool ok = false;
        *target = parser.value(name).toDouble(&ok);
        if (!ok || !(*target > 0.0 && *target <= 1e6))
            return fail(QStringLiteral("--%1 takes a positive number of seconds").arg(name));
    }
    QString error;
    // The chain short-circuits: the first refused probability stops it with its message in error,
    // and the later ones are not read.
    if (!ReadChance(parser, QStringLiteral("drop"), options.Faults.DropChance, error) ||
        !ReadChance(parser, QStringLiteral("corrupt"), options.Faults.CorruptChance, error) ||
        !ReadChance(parser, QStringLiteral("garbage"), options.Faults.GarbageChance, error) ||
        !ReadChance(parser, QStringLiteral("late"), options.Faults.LateChance, error))
        return fail(error);
    // Plain flags take no value; each records only whether it was given.
    options.Warm = parser.isSet(QStringLiteral("warm"));
    options.Faults.Silent = parser.isSet(QStringLiteral("silent"));
    options.Faults.WireTime = parser.isSet(QStringLiteral("wire-time"));
    options.ExitWithParent = parser.isSet(QStringLiteral("exit-with-parent"));
    options.Verbose = parser.isSet(QStringLiteral("verbose"));
    if (parser.isSet(QStringLiteral("mix"))) {
        options.MixPath = parser.value(QStringLiteral("mix")).toLocal8Bit().toStdString();
        // An empty MixPath is how the checks below tell that --mix was not given, so an explicit
        // empty file name is refused here. The path is kept in the local 8-bit encoding.
        if (options.MixPath.empty())
            return fail(QStringLiteral("--mix needs a file"));
    }
    // RigPort stays -1 without --rig, and the rig options below test for that, which is why they
    // are read after it. 0 is accepted and asks for any free port.
    if (parser.isSet(QStringLiteral("rig"))) {
        bool ok = false;
        options.RigPort = parser.value(QStringLiteral("rig")).toInt(&ok);
        if (!ok || options.RigPort < 0 || options.RigPort > 65535)
            return fail(QStringLiteral("--rig takes a TCP port (0 for any free one)"));
    }
    // Each tuple holds an option, the field it fills and its inclusive range. For example,
    // --rig-spm 0 fails with "--rig-spm takes a number from 1 to 1000".
    for (const auto& [name, target, low, high] :
         {std::tuple{QStringLiteral("rig-rop"), &options.Rig.Rop, 0.01, 1000.0},
          std::tuple{QStringLiteral("rig-spm"), &options.Rig.Spm, 1.0, 1000.0},
          std::tuple{QStringLiteral("rig-depth"), &options.Rig.StartDepth, 0.0, 20000.0},
          std::tuple{QStringLiteral("rig-lag"), &options.Rig.LagStrokes, 0.0, 1e6},
          std::tuple{QStringLiteral("rig-scale"), &options.Rig.TimeScale, 0.001, 1e5}}) {
        if (!parser.isSet(name))
            continue;
        // Checked only when the option is given, so the message names it.
        if (options.RigPort < 0)
            return fail(QStringLiteral("--%1 needs --rig").arg(name));
        bool ok = false;
        *target = parser.value(name).toDouble(&ok);
        if (!ok || !(*target >= low && *target <= high))
            return fail(
                QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high));
    }
    if (parser.isSet(QStringLiteral("rig-quirks"))) {
        if (options.RigPort < 0)
            return fail(QStringLiteral("--rig-quirks needs --rig"));
        options.Rig.Quirks = true;
    }
    // MixPath is already known here, so the clash with --mix can be checked. An empty file name
    // and a missing --rig share one message.
    if (parser.isSet(QStringLiteral("formation"))) {
        options.FormationPath =
            parser.value(QStringLiteral("formation")).toLocal8Bit().toStdString();
        if (options.FormationPath.empty() || options.RigPort < 0)
            return fail(QStringLiteral("--formation needs a file and --rig"));
        if (!options.MixPath.empty())
            return fail(QStringLiteral("--formation and --mix exclude each other"));
    }
    // Accepted with either --mix or --formation; with neither file to measure, it is refused.
    options.Ideal = parser.isSet(QStringLiteral("ideal"));
    if (options.Ideal && options.MixPath.empty() && options.FormationPath.empty())
        return fail(QStringLiteral("--ideal needs --mix or --formation"));
    return options;
}

} // namespace sim
