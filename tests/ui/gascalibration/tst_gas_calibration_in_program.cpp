// Calibration with standard gases in the whole program on the realistic simulated board (its own
// sensitivities and patterns, a transmission falling with mass, 1 % noise, a drifting
// background): a sample measured on the library alone, then zero with air and span with a
// certified mixture from "Калибровка по газу", the same sample again, then a pure isobutane (read
// before and after its step) and the sample once more. Each time the .ppm.csv of the run is
// compared with the board's truth.
#include "FileBytes.h"
#include "MixtureRunFixture.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "ui/gascalibration/GasCalibrationWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// Each calibration step averages the window's default number of cycles; the sample's values are
// the mean of a few more: at 150 ppm a single cycle's isobutane scatters by a quarter (its
// fragments are nearly all n-butane's too).
constexpr int kStepCycles = 20;
constexpr int kSampleCycles = 24;
// Cycles of the pure gas measured again once its step is stored.
constexpr int kPureCheckCycles = 4;

// The certified mixture A in nitrogen.
const QByteArray kMixtureA = "C1=10000\nC2=1000\nC3=1000\niC4=500\nnC4=500\niC5=500\nnC5=500\n"
                             "CO2=10000\n";

// Sample B, another composition in nitrogen, and how close each gas must come after the
// calibration.
struct TTruth {
    const char* Gas;
    double Ppm;
    double Tolerance; // relative
};
constexpr TTruth kSampleB[] = {{"C1", 25000, 0.05}, {"C2", 2400, 0.05}, {"C3", 700, 0.05},
                               {"iC4", 150, 0.15},  {"nC4", 400, 0.15}, {"iC5", 90, 0.15},
                               {"nC5", 220, 0.15},  {"CO2", 3000, 0.05}};

QByteArray SampleBText() {
    QByteArray text;
    for (const TTruth& t : kSampleB)
        text += QByteArray(t.Gas) + '=' + QByteArray::number(t.Ppm) + '\n';
    return text;
}

// The records of a .ppm.csv (its notes skipped), cells by column name.
class TPpmRecords {
public:
    explicit TPpmRecords(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            if (names_.isEmpty())
                names_ = line.split(',');
            else
                lines_.push_back(line.split(','));
        }
    }
    qsizetype Count() const { return lines_.size(); }
    // The mean of a gas's ppm over `count` records from `first` on; a cycle that found the gas
    // below its detection limit counts with that limit ("<12.5"); NaN when a cell is empty.
    double Mean(const char* gas, qsizetype first, qsizetype count) const {
        const qsizetype column = names_.indexOf(QByteArray(gas));
        if (column <= 0 || count <= 0 || first + count > lines_.size())
            return std::nan("");
        double sum = 0.0;
        for (qsizetype i = first; i < first + count; ++i) {
            bool ok = false;
            QByteArray cell = column < lines_[i].size() ? lines_[i][column] : QByteArray();
            if (cell.startsWith('<'))
                cell.remove(0, 1);
            const double value = cell.toDouble(&ok);
            sum += ok ? value : std::nan("");
        }
        return sum / double(count);
    }

private:
    QList<QByteArray> names_;
    QList<QList<QByteArray>> lines_;
};

double Deviation(double ppm, double truth) {
    return (ppm - truth) / truth;
}

} // namespace

class TestGasCalibrationInProgram : public QObject {
    Q_OBJECT

private slots:
    void calibratedSampleWithinItsTolerances();
    void zeroWithMethaneInTheZeroGasIsRefused();
    void certifiedOxygenOfAnAirBalanceCountsOnce();

private:
    bool Cycles(MixtureRunFixture& run, int count) {
        for (int i = 0; i < count; ++i) {
            if (!run.Cycle())
                return false;
        }
        return true;
    }
    // Starts a step with its button and runs its cycles; the step label then says what became
    // of it.
    bool Step(MixtureRunFixture& run, TGasCalibrationForm& form, QPushButton* button,
              int cycles = kStepCycles) {
        button->click();
        return !form.ZeroButton()->isEnabled() && Cycles(run, cycles);
    }
};

