/*
 * Runs the calibrate command. ParseCall turns the arguments into a TCall holding one TStepCall per
 * step, and each step carries the line or time cut given after it. RunCalibrate loads the gas
 * library (a file or the built-in text) and, if asked, an earlier calibration, then passes every
 * step in order to ApplyStep, which changes one shared TGasCalibration. ApplyStep reads the step's
 * parameter (zero gas, certificate or GAS=PPM), averages the step's heights and checks the watched
 * base masses and the signal spread. It then applies the step and checks the fitted sensitivities;
 * each check fails the run unless --force turns it into a warning. The file is saved only after
 * every step has succeeded, so a failing step leaves nothing written.
 */
#include "CalibrateCommand.h"

#include "HeightsSelection.h"
#include "StepHeights.h"

#include "core/analysis/DefaultGasLibrary.h"
#include "core/gascalibration/CalibrationFit.h"
#include "core/gascalibration/CertificateCheck.h"
#include "core/gascalibration/CertificateFile.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/gascalibration/GasCalibrationStore.h"
#include "core/gascalibration/ZeroCheck.h"
#include "core/text/PlainNumbers.h"

#include <QFile>
#include <QLocale>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Exit codes as the help text gives them, with the same values as the plain analyse command in
// main.cpp: 0 done, 1 bad input, 2 a wrong call.
constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

// The four steps of a gas calibration; ApplyStep's two switches handle each kind, and StepName
// gives each its printed name.
enum class TStepKind { Zero, Span, Pure, Verify };

// One step as given on the command line: Parameter is the first word after the step option, File
// the second, and Selection is filled by the --lines, --from and --to that follow it.
struct TStepCall {
    TStepKind Kind;
    QString Parameter; // air|N2, the certificate file, GAS=PPM
    QString File;
    THeightsSelection Selection;
};

// Earlier is the --calibration file to start from. Cycles 0 means every taken line is averaged;
// ParseCall only ever stores 1 or more. SpreadLimitPercent is compared with each watched gas's
// spread multiplied by 100.
struct TCall {
    QString Library;
    QString Earlier;
    QString Output;
    int Cycles = 0;
    double SpreadLimitPercent = 5.0;
    bool Force = false;
    bool Help = false;
    std::vector<TStepCall> Steps;
};

void PrintError(const QString& text) {
    std::fprintf(stderr, "diron-analyse calibrate: %s\n", qPrintable(text));
}

void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

QString Number(double value, int decimals) {
    return QLocale::c().toString(value, 'f', decimals);
}

