// "Калибровка по газу" fed with the cycles of a synthetic instrument (exact heights, no board):
// the steps refuse what would corrupt the calibration. A certificate that does not add up is
// refused before the step starts, an air-balance cylinder's certified oxygen counts once, a
// verification with other values under a stored name leaves the stored certificate alone (an
// explicit edit changes it and keeps the previous file), a span whose certificate is a power of
// ten off asks before it is stored, and a verification older than the responses is not shown as
// passed.

#include "FileBytes.h"
#include "ScopedWorkDir.h"
#include "SyntheticInstrument.h"
#include "ToolRun.h"
#include "core/analysis/GasAnalysis.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/gascalibration/GasCalibrationStore.h"
#include "core/message/MessageService.h"
#include "ui/gascalibration/GasCalibrationWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

namespace {

const TComposition kMixtureA = {{"C1", 10000}, {"C2", 1000}, {"C3", 1000}, {"iC4", 500},
                                {"nC4", 500},  {"iC5", 500}, {"nC5", 500}, {"CO2", 10000}};

// The whole composition of a certificate as the cylinder holds it (the balance once).
TComposition Whole(const TComposition& certified, const QString& balance) {
    TCylinder cylinder;
    cylinder.Balance = balance;
    cylinder.Ppm = certified;
    return cylinder.Composition();
}

// The window on a fresh working folder, its steps fed by hand.
class TWindow {
public:
    TWindow() : instrument(MakeInstrument(DefaultLibrary(), true)), state(DefaultLibrary()) {
        form = std::make_unique<TGasCalibrationForm>(state, [] { return true; });
        form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(2);
    }

    // Types a certificate into the window.
    void Type(const QString& name, const QString& balance, const TComposition& ppm,
              const QStringList& texts = {}) {
        form->findChild<QLineEdit*>(QStringLiteral("EditCylinderName"))->setText(name);
        auto* combo = form->findChild<QComboBox*>(QStringLiteral("ComboBalance"));
        combo->setCurrentIndex(combo->findData(balance));
        auto* grid = form->findChild<QTableWidget*>(QStringLiteral("GridCertificate"));
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString gas = grid->item(row, 0)->text();
            const auto value = ppm.find(gas);
            grid->item(row, 1)->setText(value == ppm.end() ? QString()
                                                           : QString::number(value->second));
            for (const QString& text : texts) {
                if (text.startsWith(gas + QLatin1Char('=')))
                    grid->item(row, 1)->setText(text.mid(gas.size() + 1));
            }
        }
    }

    // Starts a step and feeds its cycles with the heights of `flowing`; false when the step did
    // not start.
    bool Step(QPushButton* button, const TComposition& flowing) {
        button->click();
        if (form->ZeroButton()->isEnabled())
            return false;
        TGasComposition cycle;
        cycle.Heights = instrument.Heights(flowing);
        for (int k = 0; k < 2; ++k)
            form->TakeComposition(cycle);
        return true;
    }

    bool ZeroWithNitrogen() {
        auto* zero = form->findChild<QComboBox*>(QStringLiteral("ComboZeroGas"));
        zero->setCurrentIndex(zero->findData(kBalanceNitrogen));
        return Step(form->ZeroButton(), {{"N2", 1e6}});
    }

    bool SpanWithMixtureA() {
        Type(QStringLiteral("Смесь А"), kBalanceNitrogen, kMixtureA);
        return Step(form->SpanButton(), Whole(kMixtureA, kBalanceNitrogen));
    }

    QString Label() const { return form->StepLabel()->text(); }
    QString LastBox() const {
        return boxes.recorder.boxes.isEmpty() ? QString() : boxes.recorder.boxes.last().text;
    }
    // What the stored calibration makes of the heights of `sample`.
    TComposition Analysed(const TComposition& sample) const {
        TGasAnalyser analyser(DefaultLibrary());
        analyser.SetCalibration(state.ForAnalysis());
        TComposition out;
        for (const TGasValue& gas : analyser.Analyse(instrument.Heights(sample)).Gases)
            out[gas.ShortName] = gas.Ppm;
        return out;
    }

