// diron-gaz: logging data files (.gaz) for other programs.
//   diron-gaz csv RUN.gaz [--ranges ktd.dat] [-o OUT.csv]   CSV of the run
//   diron-gaz info RUN.gaz                                  records, times, period, gaps
//   diron-gaz las RUN.gaz [--ranges ktd.dat] [-o OUT.las]   LAS 2.0 of the run
//   diron-gaz las RUN.ppm.csv [-o OUT.las]                  LAS 2.0 of its gas concentrations
//   diron-gaz las RUN.ppm.csv --depth [STEP] [-o OUT.las]   the same by lagged depth (mud log)
//       the well header from --header FILE (key=value lines) and --company, --well, ...
// Exit codes: 0 done, 1 unreadable or malformed input (or the output cannot be written),
// 2 usage.

#include "core/export/GazLas.h"
#include "core/export/LasWellFile.h"
#include "core/export/PpmCsvDepthLas.h"
#include "core/export/PpmCsvLas.h"
#include "core/gaz/GazCsv.h"
#include "core/gaz/GazReader.h"
#include "core/gaz/GazSummary.h"
#include "core/logging/KarotNames.h"

#include "DironVersion.h"
#include "core/shell/ProgramHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// kUsage is also returned from LasCommand when --ranges or --depth does not fit the kind of input
// file, not only from the parser checks in main.
constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

// Every message, notes included, goes to standard error as one line prefixed with the program
// name, so standard output carries only the CSV, LAS or info text.
void PrintError(const QString& text) {
    std::fprintf(stderr, "diron-gaz: %s\n", qPrintable(text));
}

void PrintNotes(const QStringList& notes) {
    for (const QString& note : notes)
        PrintError(note);
}

QString MomentText(const TGazMoment& moment) {
    return GazMomentText(moment.Date, moment.Time);
}

// Writes through write to standard output when outFile is empty, else to outFile: written beside
// and renamed when complete, so a failed conversion or export leaves no half file. result takes
// what write gives, its Error set when the file could not be completed. False after its message
// when the output cannot be opened.
template <typename Result, typename Write>
bool WriteOutput(const QString& outFile, Result& result, const Write& write) {
    // An empty outFile selects standard output. Nothing can be held back there, so whatever write
    // produced before a failure stays on standard output, and result.Error reports the failure.
    if (outFile.isEmpty()) {
#ifdef Q_OS_WIN
        // In text mode the C runtime would turn each LF into CRLF, so a CRLF row would come out as
        // CR CR LF.
        _setmode(_fileno(stdout), _O_BINARY); // the bytes as written: CRLF rows, LF lines
#endif
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            PrintError(QStringLiteral("standard output cannot be written"));
            return false;
        }
        result = write(out);
        return true;
    }
    // QSaveFile writes to a temporary file next to outFile. Only commit() replaces outFile, and a
    // QSaveFile destroyed without commit discards that temporary.
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("%1: cannot be written (%2)").arg(outFile, out.errorString()));
        return false;
    }
    result = write(out);
    // The commit happens only when write reported no error, so a failed export leaves any existing
    // outFile untouched.
    if (result.Error.isEmpty() && !out.commit())
        result.Error = QStringLiteral("%1: cannot be written (%2)").arg(outFile, out.errorString());
    // True even when result.Error is set. The caller reads the outcome from result, and false only
    // means the output could never be opened.
    return true;
}

int ConvertCommand(const QString& gazFile, const QString& ktdFile, const QString& outFile) {
    // Without --ranges the default slot names are used (range1 … range18 in the help).
    QStringList slotNames = GazDefaultSlotNames();
    if (!ktdFile.isEmpty()) {
        QString error;
        // Failure shows up as a non-empty error, not as an empty list, so the error string is what
        // gets checked.
        const QStringList rangeNames = KarotRangeNames(ktdFile, &error);
        if (!error.isEmpty()) {
            PrintError(error);
            return kBadInput;
        }
        slotNames = GazSlotNames(rangeNames);
    }

    TGazConversion result;
    if (!WriteOutput(outFile, result,
                     [&](QIODevice& out) { return ConvertGazToCsv(gazFile, out, slotNames); }))
        return kBadInput;
    // Notes come first and the final error last, so the reason for exit code 1 is the last line on
    // standard error.
    PrintNotes(result.Notes);
    if (!result.Error.isEmpty())
        PrintError(result.Error);
    return result.Complete() ? kDone : kBadInput;
}