// Reads the call; false with *error in words.
bool ParseCall(const QStringList& arguments, TCall* call, QString* error) {
    // Options are read left to right, so a cut option belongs to the step named most recently;
    // --help does not stop the loop, so a later bad argument still fails the call.
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& option = arguments[k];
        // True when `count` more words follow the option. For example, with the arguments {--zero,
        // air} and k = 0, value(2) finds 0 + 2 >= 2 and fails with "не хватает аргументов".
        auto value = [&](int count) -> bool {
            if (k + count >= arguments.size()) {
                *error = QStringLiteral("%1: не хватает аргументов").arg(option);
                return false;
            }
            return true;
        };
        // A cut option needs a step before it; without one this sets *error and returns null, and
        // the caller stops.
        auto lastStep = [&]() -> THeightsSelection* {
            if (call->Steps.empty()) {
                *error = QStringLiteral("%1 относится к шагу: укажите его после шага").arg(option);
                return nullptr;
            }
            return &call->Steps.back().Selection;
        };
        if (option == QLatin1String("-h") || option == QLatin1String("--help")) {
            call->Help = true;
        } else if (option == QLatin1String("--force")) {
            call->Force = true;
        } else if (option == QLatin1String("--library") ||
                   option == QLatin1String("--calibration") || option == QLatin1String("-o")) {
            if (!value(1))
                return false;
            // The reference picks the field to fill, so the three single-value options share the
            // one check and read below.
            QString& target = option == QLatin1String("--library")       ? call->Library
                              : option == QLatin1String("--calibration") ? call->Earlier
                                                                         : call->Output;
            target = arguments[++k];
        } else if (option == QLatin1String("--cycles")) {
            if (!value(1))
                return false;
            if (!ParsePlainInt(arguments[++k], &call->Cycles) || call->Cycles < 1) {
                *error = QStringLiteral("--cycles: нужно целое число от 1");
                return false;
            }
        } else if (option == QLatin1String("--spread-limit")) {
            if (!value(1))
                return false;
            // Written as !(x > 0) so that NaN is rejected along with zero and negative values.
            if (!ParsePlainDouble(arguments[++k], &call->SpreadLimitPercent) ||
                !(call->SpreadLimitPercent > 0.0)) {
                *error = QStringLiteral("--spread-limit: нужно число процентов больше 0");
                return false;
            }
        } else if (option == QLatin1String("--zero") || option == QLatin1String("--span") ||
                   option == QLatin1String("--pure") || option == QLatin1String("--verify")) {
            if (!value(2))
                return false;
            const TStepKind kind = option == QLatin1String("--zero")   ? TStepKind::Zero
                                   : option == QLatin1String("--span") ? TStepKind::Span
                                   : option == QLatin1String("--pure") ? TStepKind::Pure
                                                                       : TStepKind::Verify;
            // A step takes two words; k += 2 skips them, and the loop's ++k then moves past the
            // second one.
            call->Steps.push_back({kind, arguments[k + 1], arguments[k + 2], {}});
            k += 2;
        } else if (option == QLatin1String("--lines")) {
            THeightsSelection* selection = lastStep();
            // Short-circuit order matters: lastStep and value set *error themselves, and ++k runs
            // only once both have passed.
            if (!selection || !value(1) || !ParseLineRange(arguments[++k], selection, error))
                return false;
        } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            THeightsSelection* selection = lastStep();
            if (!selection || !value(1) ||
                !ParseSelectionTime(
                    arguments[++k],
                    option == QLatin1String("--from") ? &selection->From : &selection->To, error))
                return false;
        } else {
            *error = QStringLiteral("неизвестный аргумент %1").arg(Quoted(option));
            return false;
        }
    }
    // Help returns before the step and -o checks, so "calibrate --help" works alone.
    if (call->Help)
        return true;
    if (call->Steps.empty()) {
        *error = QStringLiteral("нужен хотя бы один шаг (--zero, --span, --pure, --verify)");
        return false;
    }
    if (call->Output.isEmpty()) {
        *error = QStringLiteral("нужен файл калибровки: -o GasCalibration.ini");
        return false;
    }
    // The zero gas is checked here, so a wrong one is a usage error (exit 2) raised before any
    // file is read. Certificates and pure gases are checked later in ApplyStep and give exit 1.
    for (const TStepCall& step : call->Steps) {
        if (step.Kind == TStepKind::Zero && step.Parameter != kBalanceAir &&
            step.Parameter != kBalanceNitrogen) {
            *error =
                QStringLiteral("--zero: нулевой газ air или N2, не %1").arg(Quoted(step.Parameter));
            return false;
        }
    }
    return true;
}

QString StepName(TStepKind kind) {
    switch (kind) {
    case TStepKind::Zero:
        return QStringLiteral("Ноль");
    case TStepKind::Span:
        return QStringLiteral("Поверочная смесь");
    case TStepKind::Pure:
        return QStringLiteral("Чистый газ");
    case TStepKind::Verify:
        break;
    }
    return QStringLiteral("Проверка");
}

