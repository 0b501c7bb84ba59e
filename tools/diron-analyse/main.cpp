// diron-analyse: gas concentrations recomputed from the peak heights of a .ppm.csv file.
//   diron-analyse [--library GasLibrary.ini] [--calibration GasCalibration.ini]
//                 [--lines FROM-TO] [--from TIME] [--to TIME] HEIGHTS.csv [-o OUT.csv]
//   diron-analyse calibrate ... (CalibrateCommand.h): a calibration from recorded heights.
// Without --library the library shipped with the program; with --calibration the responses of
// a calibration with standard gases (absolute ppm). Exit codes: 0 done, 1 bad input
// (the file and line on standard error) or output that cannot be written, 2 usage.

#include "AnalyseRun.h"
#include "CalibrateCommand.h"
#include "HeightsSelection.h"

#include "DironVersion.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/shell/ProgramHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstdio>

namespace {

// The same exit codes as the calibrate command and the help text: 0 done, 1 bad input or output
// that cannot be written, 2 usage.
constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

void PrintError(const QString& text) {
    std::fprintf(stderr, "diron-analyse: %s\n", qPrintable(text));
}

// Analyses one heights file into standard output, or into outFile when one is given. It returns
// kBadInput for an unreadable input, an unwritable output or the first bad line.
int Analyse(const QString& heightsFile, const TGasLibrary& library, const QString& outFile,
            const std::optional<TCalibratedResponses>& calibration,
            const THeightsSelection& selection) {
    QFile input(heightsFile);
    if (!input.open(QIODevice::ReadOnly)) {
        PrintError(
            QStringLiteral("%1: файл не открывается (%2)").arg(heightsFile, input.errorString()));
        return kBadInput;
    }
    // At least one worker, with one per hardware thread Qt reports.
    const int threads = std::max(1, QThread::idealThreadCount());
    QString error;
    if (outFile.isEmpty()) {
        // A QFile opened on stdout gives AnalyseHeightsFile the same QIODevice interface as a
        // file. Lines already written stay on standard output when a later line fails.
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            PrintError(QStringLiteral("стандартный вывод не записывается"));
            return kBadInput;
        }
        if (!AnalyseHeightsFile(input, heightsFile, library, TNoiseModel(), threads, out, &error,
                                calibration, selection)) {
            PrintError(error);
            return kBadInput;
        }
        return kDone;
    }
    // Written beside and renamed when complete: a failed run leaves no half file.
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("%1: файл не записывается (%2)").arg(outFile, out.errorString()));
        return kBadInput;
    }
    if (!AnalyseHeightsFile(input, heightsFile, library, TNoiseModel(), threads, out, &error,
                            calibration, selection)) {
        PrintError(error);
        return kBadInput;
    }
    // commit() puts the finished file in place; if that fails, the run ends with exit 1 as bad
    // output.
    if (!out.commit()) {
        PrintError(QStringLiteral("%1: файл не записывается (%2)").arg(outFile, out.errorString()));
        return kBadInput;
    }
    return kDone;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // "calibrate" must be the first argument. Everything after it goes to RunCalibrate's own
    // reader, so this parser never sees the calibrate options.
    if (app.arguments().size() > 1 && app.arguments()[1] == QLatin1String("calibrate"))
        return RunCalibrate(app.arguments().mid(2));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Пересчет концентраций газов (ppm) по высотам пиков файла .ppm.csv.\n"
        "Высоты берутся из столбцов h<m/z> (любой набор), прочие столбцы не учитываются;\n"
        "результат - в том же формате. Коды завершения: 0 готово, 1 ошибка во входных\n"
        "данных (файл и строка - в стандартном потоке ошибок), 2 неверный вызов.\n"
        "diron-analyse calibrate --help: калибровка по газу по записанным высотам."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку."));
    const QCommandLineOption libraryOption(
        QStringLiteral("library"),
        QStringLiteral("Библиотека газов (GasLibrary.ini); без нее - встроенная."),
        QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("o"),
                                    QStringLiteral("Записать результат в файл, а не в stdout."),
                                    QStringLiteral("OUT.csv"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Показать версию и лицензию."));
    const QCommandLineOption calibrationOption(
        QStringLiteral("calibration"),
        QStringLiteral("Калибровка по газу (GasCalibration.ini): отклики газов, фон нуля;\n"
                       "концентрации в ppm без нормировки."),
        QStringLiteral("FILE"));
    const QCommandLineOption linesOption(
        QStringLiteral("lines"),
        QStringLiteral("Только строки ОТ-ДО файла (номера строк файла, как в редакторе)."),
        QStringLiteral("FROM-TO"));
    const QCommandLineOption fromOption(
        QStringLiteral("from"), QStringLiteral("Только строки не раньше этого времени (ISO 8601)."),
        QStringLiteral("TIME"));
    const QCommandLineOption toOption(
        QStringLiteral("to"), QStringLiteral("Только строки не позже этого времени (ISO 8601)."),
        QStringLiteral("TIME"));
    parser.addOptions({help, version, libraryOption, calibrationOption, linesOption, fromOption,
                       toOption, output});
    parser.addPositionalArgument(QStringLiteral("HEIGHTS.csv"),
                                 QStringLiteral("Файл высот пиков."));

    auto usageError = [&](const QString& message) {
        PrintError(message);
        std::fprintf(stderr, "\n%s",
                     qPrintable(HelpTextNamed(parser, QStringLiteral("diron-analyse"))));
        return kUsage;
    };
    // parse() reports an unknown option or a missing value as false rather than ending the
    // program, so the error and help go to standard error with exit 2.
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(HelpTextNamed(parser, QStringLiteral("diron-analyse"))), stdout);
        return kDone;
    }
    if (parser.isSet(version)) {
        std::fputs("diron-analyse " DIRON_VERSION "\n" DIRON_VERSION_NOTICE, stdout);
        return kDone;
    }
    // Exactly one heights file is needed; none, or more than one, is a usage error.
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return usageError(QStringLiteral("нужен файл высот пиков"));
    if (arguments.size() > 1)
        return usageError(QStringLiteral("лишний аргумент «%1»").arg(arguments[1]));
    // An option given with an empty value is a usage error, raised before any file is opened.
    if (parser.isSet(libraryOption) && parser.value(libraryOption).isEmpty())
        return usageError(QStringLiteral("--library: нужен файл библиотеки"));
    if (parser.isSet(calibrationOption) && parser.value(calibrationOption).isEmpty())
        return usageError(QStringLiteral("--calibration: нужен файл калибровки"));
    if (parser.isSet(output) && parser.value(output).isEmpty())
        return usageError(QStringLiteral("-o: нужно имя файла"));

    THeightsSelection selection;
    QString error;
    // The cuts are parsed before the library and calibration are loaded, so a wrong cut returns
    // exit 2 whatever those files hold.
    if (parser.isSet(linesOption) && !ParseLineRange(parser.value(linesOption), &selection, &error))
        return usageError(QStringLiteral("--lines: ") + error);
    if (parser.isSet(fromOption) &&
        !ParseSelectionTime(parser.value(fromOption), &selection.From, &error))
        return usageError(QStringLiteral("--from: ") + error);
    if (parser.isSet(toOption) &&
        !ParseSelectionTime(parser.value(toOption), &selection.To, &error))
        return usageError(QStringLiteral("--to: ") + error);
    // Without --library the built-in library text is parsed under the name kGasLibraryFileName.
    const std::optional<TGasLibrary> library =
        parser.isSet(libraryOption)
            ? LoadGasLibraryFile(parser.value(libraryOption), &error)
            : ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, &error);
    if (!library) {
        PrintError(error);
        return kBadInput;
    }
    std::optional<TCalibratedResponses> calibration;
    if (parser.isSet(calibrationOption)) {
        const std::optional<TGasCalibration> loaded =
            LoadGasCalibrationFile(parser.value(calibrationOption), &error);
        if (!loaded) {
            PrintError(error);
            return kBadInput;
        }
        // A calibration with no gas responses cannot give absolute ppm, so it is rejected as bad
        // input (exit 1).
        if (!loaded->Usable()) {
            PrintError(QStringLiteral("%1: в калибровке нет откликов газов (нет поверочной смеси)")
                           .arg(parser.value(calibrationOption)));
            return kBadInput;
        }
        // Label is set on the copy returned by ForAnalysis; it holds the file name only, without
        // its directory, and the calibration's time.
        calibration = loaded->ForAnalysis();
        // The note of the output names the file it was given, with the calibration's time.
        calibration->Label =
            QStringLiteral("%1 %2").arg(QFileInfo(parser.value(calibrationOption)).fileName(),
                                        loaded->Time.toString(Qt::ISODate));
    }
    // Without -o the value is empty, and Analyse writes to standard output.
    return Analyse(arguments[0], *library, parser.value(output), calibration, selection);
}