// The LAS of a .gaz or a .ppm.csv (told apart by the name, else by the first bytes), written
// to `outFile` only when the whole input makes sense; by depth when depthStep is given (0 for
// the usual step).
int LasCommand(const QString& inFile, const QString& ktdFile, const TLasWell& well,
               const QString& outFile, std::optional<double> depthStep) {
    // A .csv suffix alone is taken as a .ppm.csv. Any other name is sniffed from its first 16
    // bytes. A file that cannot be opened stays on the .gaz path, where the export reports the
    // read error.
    bool csv = inFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!csv) {
        QFile probe(inFile);
        if (probe.open(QIODevice::ReadOnly))
            csv = LooksLikePpmCsv(probe.read(16));
    }
    // Option mismatches exit with 2 (usage) rather than 1, since the input itself was not read.
    if (csv && !ktdFile.isEmpty()) {
        PrintError(QStringLiteral("--ranges names the ranges of a .gaz, not of a .ppm.csv"));
        return kUsage;
    }
    if (!csv && depthStep) {
        PrintError(QStringLiteral("--depth makes the log of a .ppm.csv with the rig's depth, "
                                  "not of a .gaz"));
        return kUsage;
    }
    TGazLasOptions options;
    options.Well = well;
    // After the checks above, a table can only be present for a .gaz, so RangeNames and FromTable
    // are used only by ExportGazToLas.
    if (!ktdFile.isEmpty()) {
        QString error;
        options.RangeNames = KarotRangeNames(ktdFile, &error);
        if (!error.isEmpty()) {
            PrintError(error);
            return kBadInput;
        }
        options.FromTable = true;
    }
    auto exportTo = [&](QIODevice& out) {
        // depthStep is set only for a .ppm.csv, because the .gaz case returned above, so the depth
        // export never sees a .gaz.
        if (depthStep)
            return ExportPpmCsvToDepthLas(inFile, out, {*depthStep, well});
        return csv ? ExportPpmCsvToLas(inFile, out, well) : ExportGazToLas(inFile, out, options);
    };

    TLasExport result;
    if (!WriteOutput(outFile, result, exportTo))
        return kBadInput;
    PrintNotes(result.Notes);
    // A result that is not Done() gives exit 1 even when the file was written to standard output.
    if (!result.Done()) {
        PrintError(result.Error);
        return kBadInput;
    }
    return kDone;
}

// "--depth" without a step (last, or before something that is not a number) takes the usual
// one: the arguments with "default" put in after it.
QStringList WithDepthStep(QStringList arguments) {
    // The loop starts at 1 to skip the program name. For example, "las a.ppm.csv --depth -o x.las"
    // becomes "… --depth default -o x.las", and a trailing "--depth" gets "default" appended.
    // "--depth 0.2" and "--depth default" are left alone. The "--depth=0.2" form never equals
    // "--depth" and passes through unchanged.
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        if (arguments[k] != QLatin1String("--depth"))
            continue;
        bool number = false;
        if (k + 1 < arguments.size())
            arguments[k + 1].toDouble(&number);
        // A non-number after --depth, such as a file name, stays a positional argument instead of
        // being consumed as the step.
        if (!number && (k + 1 == arguments.size() || arguments[k + 1] != QLatin1String("default")))
            arguments.insert(k + 1, QStringLiteral("default"));
    }
    return arguments;
}

// The step of --depth: 0 for the usual one; empty when it is not a step the export takes.
std::optional<double> DepthStep(const QString& text) {
    if (text == QLatin1String("default"))
        return 0.0;
    bool number = false;
    const double step = text.toDouble(&number);
    // The range test is written as !(a && b), so NaN, which fails every comparison, is rejected
    // along with steps outside the limits.
    if (!number || !(step >= kLeastDepthStep && step <= kGreatestDepthStep))
        return std::nullopt;
    return step;
}