    ScopedWorkDir dir;
    ScopedMessageRecorder boxes;
    TInstrument instrument;
    TGasCalibrationState state;
    std::unique_ptr<TGasCalibrationForm> form;
};

} // namespace

class TestGasCalibrationWindow : public QObject {
    Q_OBJECT

private slots:
    void certificateThatDoesNotAddUpIsRefused_data();
    void certificateThatDoesNotAddUpIsRefused();
    void certifiedOxygenOfAnAirBalanceCountsOnce();
    void verificationLeavesTheStoredCertificate();
    void sensitivityFarFromTheLibraryAsks();
    void verificationOlderThanTheResponsesIsStale();
    void toolMakesTheWindowsResponses();
};

void TestGasCalibrationWindow::certificateThatDoesNotAddUpIsRefused_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("fault");
    QTest::newRow("sum over 100 %")
        << kBalanceNitrogen << QStringList{"C1=600000", "CO2=500000"} << "больше 100 %";
    QTest::newRow("air's oxygen over the whole")
        << kBalanceAir << QStringList{"C1=900000", "O2=200000"} << "больше 100 %";
    QTest::newRow("not a number") << kBalanceNitrogen << QStringList{"C1=1O000"} << "«1O000»";
}

void TestGasCalibrationWindow::certificateThatDoesNotAddUpIsRefused() {
    QFETCH(QString, balance);
    QFETCH(QStringList, typed);
    QFETCH(QString, fault);
    TWindow window;
    window.Type(QStringLiteral("Смесь А"), balance, {}, typed);
    QVERIFY(!window.Step(window.form->SpanButton(), Whole(kMixtureA, kBalanceNitrogen)));
    QVERIFY2(window.LastBox().contains(fault), qPrintable(window.LastBox()));
    QVERIFY(!window.state.Current());
}

// The cylinder's certificate gives its oxygen: the span reads the cylinder's oxygen and nitrogen
// back as they are in it.
void TestGasCalibrationWindow::certifiedOxygenOfAnAirBalanceCountsOnce() {
    TWindow window;
    QVERIFY(window.ZeroWithNitrogen());
    TComposition certified = kMixtureA;
    certified["O2"] = 200000;
    window.Type(QStringLiteral("Смесь в воздухе"), kBalanceAir, certified);
    const TComposition inside = Whole(certified, kBalanceAir);
    QCOMPARE(inside.at("O2"), 200000.0);
    QVERIFY(window.Step(window.form->SpanButton(), inside));
    QVERIFY2(window.Label().startsWith(QStringLiteral("Отклики газов")),
             qPrintable(window.Label()));
    const TComposition analysed = window.Analysed(inside);
    for (const char* gas : {"O2", "N2", "Ar"})
        QVERIFY2(std::abs(analysed.at(gas) / inside.at(gas) - 1.0) < 1e-3,
                 qPrintable(QStringLiteral("%1: %2, in the cylinder %3")
                                .arg(gas)
                                .arg(analysed.at(gas))
                                .arg(inside.at(gas))));
}

void TestGasCalibrationWindow::verificationLeavesTheStoredCertificate() {
    TWindow window;
    QVERIFY(window.ZeroWithNitrogen());
    QVERIFY(window.SpanWithMixtureA());
    const TComposition stored = window.state.Current()->FindCylinder("Смесь А")->Ppm;
    QCOMPARE(stored, kMixtureA);

    // The same name, other values: no verification, the stored certificate as it was.
    TComposition other = kMixtureA;
    other["C1"] = 12000;
    window.Type(QStringLiteral("Смесь А"), kBalanceNitrogen, other);
    window.form->VerifyButton()->click();
    QVERIFY(window.form->ZeroButton()->isEnabled());
    QVERIFY2(window.LastBox().contains(QStringLiteral("C1 12000 ppm вместо 10000 ppm")),
             qPrintable(window.LastBox()));
    QCOMPARE(window.state.Current()->FindCylinder("Смесь А")->Ppm, kMixtureA);
    QVERIFY(!window.state.Current()->LastVerification);

    // The explicit edit, confirmed: the certificate changes, the previous file is kept.
    const QStringList before = PreviousCalibrationFiles(window.state.FilePath());
    auto* edit = window.form->findChild<QPushButton*>(QStringLiteral("ButtonEditCylinder"));
    QVERIFY(edit);
    window.boxes.recorder.answers = {MessageAnswer::Yes};
    edit->click();
    QVERIFY2(window.LastBox().contains(QStringLiteral("Изменить паспорт")),
             qPrintable(window.LastBox()));
    QCOMPARE(window.state.Current()->FindCylinder("Смесь А")->Ppm.at("C1"), 12000.0);
    QCOMPARE(PreviousCalibrationFiles(window.state.FilePath()).size(), before.size() + 1);
}