void TestGasCalibrationInProgram::calibratedSampleWithinItsTolerances() {
    // The board sweeps three times faster than real time.
    MixtureRunFixture run({QStringLiteral("--speed"), QStringLiteral("3")});
    QVERIFY(run.WriteMixture(SampleBText()));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));

    // The sample on the library alone.
    QVERIFY2(Cycles(run, kSampleCycles), qPrintable(run.Failure()));

    QAction* menu = run.Main().findChild<QAction*>(QStringLiteral("MenuGasCalibration"));
    QVERIFY(menu);
    menu->trigger();
    TGasCalibrationForm* form = run.Main().Child<TGasCalibrationForm>();
    QVERIFY(form);
    form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(kStepCycles);
    // The board's noise is above the default spread limit over few cycles: store anyway.
    form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinSpreadLimit"))->setValue(100.0);

    // Zero with air.
    QVERIFY2(run.SwitchMixture("balance=air\n"), qPrintable(run.Failure()));
    auto* zeroGas = form->findChild<QComboBox*>(QStringLiteral("ComboZeroGas"));
    zeroGas->setCurrentIndex(zeroGas->findData(kBalanceAir));
    QVERIFY2(Step(run, *form, form->ZeroButton()), qPrintable(run.Failure()));
    QCOMPARE(form->StepLabel()->text(), QStringLiteral("Ноль сохранен."));

    // Span with mixture A, its certificate typed in.
    QVERIFY2(run.SwitchMixture(kMixtureA), qPrintable(run.Failure()));
    form->findChild<QLineEdit*>(QStringLiteral("EditCylinderName"))
        ->setText(QStringLiteral("Смесь А"));
    auto* balance = form->findChild<QComboBox*>(QStringLiteral("ComboBalance"));
    balance->setCurrentIndex(balance->findData(kBalanceNitrogen));
    auto* certificate = form->findChild<QTableWidget*>(QStringLiteral("GridCertificate"));
    for (const QByteArray& line : kMixtureA.split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        if (parts.size() != 2)
            continue;
        const auto found = certificate->findItems(QString::fromLatin1(parts[0]), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        certificate->item(found[0]->row(), 1)->setText(QString::fromLatin1(parts[1]));
    }
    QVERIFY2(Step(run, *form, form->SpanButton()), qPrintable(run.Failure()));
    QVERIFY2(
        form->StepLabel()->text().startsWith(QStringLiteral("Отклики газов")),
        qPrintable(run.Boxes().isEmpty() ? form->StepLabel()->text() : run.Boxes().last().text));

    // The sample after zero and span.
    QVERIFY2(run.SwitchMixture(SampleBText()), qPrintable(run.Failure()));
    const qsizetype spanFirst = TPpmRecords(ppmFile).Count();
    QVERIFY2(Cycles(run, kSampleCycles), qPrintable(run.Failure()));

    // Pure isobutane, 1 % in nitrogen.
    QVERIFY2(run.SwitchMixture("iC4=10000\n"), qPrintable(run.Failure()));
    form->findChild<QComboBox*>(QStringLiteral("ComboPureGas"))
        ->setCurrentText(QStringLiteral("iC4"));
    form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinPurePpm"))->setValue(10000.0);
    const qsizetype pureStepFirst = TPpmRecords(ppmFile).Count();
    QVERIFY2(Step(run, *form, form->PureButton()), qPrintable(run.Failure()));
    QCOMPARE(form->StepLabel()->text(), QStringLiteral("Спектр газа iC4 сохранен."));
    // The same gas read through the new calibration.
    const qsizetype pureCheckFirst = TPpmRecords(ppmFile).Count();
    QVERIFY2(Cycles(run, kPureCheckCycles), qPrintable(run.Failure()));

    // The sample once more.
    QVERIFY2(run.SwitchMixture(SampleBText()), qPrintable(run.Failure()));
    const qsizetype pureFirst = TPpmRecords(ppmFile).Count();
    QVERIFY2(Cycles(run, kSampleCycles), qPrintable(run.Failure()));
    run.Main().ActionTerminateAll->trigger();

    const TPpmRecords records(ppmFile);
    QCOMPARE(records.Count(), pureFirst + kSampleCycles);
    qInfo("Sample B, mean of %d cycles: ppm and deviation from the truth", kSampleCycles);
    qInfo("gas     truth        library      zero+span    +pure iC4");
    for (const TTruth& t : kSampleB) {
        const double library = records.Mean(t.Gas, 0, kSampleCycles);
        const double span = records.Mean(t.Gas, spanFirst, kSampleCycles);
        const double pure = records.Mean(t.Gas, pureFirst, kSampleCycles);
        qInfo("%-4s %8.0f %8.0f %+6.1f%% %8.0f %+6.1f%% %8.0f %+6.1f%%", t.Gas, t.Ppm, library,
              100 * Deviation(library, t.Ppm), span, 100 * Deviation(span, t.Ppm), pure,
              100 * Deviation(pure, t.Ppm));
    }
    // The pure isobutane as zero and span read it while its step ran, and through its own
    // pattern afterwards: the butanes' split is the pattern's.
    const double pureBefore = records.Mean("iC4", pureStepFirst, kStepCycles);
    const double pureAfter = records.Mean("iC4", pureCheckFirst, kPureCheckCycles);
    qInfo("Pure iC4 10000 ppm: iC4 %.0f, nC4 %.0f before its step; iC4 %.0f, nC4 %.0f after",
          pureBefore, records.Mean("nC4", pureStepFirst, kStepCycles), pureAfter,
          records.Mean("nC4", pureCheckFirst, kPureCheckCycles));
    QVERIFY2(std::abs(Deviation(pureAfter, 10000)) < 0.02 &&
                 std::abs(Deviation(pureAfter, 10000)) < std::abs(Deviation(pureBefore, 10000)),
             qPrintable(QStringLiteral("%1 then %2").arg(pureBefore).arg(pureAfter)));

    double worstLibrary = 0.0;
    for (const TTruth& t : kSampleB) {
        QVERIFY2(std::abs(Deviation(records.Mean(t.Gas, spanFirst, kSampleCycles), t.Ppm)) <=
                     t.Tolerance,
                 t.Gas);
        QVERIFY2(std::abs(Deviation(records.Mean(t.Gas, pureFirst, kSampleCycles), t.Ppm)) <=
                     t.Tolerance,
                 t.Gas);
        worstLibrary = std::max(worstLibrary,
                                std::abs(Deviation(records.Mean(t.Gas, 0, kSampleCycles), t.Ppm)));
    }
    // Without the calibration the sample misses by far more.
    QVERIFY2(worstLibrary > 0.3, qPrintable(QString::number(worstLibrary)));
    // Clean air and a cylinder as certified raise no question of other gases or of a
    // sensitivity far from the library's.
    for (const RecordingMessageService::Box& box : run.Boxes())
        QVERIFY2(box.kind != MessageKind::Question, qPrintable(box.text));
    QVERIFY(run.Close());
}