int InfoCommand(const QString& gazFile) {
    // InfoCommand streams the file in chunks of at most 8192 samples into the summary builder, so
    // the whole run is never held in memory. RecordCount and BadRecordCount are read from the
    // reader after the loop.
    TGazReader reader(gazFile);
    if (!reader.Open()) {
        PrintError(reader.ErrorText());
        return kBadInput;
    }
    TGazSummaryBuilder builder;
    QList<TGazSample> samples;
    while (!reader.AtEnd()) {
        // Clearing first makes each Add see only the chunk just read.
        samples.clear();
        // A read failure stops before any summary is printed: notes first, then the error, exit 1.
        if (!reader.ReadChunk(8192, samples)) {
            PrintNotes(reader.NoteTexts());
            PrintError(reader.ErrorText());
            return kBadInput;
        }
        builder.Add(samples);
    }
    const TGazSummary summary = builder.Finish();

    QString text =
        QStringLiteral("file:    %1\nrecords: %2\n").arg(gazFile).arg(reader.RecordCount());
    if (reader.BadRecordCount() > 0)
        text += QStringLiteral("left out: %1 that make no sense\n").arg(reader.BadRecordCount());
    // With no records, no first and last times are shown. Only the file and the counts are
    // printed.
    if (summary.Records > 0) {
        text += QStringLiteral("first:   %1\nlast:    %2\n")
                    .arg(MomentText(summary.First), MomentText(summary.Last));
    }
    if (summary.PeriodSeconds > 0) {
        text += QStringLiteral("period:  %1 s (median)\n").arg(summary.PeriodSeconds);
        // The gap threshold is three median periods. A 2 s period prints "longer than 6 s". A gap
        // from a record at 100 s to one at 130 s prints 30 s.
        text += QStringLiteral("gaps:    %1 longer than %2 s\n")
                    .arg(summary.Gaps.size())
                    .arg(3 * summary.PeriodSeconds);
        for (const TGazGap& gap : summary.Gaps)
            text += QStringLiteral("  %1 -> %2  %3 s  (records %4-%5)\n")
                        .arg(MomentText(gap.Before), MomentText(gap.After))
                        .arg(gap.After.Seconds - gap.Before.Seconds)
                        .arg(gap.Before.Number)
                        .arg(gap.After.Number);
    } else if (summary.Records > 1) {
        text += QStringLiteral("period:  under a second (median)\n");
    }
    std::fputs(text.toUtf8().constData(), stdout);
    PrintNotes(reader.NoteTexts());
    // Left-out records give exit 1 even though the summary was printed in full.
    return reader.BadRecordCount() == 0 ? kDone : kBadInput;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("diron-gaz"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "diron-gaz: logging data files (.gaz) of diron for other programs.\n\n"
        "  diron-gaz csv RUN.gaz [--ranges ktd.dat] [-o OUT.csv]\n"
        "      CSV (UTF-8, comma, decimal point): the local time, then the percentage of\n"
        "      every range slot, named after the ranges of ktd.dat or range1 ... range18.\n"
        "  diron-gaz info RUN.gaz\n"
        "      record count, first and last time, period, gaps longer than three periods.\n"
        "  diron-gaz las RUN.gaz [--ranges ktd.dat] [-o OUT.las] [well header]\n"
        "      LAS 2.0: TIME in seconds since the first record, R01 ... R18 in %.\n"
        "  diron-gaz las RUN.ppm.csv [-o OUT.las] [well header]\n"
        "      LAS 2.0 of the gas concentrations: C1 ... AR in PPM, TGAS in %, WH BH CH.\n"
        "  diron-gaz las RUN.ppm.csv --depth [STEP] [-o OUT.las] [well header]\n"
        "      LAS 2.0 by lagged depth: DEPT in M (F for a run in feet) every STEP (0.1 m,\n"
        "      0.5 ft), ROP and the mean and maximum (_MAX) of each gas and TGAS over the\n"
        "      cycles drilling new hole in each step; NULL where there were none.\n"
        "  A last record or line torn by a stop of the program is left out with a note.\n"
        "  The well header: --header FILE (key=value lines: company, well, field, location,\n"
        "  service, uwi, country) and the options below, which win over the file.\n\n"
        "Exit codes: 0 done, 1 unreadable or malformed input, 2 usage."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption ranges(
        QStringLiteral("ranges"),
        QStringLiteral("Name the columns after the logging ranges of <ktd.dat> (csv)."),
        QStringLiteral("ktd.dat"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the CSV to <file> (csv; default: "
                                                   "standard output)."),
                                    QStringLiteral("file"));
    const QCommandLineOption header(
        QStringLiteral("header"),
        QStringLiteral("Take the well header from <file> of key=value lines (las)."),
        QStringLiteral("file"));
    const QCommandLineOption depth(
        QStringLiteral("depth"),
        QStringLiteral("Index the LAS of a .ppm.csv by lagged depth, every <step> in the file's "
                       "depth unit (las; \"default\": 0.1 m or 0.5 ft)."),
        QStringLiteral("step"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the licence."));
    parser.addOptions({help, version, ranges, output, header, depth});
    // One option is made per well key, in the order of wellKeys, so index k of wellOptions matches
    // wellKeys[k] in the loop further down.
    const QStringList wellKeys = LasWellKeys();
    QList<QCommandLineOption> wellOptions;
    for (const QString& key : wellKeys) {
        wellOptions.append(QCommandLineOption(
            key, QStringLiteral("The well header's %1 (las).").arg(key), QStringLiteral("text")));
        parser.addOption(wellOptions.last());
    }
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("csv, info or las"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("the .gaz file (las: or the .ppm.csv file)"));

    auto helpText = [&parser] { return HelpTextNamed(parser, QStringLiteral("diron-gaz")); };
    // Prints the message, then the full help, both to standard error, and returns 2.
    auto usageError = [&](const QString& message) {
        PrintError(message);
        std::fprintf(stderr, "\n%s", qPrintable(helpText()));
        return kUsage;
    };

    // The rewrite runs before parsing because the depth option takes a value. Without it, a bare
    // "--depth" at the end would be a parse error, and "--depth -o" would take "-o" as the step.
    if (!parser.parse(WithDepthStep(QCoreApplication::arguments())))
        return usageError(parser.errorText());
    // Help and version are checked before the command, so they work with any other arguments.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(helpText()), stdout);
        return kDone;
    }
    if (parser.isSet(version)) {
        std::fputs("diron-gaz " DIRON_VERSION "\n" DIRON_VERSION_NOTICE, stdout);
        return kDone;
    }
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return usageError(QStringLiteral("a command is needed: csv, info or las"));
    const QString& command = arguments[0];
    if (command != QLatin1String("csv") && command != QLatin1String("info") &&
        command != QLatin1String("las"))
        return usageError(QStringLiteral("unknown command '%1'").arg(command));
    // Exactly two positional arguments are accepted: the command and one input file.
    if (arguments.size() < 2)
        return usageError(QStringLiteral("%1 needs a .gaz file").arg(command));
    if (arguments.size() > 2)
        return usageError(QStringLiteral("unexpected argument '%1'").arg(arguments[2]));
    // "--ranges=" or "-o=" set the option with an empty value. An empty value elsewhere means "not
    // given", so it is refused here.
    if (parser.isSet(ranges) && parser.value(ranges).isEmpty())
        return usageError(QStringLiteral("--ranges needs a ktd.dat file"));
    if (parser.isSet(output) && parser.value(output).isEmpty())
        return usageError(QStringLiteral("-o needs a file name"));

    bool wellGiven = parser.isSet(header);
    for (const QCommandLineOption& option : wellOptions)
        wellGiven = wellGiven || parser.isSet(option);
    // The well options and --depth are refused for csv and info, so those commands never ignore
    // them silently.
    if (command != QLatin1String("las") && (wellGiven || parser.isSet(depth)))
        return usageError(QStringLiteral("the well header and --depth are for las only"));
    if (command == QLatin1String("las")) {
        TLasWell well;
        // The header file is read first and the individual options are applied after it, which is
        // how the options win over the file.
        if (parser.isSet(header)) {
            QString error;
            if (!ReadLasWellFile(parser.value(header), well, &error)) {
                PrintError(error);
                return kBadInput;
            }
        }
        for (qsizetype k = 0; k < wellKeys.size(); ++k) {
            if (parser.isSet(wellOptions[k]))
                SetLasWellValue(well, wellKeys[k], parser.value(wellOptions[k]));
        }
        std::optional<double> depthStep;
        if (parser.isSet(depth)) {
            depthStep = DepthStep(parser.value(depth));
            // This catches numeric steps outside the limits, and any non-number given in the
            // "--depth=TEXT" form.
            if (!depthStep)
                return usageError(QStringLiteral("--depth needs a step from %1 to %2, not '%3'")
                                      .arg(kLeastDepthStep)
                                      .arg(kGreatestDepthStep)
                                      .arg(parser.value(depth)));
        }
        // An unset --ranges or -o gives an empty string, which LasCommand and WriteOutput treat as
        // "no table" and "standard output".
        return LasCommand(arguments[1], parser.value(ranges), well, parser.value(output),
                          depthStep);
    }
    if (command == QLatin1String("info")) {
        // Info writes only its summary to standard output, so it has no use for a range table or
        // an output file.
        if (parser.isSet(ranges) || parser.isSet(output))
            return usageError(QStringLiteral("info takes neither --ranges nor -o"));
        return InfoCommand(arguments[1]);
    }
    // Only csv reaches here. Well header and depth options were already refused for it.
    return ConvertCommand(arguments[1], parser.value(ranges), parser.value(output));
}