// Methane typed ten times its true value: the window asks, and "No" stores nothing.
void TestGasCalibrationWindow::sensitivityFarFromTheLibraryAsks() {
    TWindow window;
    QVERIFY(window.ZeroWithNitrogen());
    TComposition typo = kMixtureA;
    typo["C1"] = 100000;
    window.Type(QStringLiteral("Смесь А"), kBalanceNitrogen, typo);
    window.boxes.recorder.answers = {MessageAnswer::No};
    QVERIFY(window.Step(window.form->SpanButton(), Whole(kMixtureA, kBalanceNitrogen)));
    QVERIFY2(window.LastBox().contains(QStringLiteral("C1: чувствительность")),
             qPrintable(window.LastBox()));
    QVERIFY(!window.state.Current()->Span);
    QVERIFY(!window.Label().startsWith(QStringLiteral("Отклики газов")));
    // As certified, it is stored without a question.
    const qsizetype boxes = window.boxes.recorder.boxes.size();
    QVERIFY(window.SpanWithMixtureA());
    QCOMPARE(window.boxes.recorder.boxes.size(), boxes);
    QVERIFY(window.state.Current()->Span);
}

void TestGasCalibrationWindow::verificationOlderThanTheResponsesIsStale() {
    TWindow window;
    QVERIFY(window.ZeroWithNitrogen());
    QVERIFY(window.SpanWithMixtureA());
    QVERIFY(window.Step(window.form->VerifyButton(), Whole(kMixtureA, kBalanceNitrogen)));
    QTableWidget* results = window.form->ResultGrid();
    QCOMPARE(results->item(0, 4)->text(), QStringLiteral("норма"));
    // A step that changes the responses, a second later at least.
    QTest::qWait(1100);
    auto* pure = window.form->findChild<QComboBox*>(QStringLiteral("ComboPureGas"));
    pure->setCurrentText(QStringLiteral("iC4"));
    window.form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinPurePpm"))->setValue(10000);
    QVERIFY(window.Step(window.form->PureButton(), {{"iC4", 10000}, {"N2", 990000}}));
    QCOMPARE(window.Label(), QStringLiteral("Спектр газа iC4 сохранен."));
    for (int row = 0; row < results->rowCount(); ++row)
        QVERIFY2(results->item(row, 4)->text().startsWith(QStringLiteral("устарела")),
                 qPrintable(results->item(row, 4)->text()));
    const TCalibrationStatus status =
        CalibrationStatus(window.state, QDateTime::currentDateTime(), 24);
    QVERIFY2(status.Text.contains(QStringLiteral("устарела")), qPrintable(status.Text));
}