// A zero in clean air is stored without a question; a zero with 500 ppm methane in the air is
// refused (the operator answers "No"), naming methane and its height, and the clean zero stays.
void TestGasCalibrationInProgram::zeroWithMethaneInTheZeroGasIsRefused() {
    constexpr int kZeroCycles = 5;
    MixtureRunFixture run({QStringLiteral("--speed"), QStringLiteral("3")});
    QVERIFY(run.WriteMixture("balance=air\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    QAction* menu = run.Main().findChild<QAction*>(QStringLiteral("MenuGasCalibration"));
    QVERIFY(menu);
    menu->trigger();
    TGasCalibrationForm* form = run.Main().Child<TGasCalibrationForm>();
    QVERIFY(form);
    form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(kZeroCycles);
    form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinSpreadLimit"))->setValue(100.0);
    auto* zeroGas = form->findChild<QComboBox*>(QStringLiteral("ComboZeroGas"));
    zeroGas->setCurrentIndex(zeroGas->findData(kBalanceAir));
    // Every question is answered "No".
    run.Recorder().boxes.clear();
    run.Recorder().answers = QList<MessageAnswer>(8, MessageAnswer::No);

    QVERIFY2(Step(run, *form, form->ZeroButton(), kZeroCycles), qPrintable(run.Failure()));
    QVERIFY2(run.Boxes().isEmpty(),
             qPrintable(run.Boxes().isEmpty() ? QString() : run.Boxes()[0].text));
    QCOMPARE(form->StepLabel()->text(), QStringLiteral("Ноль сохранен."));
    const QByteArray clean = ReadFile(run.FilePath(kGasCalibrationFileName));

    QVERIFY2(run.SwitchMixture("C1=500\nbalance=air\n"), qPrintable(run.Failure()));
    QVERIFY2(Step(run, *form, form->ZeroButton(), kZeroCycles), qPrintable(run.Failure()));
    QCOMPARE(run.Boxes().size(), 1);
    const QString text = run.Boxes()[0].text;
    qInfo("%s", qPrintable(text));
    QCOMPARE(run.Boxes()[0].kind, MessageKind::Question);
    QVERIFY2(text.contains(QStringLiteral("C1 (m/z 13")), qPrintable(text));
    QCOMPARE(form->StepLabel()->text(),
             QStringLiteral("Ноль не сохранен: в нулевом газе видны другие газы."));
    QCOMPARE(ReadFile(run.FilePath(kGasCalibrationFileName)), clean);
    run.Main().ActionTerminateAll->trigger();
    QVERIFY(run.Close());
}

// A cylinder of methane in air whose certificate gives its oxygen (20 %, the rest air): the span
// counts the oxygen once, and the cylinder then reads its oxygen and nitrogen as they are in it.
void TestGasCalibrationInProgram::certifiedOxygenOfAnAirBalanceCountsOnce() {
    constexpr int kCycles = 8;
    // What the cylinder holds: 1 % methane, 20 % oxygen, the rest nitrogen and argon as in air.
    const double rest = 1e6 - 10000 - 200000;
    const double nitrogen = rest * AirPpm().at("N2") / (AirPpm().at("N2") + AirPpm().at("Ar"));
    const double argon = rest - nitrogen;
    const QByteArray cylinder = "C1=10000\nO2=200000\nAr=" + QByteArray::number(argon, 'f', 1) +
                                "\nN2=" + QByteArray::number(nitrogen, 'f', 1) + "\n";
    MixtureRunFixture run({QStringLiteral("--speed"), QStringLiteral("3")});
    QVERIFY(run.WriteMixture("N2=1000000\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    QAction* menu = run.Main().findChild<QAction*>(QStringLiteral("MenuGasCalibration"));
    QVERIFY(menu);
    menu->trigger();
    TGasCalibrationForm* form = run.Main().Child<TGasCalibrationForm>();
    QVERIFY(form);
    form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(kCycles);
    form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinSpreadLimit"))->setValue(100.0);
    auto* zeroGas = form->findChild<QComboBox*>(QStringLiteral("ComboZeroGas"));
    zeroGas->setCurrentIndex(zeroGas->findData(kBalanceNitrogen));
    QVERIFY2(Step(run, *form, form->ZeroButton(), kCycles), qPrintable(run.Failure()));
    QCOMPARE(form->StepLabel()->text(), QStringLiteral("Ноль сохранен."));

    QVERIFY2(run.SwitchMixture(cylinder), qPrintable(run.Failure()));
    form->findChild<QLineEdit*>(QStringLiteral("EditCylinderName"))
        ->setText(QStringLiteral("Метан в воздухе"));
    auto* balance = form->findChild<QComboBox*>(QStringLiteral("ComboBalance"));
    balance->setCurrentIndex(balance->findData(kBalanceAir));
    auto* certificate = form->findChild<QTableWidget*>(QStringLiteral("GridCertificate"));
    for (const auto& [gas, ppm] : {std::pair<QString, QString>{"C1", "10000"}, {"O2", "200000"}})
        certificate->item(certificate->findItems(gas, Qt::MatchExactly)[0]->row(), 1)->setText(ppm);
    QVERIFY2(Step(run, *form, form->SpanButton(), kCycles), qPrintable(run.Failure()));
    QVERIFY2(form->StepLabel()->text().startsWith(QStringLiteral("Отклики газов")),
             qPrintable(form->StepLabel()->text()));
    const qsizetype first = TPpmRecords(ppmFile).Count();
    QVERIFY2(Cycles(run, kCycles), qPrintable(run.Failure()));
    run.Main().ActionTerminateAll->trigger();
    const TPpmRecords records(ppmFile);
    for (const auto& [gas, truth] :
         {std::pair<const char*, double>{"O2", 200000}, {"N2", nitrogen}, {"C1", 10000}}) {
        const double read = records.Mean(gas, first, kCycles);
        qInfo("%s: %.0f ppm, in the cylinder %.0f", gas, read, truth);
        QVERIFY2(std::abs(Deviation(read, truth)) < 0.03, gas);
    }
    QVERIFY(run.Close());
}

QTEST_MAIN(TestGasCalibrationInProgram)
#include "tst_gas_calibration_in_program.moc"