// Reads the whole certificate and hands it to ParseCertificateFile along with the path, so a
// failure message can name the file.
std::optional<TCylinder> ReadCertificate(const QString& path, const TGasLibrary& library,
                                         QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: файл не открывается (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    return ParseCertificateFile(file.readAll(), path, library, error);
}

// "C1=10000" for a pure gas: a gas of the library, its ppm in nitrogen.
bool ParsePureGas(const QString& text, const TGasLibrary& library, QString* gas, double* ppm,
                  QString* error) {
    // For "C1=10000", gas is "C1" and ppm is 10000. Without an '=' the index is -1, and the check
    // below fails before the gas name is used.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    *gas = text.left(equals).trimmed();
    // ppm must be above 0 and at most 1e6, which is the whole of the mixture; !(ppm > 0) also
    // rejects NaN.
    if (equals < 0 || !ParsePlainDouble(text.mid(equals + 1), ppm) || !(*ppm > 0.0) || *ppm > 1e6) {
        *error = QStringLiteral("--pure %1: нужно ГАЗ=ppm (ppm больше 0 и не больше 1000000)")
                     .arg(Quoted(text));
        return false;
    }
    if (!library.Find(*gas)) {
        *error = QStringLiteral("--pure: газа %1 нет в библиотеке газов").arg(Quoted(*gas));
        return false;
    }
    return true;
}

// The masses a step cannot do without: the base peak of each gas it watches.
bool HasMasses(const QString& file, const std::map<int, double>& mean, const QStringList& gases,
               const TGasLibrary& library, QString* error) {
    // Every missing base mass is gathered into one message. A watched gas that the library does
    // not have is passed over here.
    QStringList missing;
    for (const QString& name : gases) {
        const TLibraryGas* gas = library.Find(name);
        if (gas && !mean.count(gas->BaseMass()))
            missing << QStringLiteral("h%1 (%2)").arg(gas->BaseMass()).arg(name);
    }
    if (missing.isEmpty())
        return true;
    *error = QStringLiteral("%1: нет высот, нужных шагу: %2")
                 .arg(file, missing.join(QStringLiteral(", ")));
    return false;
}

// Prints the message and returns kBadInput, so each input failure of a step ends the command with
// exit 1.
int Fail(const QString& error) {
    PrintError(error);
    return kBadInput;
}

// One step on the calibration; the exit code (kDone when it was applied).
int ApplyStep(const TCall& call, const TStepCall& step, const TGasLibrary& library,
              TGasCalibration& calibration) {
    QString error;
    std::optional<TCylinder> cylinder;
    QString pureGas;
    double purePpm = 0.0;
    QStringList watched;
    // The first switch fixes the watched gases: the zero gas's names, the certificate's
    // composition, or the one pure gas. cylinder is set only for Span and Verify, and the second
    // switch relies on that when it dereferences it.
    switch (step.Kind) {
    case TStepKind::Zero:
        watched = ZeroGasNames(step.Parameter);
        break;
    case TStepKind::Span:
    case TStepKind::Verify:
        cylinder = ReadCertificate(step.Parameter, library, &error);
        if (!cylinder)
            return Fail(error);
        for (const auto& entry : cylinder->Composition())
            watched << entry.first;
        break;
    case TStepKind::Pure:
        if (!ParsePureGas(step.Parameter, library, &pureGas, &purePpm, &error))
            return Fail(error);
        watched << pureGas;
        break;
    }
    TStepHeights heights;
    // Averages the lines the step's selection takes, or only the last call.Cycles of them when
    // --cycles was given.
    if (!ReadStepHeights(step.File, step.Selection, call.Cycles, &heights, &error))
        return Fail(error);
    const std::map<int, double> mean = heights.Average.Mean();
    // Checked on the averaged masses before they are used, so a file that lacks a watched gas's
    // base peak fails with the file name and the missing columns.
    if (!HasMasses(step.File, mean, watched, library, &error))
        return Fail(error);
    // Names the file and the first and last averaged lines; every later message of the step starts
    // with it.
    const QString where = QStringLiteral("%1, строки %2-%3")
                              .arg(step.File)
                              .arg(heights.FirstLine)
                              .arg(heights.LastLine);
    Print(QStringLiteral("%1: %2 циклов (%3)")
              .arg(StepName(step.Kind))
              .arg(heights.Average.Count())
              .arg(where));

    // The signal settled, as the window asks.
    QStringList unsettled;
    // Spread is a fraction and the limit a percent: a spread of 0.062 prints as 6.20 %, exceeds
    // the default limit of 5, and fails the step unless --force is given.
    for (const TGasSpread& spread : GasSignalSpreads(heights.Average, watched, library)) {
        if (spread.Spread * 100.0 > call.SpreadLimitPercent)
            unsettled << QStringLiteral("%1 %2 %").arg(spread.Gas, Number(spread.Spread * 100, 2));
    }
    if (!unsettled.isEmpty()) {
        const QString text = QStringLiteral("%1: сигнал не установился: разброс %2 выше %3 %")
                                 .arg(where, unsettled.join(QStringLiteral(", ")),
                                      Number(call.SpreadLimitPercent, 1));
        // The same pattern holds for each check of a step: without --force it fails with a hint,
        // and with --force the message goes to standard error and the step goes on.
        if (!call.Force)
            return Fail(text + QStringLiteral(" (--force: принять)"));
        PrintError(text + QStringLiteral(": принято (--force)"));
    }

    // The step is dated by its last averaged line; when that line has no valid ISO time, the
    // current time is used.
    const QDateTime time = heights.Time.isValid() ? heights.Time : QDateTime::currentDateTime();
    // Filled only by Span (the certified gases) and Pure (the one gas); Zero and Verify add none.
    QStringList checked; // the gases whose fitted sensitivity is looked at
    bool done = false;
    switch (step.Kind) {
    case TStepKind::Zero: {
        // Foreign gases seen in the zero gas; their newline-separated text is joined with "; " so
        // the message stays on one line.
        const std::vector<TForeignGas> foreign =
            ForeignGasesInZero(heights.Average, step.Parameter, library);
        if (!foreign.empty()) {
            QString text = QStringLiteral("%1: в нулевом газе видны другие газы: %2")
                               .arg(where, ForeignGasesText(foreign).replace(QLatin1Char('\n'),
                                                                             QStringLiteral("; ")));
            if (!call.Force)
                return Fail(text + QStringLiteral(" (--force: принять)"));
            PrintError(text + QStringLiteral(": принято (--force)"));
        }
        done = ApplyZero(calibration, MakeZeroRecord(mean, step.Parameter, library, time), library,
                         &error);
        break;
    }
    case TStepKind::Span: {
        // A cylinder already stored under the same name is compared with the new certificate; any
        // difference fails the step unless --force is given, and the step then goes on with the
        // new certificate.
        if (const TCylinder* stored = calibration.FindCylinder(cylinder->Name)) {
            const QString difference = CertificateDifference(*stored, *cylinder);
            if (!difference.isEmpty()) {
                const QString text =
                    QStringLiteral("%1: паспорт баллона «%2» отличается от сохраненного (%3)")
                        .arg(step.Parameter, cylinder->Name, difference);
                if (!call.Force)
                    return Fail(text + QStringLiteral(" (--force: заменить)"));
                PrintError(text + QStringLiteral(": заменен (--force)"));
            }
        }
        done = ApplySpan(calibration, *cylinder, mean, time, library, &error);
        for (const auto& entry : cylinder->Ppm)
            checked << entry.first;
        break;
    }
    case TStepKind::Pure:
        done = ApplyPureGas(calibration, pureGas, purePpm, mean, time, library, &error);
        checked << pureGas;
        break;
    case TStepKind::Verify: {
        // On success the result is read back from calibration.LastVerification, which this branch
        // expects ApplyVerification to have set whenever it returns true.
        done = ApplyVerification(calibration, *cylinder, mean, time, library, &error);
        if (done) {
            const TVerification& verification = *calibration.LastVerification;
            for (const TVerifiedGas& gas : verification.Gases)
                Print(QStringLiteral("  %1: паспорт %2 ppm, измерено %3 ppm, %4 %: %5")
                          .arg(gas.Gas, Number(gas.Certified, 1), Number(gas.Measured, 1),
                               Number(gas.DeviationPercent(), 2),
                               gas.Passed() ? QStringLiteral("норма")
                                            : QStringLiteral("вне допуска")));
            Print(verification.Passed() ? QStringLiteral("  Проверка пройдена.")
                                        : QStringLiteral("  Проверка не пройдена."));
        }
        break;
    }
    }
    // Each of the four Apply calls reports failure through done and error, so one message serves
    // them all.
    if (!done)
        return Fail(QStringLiteral("%1: %2").arg(where, error));
    // Checked after the step has changed the calibration in memory; a failure here still writes
    // nothing, because RunCalibrate stops before saving.
    const std::vector<TGasSensitivity> far =
        ImplausibleSensitivities(calibration, checked, library);
    if (!far.empty()) {
        const QString text = QStringLiteral("%1: чувствительность далека от библиотечной: %2")
                                 .arg(where, SensitivitiesText(far).replace(QLatin1Char('\n'),
                                                                            QStringLiteral("; ")));
        if (!call.Force)
            return Fail(text + QStringLiteral(" (--force: принять)"));
        PrintError(text + QStringLiteral(": принято (--force)"));
    }
    return kDone;
}

} // namespace

