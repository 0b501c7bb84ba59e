// What the gas analysis reports in the whole program over the realistic simulated board is
// measured: nothing before the board has swept every analysis mass since the run's start (no
// .ppm.csv line, no WITS gas frame, no alarm, "Состав газа" says it waits), one composition per
// new sweep and none from a cycle that brought no new pass, the same concentrations with and
// without a null line, a single-range run whose .gaz holds only its own range, an alarm level
// under the detection limit shown as blind, and a mass whose peak top a calibrated range cuts
// left out.
#include "CalibrRanges.h"
#include "MixtureRunFixture.h"
#include "WitsReceiver.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/gaz/GazRecord.h"
#include "core/wits/WitsOutput.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/shell/SettingsWindow.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kAwaiting =
    QStringLiteral("Газы не измерены: ожидается первый полный проход по массам анализа.");
const QString kBlindLevel = QStringLiteral("порог ниже предела обнаружения");

// The lines of a .ppm.csv: the header first, then one per composition (notes left out).
QList<QByteArray> PpmLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << line;
    }
    return lines;
}

// The mean of each named column over the data lines; NaN where a cell is not a number.
QMap<QString, double> Means(const QList<QByteArray>& lines, const QStringList& columns) {
    QMap<QString, double> means;
    if (lines.size() < 2)
        return means;
    const QList<QByteArray> names = lines.first().split(',');
    for (const QString& column : columns) {
        const qsizetype at = names.indexOf(column.toUtf8());
        double sum = 0.0;
        for (qsizetype k = 1; k < lines.size(); ++k) {
            bool ok = false;
            const double value = lines[k].split(',').value(at).toDouble(&ok);
            sum += at >= 0 && ok ? value : std::nan("");
        }
        means[column] = sum / double(lines.size() - 1);
    }
    return means;
}

