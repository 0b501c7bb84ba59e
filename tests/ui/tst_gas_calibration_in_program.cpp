// Calibration with standard gases in the whole program over the realistic simulated board (its
// own patterns and sensitivities, a transmission falling with mass, noise): the operator takes
// the zero with air and the span with a certified mixture in "Калибровка по газу", and a different
// sample then comes out within ±5 % (C1, C2, C3, CO2) and ±15 % (each butane and pentane) of what
// the board was given, where the library alone misses by far more; a verification against the
// cylinder is stored and shown in "Состав газа"; a pure isobutane step improves the split of the
// butanes. The figures with and without the calibration are printed.
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysis.h"
#include "core/analysis/PpmCsv.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/gascalibration/GasCalibrationWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

using TPpm = std::map<QString, double>;

const TPpm kMixtureA = {{"C1", 10000}, {"C2", 1000}, {"C3", 1000}, {"iC4", 500},
                        {"nC4", 500},  {"iC5", 500}, {"nC5", 500}, {"CO2", 10000}};
const TPpm kSampleB = {{"C1", 5000}, {"C2", 2000}, {"C3", 400},  {"iC4", 250},
                       {"nC4", 600}, {"iC5", 200}, {"nC5", 350}, {"CO2", 3000}};
constexpr int kStepCycles = 4;   // cycles a calibration step averages
constexpr int kSampleCycles = 5; // cycles the sample is averaged over
constexpr int kSettleCycles = 2; // cycles left for the board to take a new mixture

void WriteMixture(const QString& path, const TPpm& ppm, bool air = false) {
    QByteArray text;
    for (const auto& [gas, value] : ppm)
        text += gas.toLatin1() + '=' + QByteArray::number(value) + '\n';
    if (air)
        text += "balance=air\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The mean of the last `count` record lines of a .ppm.csv: every column by name, NaN where a cell
// is not a number.
std::map<QString, double> MeanOfLastLines(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !IsPpmCsvNote(line))
            lines << line;
    }
    if (lines.size() < count + 1)
        return {};
    const QList<QByteArray> names = lines.first().split(',');
    std::map<QString, double> mean;
    for (qsizetype k = lines.size() - count; k < lines.size(); ++k) {
        const QList<QByteArray> cells = lines[k].split(',');
        for (qsizetype i = 1; i < names.size() && i < cells.size(); ++i) {
            bool ok = false;
            const double value = cells[i].toDouble(&ok);
            mean[QString::fromUtf8(names[i])] += ok ? value / count : std::nan("");
        }
    }
    return mean;
}

// The same heights analysed with the library alone.
TPpm WithoutCalibration(const std::map<QString, double>& mean) {
    std::map<int, double> heights;
    for (const auto& [name, value] : mean) {
        bool ok = false;
        const int mass = name.mid(1).toInt(&ok);
        if (name.startsWith(QLatin1Char('h')) && ok && std::isfinite(value))
            heights[mass] = value;
    }
    QString error;
    TGasAnalyser analyser(*ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, &error));
    TPpm out;
    for (const TGasValue& gas : analyser.Analyse(heights).Gases)
        out[gas.ShortName] = gas.Ppm;
    return out;
}

double Deviation(double value, double truth) {
    return (value - truth) / truth * 100.0;
}

} // namespace

class TestGasCalibrationInProgram : public QObject {
    Q_OBJECT

private slots:
    void calibrateVerifyAndMeasure();
};