QString CalibrateHelp() {
    return QStringLiteral(
        "Использование: diron-analyse calibrate [--library FILE] [--calibration EARLIER.ini]\n"
        "         [--cycles N] [--spread-limit PCT] [--force] ШАГ [ОТРЕЗОК]... -o "
        "GasCalibration.ini\n"
        "Калибровка по газу по записанным высотам пиков: шаги окна \"Калибровка по газу\"\n"
        "в заданном порядке, тем же расчетом; результат - файл калибровки программы.\n"
        "Шаги (HEIGHTS.csv - файл высот в формате .ppm.csv):\n"
        "  --zero air|N2 HEIGHTS.csv           ноль по воздуху или азоту\n"
        "  --span CERTIFICATE.txt HEIGHTS.csv  поверочная смесь по паспорту баллона\n"
        "  --pure ГАЗ=PPM HEIGHTS.csv          чистый газ в азоте\n"
        "  --verify CERTIFICATE.txt HEIGHTS.csv проверка по баллону\n"
        "Отрезок файла шага (после шага): --lines ОТ-ДО (номера строк файла, как в текстовом\n"
        "  редакторе: первая строка файла - 1), --from ВРЕМЯ, --to ВРЕМЯ (столбец time, ISO "
        "8601).\n"
        "Шаг усредняет все свои строки (--cycles N: последние N). Разброс сигнала выше\n"
        "--spread-limit (5 %), другие газы в нулевом газе, чувствительность дальше чем в 3 раза\n"
        "от библиотечной и измененный паспорт сохраненного баллона - ошибка (--force: принять).\n"
        "Паспорт баллона - текст UTF-8 \"ключ=значение\": name, number, date (ГГГГ-ММ-ДД),\n"
        "balance (air или N2) и по строке на газ в ppm (C1=10000).\n"
        "Коды завершения: 0 готово, 1 ошибка во входных данных (файл и строка - в стандартном\n"
        "потоке ошибок; файл калибровки не записан), 2 неверный вызов.\n");
}