// The same cycles through the window and, written as a heights file, through
// `diron-analyse calibrate`: the same responses.
void TestGasCalibrationWindow::toolMakesTheWindowsResponses() {
    constexpr int kCycles = 3;
    TWindow window;
    window.form->findChild<QSpinBox*>(QStringLiteral("SpinCycles"))->setValue(kCycles);
    QByteArray file = "time,depth";
    const std::vector<int> masses = [&] {
        std::vector<int> all;
        for (const auto& entry : window.instrument.Heights({}))
            all.push_back(entry.first);
        return all;
    }();
    for (int mass : masses)
        file += ",h" + QByteArray::number(mass);
    file += '\n';
    int line = 1;
    const QDateTime start(QDate(2026, 12, 17), QTime(10, 0), Qt::OffsetFromUTC, 10800);
    // Each cycle a little off the last, written as the .ppm.csv writes heights (%.6g) and fed to
    // the window as read back.
    auto feed = [&](QPushButton* button, const TComposition& flowing) {
        button->click(); // the step is seen through by its label below
        const int first = line + 1;
        for (int k = 0; k < kCycles; ++k) {
            TGasComposition cycle;
            QByteArray text = start.addSecs(5 * line).toString(Qt::ISODate).toLatin1() + ",1500";
            for (const auto& [mass, height] : window.instrument.Heights(flowing)) {
                const QByteArray cell =
                    QByteArray::number(height * (1.0 + 0.003 * (k - 1)), 'g', 6);
                cycle.Heights[mass] = cell.toDouble();
                text += ',' + cell;
            }
            file += text + '\n';
            ++line;
            window.form->TakeComposition(cycle);
        }
        return std::make_pair(first, line);
    };
    auto* zero = window.form->findChild<QComboBox*>(QStringLiteral("ComboZeroGas"));
    zero->setCurrentIndex(zero->findData(kBalanceNitrogen));
    const auto zeroLines = feed(window.form->ZeroButton(), {{"N2", 1e6}});
    window.Type(QStringLiteral("Смесь А"), kBalanceNitrogen, kMixtureA);
    window.form->findChild<QDateEdit*>(QStringLiteral("EditCylinderDate"))
        ->setDate(QDate(2026, 11, 2));
    const auto spanLines = feed(window.form->SpanButton(), Whole(kMixtureA, kBalanceNitrogen));
    window.form->findChild<QComboBox*>(QStringLiteral("ComboPureGas"))
        ->setCurrentText(QStringLiteral("iC4"));
    window.form->findChild<QDoubleSpinBox*>(QStringLiteral("SpinPurePpm"))->setValue(10000);
    const auto pureLines = feed(window.form->PureButton(), {{"iC4", 10000}, {"N2", 990000}});
    QCOMPARE(window.Label(), QStringLiteral("Спектр газа iC4 сохранен."));
    QVERIFY(window.boxes.recorder.boxes.isEmpty());

    const QString heights = window.dir.filePath(QStringLiteral("run.ppm.csv"));
    WriteFile(heights, file);
    QByteArray certificate = "name=Смесь А\ndate=2026-11-02\nbalance=N2\n";
    for (const auto& [gas, ppm] : kMixtureA)
        certificate += gas.toUtf8() + '=' + QByteArray::number(ppm) + '\n';
    const QString mixture = window.dir.filePath(QStringLiteral("mixA.txt"));
    WriteFile(mixture, certificate);
    auto range = [](std::pair<int, int> lines) {
        return QStringLiteral("%1-%2").arg(lines.first).arg(lines.second);
    };
    const QString out = window.dir.filePath(QStringLiteral("tool.ini"));
    const TToolRun run =
        RunProgram(QStringLiteral(DIRON_ANALYSE_PATH),
                   {"calibrate", "--zero", "N2", heights, "--lines", range(zeroLines), "--span",
                    mixture, heights, "--lines", range(spanLines), "--pure", "iC4=10000", heights,
                    "--lines", range(pureLines), "-o", out});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    QString error;
    const std::optional<TGasCalibration> tool = LoadGasCalibrationFile(out, &error);
    QVERIFY2(tool, qPrintable(error));
    const TGasCalibration& shown = *window.state.Current();
    QCOMPARE(tool->Responses.size(), shown.Responses.size());
    double worst = 0.0;
    for (const auto& [gas, response] : shown.Responses) {
        QCOMPARE(tool->Responses.at(gas).Source, response.Source);
        QCOMPARE(tool->Responses.at(gas).PerPpm.size(), response.PerPpm.size());
        for (const auto& [mass, value] : response.PerPpm) {
            const double other = tool->Responses.at(gas).PerPpm.at(mass);
            worst = std::max(worst, std::abs(other - value) / std::max(std::abs(value), 1e-300));
        }
    }
    qInfo("largest relative difference of a response: %g", worst);
    QVERIFY(worst <= 1e-9);
    // Dated by the heights' own times.
    QCOMPARE(tool->Time, start.addSecs(5 * (pureLines.second - 1)));
}

QTEST_MAIN(TestGasCalibrationWindow)
#include "tst_gas_calibration_window.moc"