// Everything of a line but its time.
QByteArray WithoutTime(const QByteArray& line) {
    return line.mid(line.indexOf(','));
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAnalysisSweepsInProgram : public QObject {
    Q_OBJECT

private slots:
    void compositionsComeFromCompleteNewSweeps();
    void nullLineLeavesTheConcentrationsAlone();
    void singleRangeRunWritesOnlyItsRange();
    void blindAlarmLevelShown();
    void cutPeakTopIsNotScanned();
};

// The first cycles of a run come while the board is still on its first sweep: they write no
// concentrations and raise no alarm (a partly swept spectrum once gave C1 999,974 ppm and a
// total-gas alarm at every start). Then each new pass of the board gives one .ppm.csv line and
// a cycle without one adds nothing.
void TestAnalysisSweepsInProgram::compositionsComeFromCompleteNewSweeps() {
    MixtureRunFixture run;
    TAlarmThresholds thresholds = TAlarmThresholds::Defaults();
    thresholds.Gases.clear(); // total gas 5 % only: what air does to H2S is no matter here
    thresholds.NoDataSeconds = 0;
    QVERIFY(SaveAlarmThresholds(run.FilePath(TSetupMidiChildForm::FormFileName()), thresholds));
    QVERIFY(run.WriteMixture("C1=1000\nC2=200\nC3=100\nbalance=air\n"));
    QVERIFY2(run.StartBoardAndProgram(), qPrintable(run.Failure()));
    TWitsSettings wits;
    wits.TcpEnabled = true;
    wits.Address = QStringLiteral("127.0.0.1");
    wits.Port = 0;
    TWitsOutput& output = *run.Main().WitsOutput();
    QVERIFY(output.Apply(wits));
    WitsTcpReceiver receiver(output.ListeningPort());
    QTRY_COMPARE(output.ClientCount(), 1);
    const auto gasFrames = [&receiver] {
        return std::count_if(receiver.frames.begin(), receiver.frames.end(),
                             [](const ReceivedWitsFrame& frame) { return frame.Record() == 12; });
    };
    QVERIFY2(run.StartRun(), qPrintable(run.Failure()));
    TCodePackage& package = run.Package();
    const quint64 startPasses = package.PassCount();
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    const QString alarmLog = run.FilePath(QStringLiteral("alarms.log"));
    TGasCompositionForm* composition = run.Main().Child<TGasCompositionForm>();
    QVERIFY(composition);

    // Cycles during the first sweep, while the board's values come in.
    int early = 0;
    while (package.PassCount() == startPasses && early < 600) {
        run.Karot()->Timer1Timer();
        ++early;
        QTest::qWait(100);
    }
    QVERIFY2(package.PassCount() > startPasses, "the board completed no pass");
    QVERIFY2(early >= 5, qPrintable(QString::number(early)));
    QCOMPARE(PpmLines(ppmFile).size(), 0);
    QCOMPARE(FileBytes(alarmLog), QByteArray());
    QCOMPARE(gasFrames(), 0);
    QCOMPARE(composition->StatusLabel()->text(), kAwaiting);

    // From the first complete pass on: one line per new pass, none from a cycle without one.
    constexpr int kSweeps = 4;
    for (int sweep = 1; sweep <= kSweeps; ++sweep) {
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        const quint64 passes = package.PassCount();
        run.Karot()->Timer1Timer();
        run.Karot()->Timer1Timer();
        if (package.PassCount() == passes)
            QCOMPARE(PpmLines(ppmFile).size(), 1 + sweep);
    }
    const QList<QByteArray> lines = PpmLines(ppmFile);
    QCOMPARE(lines.size(), 1 + kSweeps);
    for (qsizetype k = 2; k < lines.size(); ++k)
        QVERIFY2(WithoutTime(lines[k]) != WithoutTime(lines[k - 1]), lines[k].constData());
    QCOMPARE(FileBytes(alarmLog), QByteArray());
    QTRY_COMPARE(gasFrames(), kSweeps);
    QVERIFY2(receiver.problems.isEmpty(), qPrintable(receiver.problems.join(u'\n')));
    QVERIFY(composition->StatusLabel()->text().isEmpty());
    QVERIFY(run.Close());
}

// The null line is taken in air, then a show comes: the concentrations are those of the same
// show without the null line (the means of a few sweeps each, within 2 %).
void TestAnalysisSweepsInProgram::nullLineLeavesTheConcentrationsAlone() {
    MixtureRunFixture run;
    QVERIFY(run.WriteMixture("balance=air\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    run.Main().ActionSaveNullLine->trigger();

    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    QVERIFY2(run.SwitchMixture("C1=20000\nC2=3000\nCO2=5000\nbalance=air\n"),
             qPrintable(run.Failure()));
    constexpr int kSweeps = 6;
    const qsizetype before = PpmLines(ppmFile).size();
    for (int i = 0; i < kSweeps; ++i)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    QList<QByteArray> withNull = PpmLines(ppmFile);
    withNull.remove(1, before - 1);

    run.Main().ActionDropNullLine->trigger();
    QVERIFY2(run.SkipPass(), qPrintable(run.Failure()));
    const qsizetype dropped = PpmLines(ppmFile).size();
    for (int i = 0; i < kSweeps; ++i)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    QList<QByteArray> withoutNull = PpmLines(ppmFile);
    withoutNull.remove(1, dropped - 1);
    QCOMPARE(withNull.size(), 1 + kSweeps);
    QCOMPARE(withoutNull.size(), 1 + kSweeps);

    const QStringList gases = {"C1", "C2", "CO2", "N2", "O2"};
    const QMap<QString, double> a = Means(withNull, gases);
    const QMap<QString, double> b = Means(withoutNull, gases);
    for (const QString& gas : gases) {
        QVERIFY2(std::abs(a[gas] - b[gas]) <= 0.02 * b[gas],
                 qPrintable(QStringLiteral("%1: %2 ppm with the null line, %3 without")
                                .arg(gas)
                                .arg(a[gas])
                                .arg(b[gas])));
    }
    QVERIFY(run.Close());
}

// "Текущему" loads the current range's points only: every other range reads 0, also ranges
// narrower than five codes inside the spans of the analysis masses, whose value reads codes
// below their start.
void TestAnalysisSweepsInProgram::singleRangeRunWritesOnlyItsRange() {
    MixtureRunFixture run;
    QVERIFY(run.WriteMixture("C1=20000\nC2=3000\nCO2=5000\nbalance=air\n"));
    QVERIFY2(run.StartBoardAndProgram(), qPrintable(run.Failure()));
    QVERIFY(AppendBoardCalibr({{11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}}, 2048));
    TKalibrMidiChildForm* karot = run.Karot();
    // Two or three codes each (20.48 codes per m/z), off the peaks' tops but one.
    const std::vector<std::array<double, 2>> ranges = {
        {14.62, 14.74}, {15.62, 15.74}, {27.96, 28.09}, {28.62, 28.72},
        {31.62, 31.74}, {43.62, 43.72}, {44.62, 44.74}, {40.62, 40.72}};
    for (const auto& [start, end] : ranges) {
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(start);
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(end);
        karot->findChild<QSpinBox*>(QStringLiteral("RxSpinEdit7"))->setValue(4096);
        karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Узкий"));
        karot->ActionNew->trigger();
    }
    QCOMPARE(KarotCount(), int(ranges.size()));
    for (int i = 0; i < KarotCount(); ++i)
        QVERIFY2(KarotEndCode(i) - KarotStartCode(i) < 5, qPrintable(QString::number(i)));

    // The current range on nitrogen's peak, which reads more than 0 whatever the noise.
    int current = -1;
    for (int i = 0; i < KarotCount(); ++i) {
        if (std::abs(KarotAt(i).StartMass() - 27.96f) < 0.01f)
            current = i;
    }
    QVERIFY(current >= 0);
    karot->GridKarot()->setCurrentCell(current, 0);
    karot->SetCyclePeriod(24 * 3600 * 1000);
    karot->ActionRunGroup->trigger();
    QVERIFY(run.Boxes().isEmpty());
    TCodePackage& package = run.Package();
    const quint64 first = package.PassCount() + 1;
    constexpr int kCycles = 4;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        QTRY_VERIFY_WITH_TIMEOUT(package.PassCount() > first + quint64(cycle), 120000);
        karot->Timer1Timer();
    }
    run.Main().ActionTerminateAll->trigger();

    const QByteArray data = FileBytes(run.FilePath(karot->Run().FileName()));
    QCOMPARE(data.size(), kCycles * kGazRecordSize);
    for (int k = 0; k < kCycles; ++k) {
        const TGazRecord r = DecodeGazRecord(data.constData() + k * kGazRecordSize);
        QStringList percents;
        for (int i = 0; i < int(ranges.size()); ++i)
            percents << QString::number(r.Percent[i]);
        for (int i = 0; i < int(ranges.size()); ++i) {
            if (i != current)
                QVERIFY2(r.Percent[i] == 0.0f, qPrintable(percents.join(u' ')));
        }
        if (k == kCycles - 1)
            QVERIFY2(r.Percent[current] == 100.0f, qPrintable(percents.join(u' ')));
    }
    QVERIFY(run.Close());
}

// Butane and methane in nitrogen: propane is below its detection limit (the butane's fragments
// lie on its masses), so a 10 ppm propane level under that limit can never fire and the alarm
// list says so.
void TestAnalysisSweepsInProgram::blindAlarmLevelShown() {
    MixtureRunFixture run;
    TAlarmThresholds thresholds = TAlarmThresholds::Defaults();
    thresholds.Gases = {{QStringLiteral("C3"), {10.0, 0.0}}};
    thresholds.NoDataSeconds = 0;
    QVERIFY(SaveAlarmThresholds(run.FilePath(TSetupMidiChildForm::FormFileName()), thresholds));
    QVERIFY(run.WriteMixture("C1=5000\nnC4=2000\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    TAlarmListForm* list = run.Main().Child<TAlarmListForm>();
    QVERIFY(list);

    // A cycle whose propane is below a limit above 10 ppm (a noisy cycle may read it above;
    // an alarm it raised is acknowledged and clears with the next cycle below the limit).
    bool checked = false;
    for (int i = 0; i < 8 && !checked; ++i) {
        run.Main().GasAlarms()->AcknowledgeAll();
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        const QList<QByteArray> lines = PpmLines(ppmFile);
        const qsizetype at = lines.first().split(',').indexOf("C3");
        const QByteArray cell = lines.last().split(',').value(at);
        if (!cell.startsWith('<') || !(cell.mid(1).toDouble() > 10.0))
            continue;
        checked = true;
        const QTableWidget* grid = list->Grid();
        QString shown;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
            shown += cells.join(u'|') + u'\n';
            if (cells.value(1) == QStringLiteral("C3") &&
                cells.value(2) == QStringLiteral("низкий"))
                QVERIFY2(cells.value(4) == kBlindLevel, qPrintable(shown));
        }
        QVERIFY2(shown.contains(kBlindLevel), qPrintable(cell + '\n' + shown));
    }
    QVERIFY2(checked, "propane was never below a limit above 10 ppm");
    QVERIFY(run.Close());
}

// A calibrated range 55.5 ... 58.0, whose end cuts into the top of m/z 58: that mass is not
// scanned rather than read on its flank (the butanes' m/z 58 once read 30 % low so).
void TestAnalysisSweepsInProgram::cutPeakTopIsNotScanned() {
    MixtureRunFixture run;
    run.SetCalibration({{11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.0f}});
    QVERIFY(run.WriteMixture("C1=5000\nnC4=2000\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    const QList<QByteArray> lines =
        PpmLines(run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName())));
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> header = lines.first().split(',');
    QVERIFY2(header.contains("h57") && !header.contains("h58"), lines.first().constData());
    QVERIFY(run.Close());
}

QTEST_MAIN(TestAnalysisSweepsInProgram)
#include "tst_analysis_sweeps_in_program.moc"