// A usage error prints the error and then the help on standard error and returns 2. Input errors
// go through Fail and return 1.
int RunCalibrate(const QStringList& arguments) {
    TCall call;
    QString error;
    if (!ParseCall(arguments, &call, &error)) {
        PrintError(error);
        std::fprintf(stderr, "\n%s", qPrintable(CalibrateHelp()));
        return kUsage;
    }
    if (call.Help) {
        std::fputs(qPrintable(CalibrateHelp()), stdout);
        return kDone;
    }
    // Without --library the built-in library text is parsed under the name kGasLibraryFileName.
    const std::optional<TGasLibrary> library =
        !call.Library.isEmpty()
            ? LoadGasLibraryFile(call.Library, &error)
            : ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, &error);
    if (!library)
        return Fail(error);
    TGasCalibration calibration;
    // With --calibration the steps build on the earlier calibration; otherwise they start from an
    // empty TGasCalibration.
    if (!call.Earlier.isEmpty()) {
        std::optional<TGasCalibration> earlier = LoadGasCalibrationFile(call.Earlier, &error);
        if (!earlier)
            return Fail(error);
        calibration = std::move(*earlier);
    }
    // Stops at the first step that does not finish; the save comes after the loop, so the output
    // file is left untouched.
    for (const TStepCall& step : call.Steps) {
        const int code = ApplyStep(call, step, *library, calibration);
        if (code != kDone)
            return code;
    }
    // Saved once, only after every step has been applied.
    if (!SaveGasCalibration(call.Output, calibration, true, &error))
        return Fail(error);
    Print(QStringLiteral("Калибровка записана: %1 (%2).")
              .arg(call.Output, calibration.Time.toString(Qt::ISODate)));
    return kDone;
}