void TestGasCalibrationInProgram::calibrateVerifyAndMeasure() {
    ScopedWorkDir dir;
    const QString mix = dir.filePath(QStringLiteral("mix.txt"));
    WriteMixture(mix, {}, true);
    SimulatorRunner board({QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("5"),
                           QStringLiteral("--speed"), QStringLiteral("4"), QStringLiteral("--mix"),
                           mix});
    QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
    ScopedMessageRecorder boxes;
    auto main = std::make_unique<TMainMidiForm>();
    main->show();
    QVERIFY(main->StartupDone());
    main->Instrument().Link.SetPortName(board.PortName());

    const float ranges[][2] = {
        {11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.5f}, {71.5f, 72.5f}};
    for (const auto& m : ranges)
        QVERIFY(InsertCalibr(int(CalibrCount()), m[0], float(AmplitudeForMass(m[0])), m[1],
                             float(AmplitudeForMass(m[1])), 0.164f, 1.0f, 65535, 5.0f, 1.0f, 2048,
                             0, 0));
    TKalibrMidiChildForm* karot = main->KalibrMidiChildForm();
    karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(15.5);
    karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(16.5);
    karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Метан"));
    karot->ActionNew->trigger();
    QCOMPARE(KarotCount(), 1);

    TGasCalibrationForm* form = main->GasCalibrationForm();
    QVERIFY(form);
    TGasCompositionForm* composition = main->CompositionForm();
    QVERIFY(
        composition->CalibrationLabel()->text().contains(QStringLiteral("Калибровки по газу нет")));
    // A step wants a logging run.
    boxes.recorder.boxes.clear();
    form->ZeroButton()->click();
    QCOMPARE(boxes.recorder.boxes.size(), 1);
    QVERIFY(form->ZeroButton()->isEnabled());

    karot->SetCyclePeriod(24 * 3600 * 1000); // cycles by hand, one per complete pass
    boxes.recorder.boxes.clear();
    karot->ActionRunAll->trigger();
    QCOMPARE(boxes.recorder.boxes.size(), 0);
    const QString ppmFile = WorkFilePath(PpmCsvFileName(karot->Run().FileName()));
    TCodePackage& package = main->Instrument().Package;
    // One cycle per complete pass of the board.
    QVERIFY(QTest::qWaitFor([&] { return package.PassCount() >= 1; }, 120000));
    quint64 passes = package.PassCount();
    auto runCycles = [&](int count) {
        for (int k = 0; k < count; ++k) {
            if (!QTest::qWaitFor([&] { return package.PassCount() > passes; }, 120000))
                return false;
            passes = package.PassCount();
            karot->Timer1Timer();
        }
        return true;
    };
    form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(kStepCycles);
    // The board takes a changed mixture file within about a second; the cycles begun before
    // then are left out.
    auto settle = [&] {
        QTest::qWait(2500);
        return runCycles(kSettleCycles);
    };
    auto runStep = [&](QPushButton* button) {
        button->click();
        if (form->ZeroButton()->isEnabled() || !runCycles(kStepCycles))
            return false;
        return form->Progress()->value() == kStepCycles && form->ZeroButton()->isEnabled();
    };

    // Ноль with air.
    QVERIFY(settle());
    QVERIFY(runStep(form->ZeroButton()));
    QVERIFY2(QFile::exists(WorkFilePath(kGasCalibrationFileName)),
             qPrintable(form->StepLabel()->text()));

    // Поверочная смесь: mixture A in nitrogen, typed in from its certificate.
    WriteMixture(mix, kMixtureA);
    QVERIFY(settle());
    form->findChild<QLineEdit*>(QStringLiteral("EditCylinderName"))
        ->setText(QStringLiteral("Смесь А"));
    form->findChild<QLineEdit*>(QStringLiteral("EditCylinderNumber"))->setText("12-345");
    QTableWidget* certificate = form->findChild<QTableWidget*>(QStringLiteral("GridCertificate"));
    for (int row = 0; row < certificate->rowCount(); ++row) {
        const auto ppm = kMixtureA.find(certificate->item(row, 0)->text());
        if (ppm != kMixtureA.end())
            certificate->item(row, 1)->setText(QString::number(ppm->second));
    }
    QVERIFY(runStep(form->SpanButton()));
    QVERIFY2(form->StepLabel()->text().contains(QStringLiteral("Смесь А")),
             qPrintable(form->StepLabel()->text()));

    // Sample B, a different mixture.
    WriteMixture(mix, kSampleB);
    QVERIFY(settle() && runCycles(kSampleCycles));
    const std::map<QString, double> calibrated = MeanOfLastLines(ppmFile, kSampleCycles);
    const TPpm library = WithoutCalibration(calibrated);

    // Проверка against the cylinder.
    WriteMixture(mix, kMixtureA);
    QVERIFY(settle());
    QVERIFY(runStep(form->VerifyButton()));
    QCOMPARE(form->ResultGrid()->rowCount(), int(kMixtureA.size()));
    const QString status = composition->CalibrationLabel()->text();

    // Чистый газ: isobutane, 1 % in nitrogen; then sample B again.
    WriteMixture(mix, {{"iC4", 10000}});
    QVERIFY(settle());
    form->findChild<QComboBox*>(QStringLiteral("ComboPureGas"))->setCurrentText("iC4");
    form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinPurePpm"))->setValue(10000);
    QVERIFY(runStep(form->PureButton()));
    WriteMixture(mix, kSampleB);
    QVERIFY(settle() && runCycles(kSampleCycles));
    const std::map<QString, double> afterPure = MeanOfLastLines(ppmFile, kSampleCycles);
    main->ActionTerminateAll->trigger();

    qInfo("gas   truth  without calibration   with calibration   after pure iC4");
    for (const auto& [gas, truth] : kSampleB) {
        qInfo("%-4s %7.0f %9.1f (%+6.1f %%) %9.1f (%+6.1f %%) %9.1f (%+6.1f %%)", qPrintable(gas),
              truth, library.at(gas), Deviation(library.at(gas), truth), calibrated.at(gas),
              Deviation(calibrated.at(gas), truth), afterPure.at(gas),
              Deviation(afterPure.at(gas), truth));
    }
    qInfo("%s", qPrintable(status));
    for (const auto& [gas, truth] : kSampleB) {
        const bool isomer = gas.startsWith(QLatin1Char('i')) || gas.startsWith(QLatin1Char('n'));
        const double limit = isomer ? 15.0 : 5.0;
        QVERIFY2(std::abs(Deviation(calibrated.at(gas), truth)) <= limit,
                 qPrintable(QStringLiteral("%1: %2 ppm, truth %3")
                                .arg(gas)
                                .arg(calibrated.at(gas))
                                .arg(truth)));
    }
    // The library alone misses by far more.
    double worst = 0.0;
    for (const auto& [gas, truth] : kSampleB)
        worst = std::max(worst, std::abs(Deviation(library.at(gas), truth)));
    QVERIFY2(worst > 15.0, qPrintable(QString::number(worst)));
    // The pure isobutane step does not spoil the split.
    const double splitBefore = std::abs(Deviation(calibrated.at("iC4"), 250)) +
                               std::abs(Deviation(calibrated.at("nC4"), 600));
    const double splitAfter = std::abs(Deviation(afterPure.at("iC4"), 250)) +
                              std::abs(Deviation(afterPure.at("nC4"), 600));
    QVERIFY2(splitAfter <= splitBefore + 2.0,
             qPrintable(QStringLiteral("%1 %2").arg(splitBefore).arg(splitAfter)));

    // The file names its calibration; "Состав газа" shows the age and the verification.
    QFile file(ppmFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("# calibration: GasCalibration.ini "));
    QVERIFY2(status.contains(QStringLiteral("Проверка")), qPrintable(status));
    QString error;
    const std::optional<TGasCalibration> stored =
        LoadGasCalibrationFile(WorkFilePath(kGasCalibrationFileName), &error);
    QVERIFY2(stored, qPrintable(error));
    QVERIFY(stored->LastVerification);
    QCOMPARE(stored->Responses.at("iC4").Source, TResponseSource::Pure);

    main->close();
    QVERIFY(main->ShutdownDone());
    main.reset();
    ClearKarotTable();
    ClearCalibrTable();
}

QTEST_MAIN(TestGasCalibrationInProgram)
#include "tst_gas_calibration_in_program.moc"
