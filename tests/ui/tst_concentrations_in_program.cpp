// Gas concentrations in the whole program over the simulated board: a logging run on a known
// mixture shows them in "Состав газа" and appends one .ppm.csv line per cycle, each gas above
// 100 ppm within 2 % of what the simulated instrument was given.
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

struct Truth {
    const char* gas;
    double ppm;
};

// The sample: light hydrocarbons and CO2 in nitrogen.
constexpr Truth kMixture[] = {{"C1", 20000}, {"C2", 3000},  {"C3", 1500},
                              {"nC4", 800},  {"CO2", 5000}, {"N2", 969700}};

// The mean of every column of a .ppm.csv over its lines, by column name; a cell that is not a
// number (below the detection limit, empty) makes its column's mean NaN.
QMap<QString, double> MeanOfLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    if (lines.size() < 2)
        return {};
    const QList<QByteArray> names = lines.takeFirst().split(',');
    QMap<QString, double> mean;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.split(',');
        for (qsizetype i = 1; i < names.size() && i < cells.size(); ++i) {
            bool ok = false;
            const double value = cells[i].toDouble(&ok);
            mean[QString::fromUtf8(names[i])] += ok ? value / double(lines.size()) : std::nan("");
        }
    }
    return mean;
}

} // namespace

class TestConcentrationsInProgram : public QObject {
    Q_OBJECT

private slots:
    void knownMixtureOnTheIdealBoard();
    void malformedLibraryRunsWithoutConcentrations();
};

void TestConcentrationsInProgram::knownMixtureOnTheIdealBoard() {
    ScopedWorkDir dir;
    {
        QFile mix(dir.filePath(QStringLiteral("mix.txt")));
        QVERIFY(mix.open(QIODevice::WriteOnly));
        for (const Truth& t : kMixture) {
            if (QByteArray(t.gas) != "N2")
                mix.write(QByteArray(t.gas) + '=' + QByteArray::number(t.ppm) + '\n');
        }
    }
    SimulatorRunner board({QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("3"),
                           QStringLiteral("--ideal"), QStringLiteral("--mix"),
                           dir.filePath(QStringLiteral("mix.txt"))});
    QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
    ScopedMessageRecorder boxes;
    auto main = std::make_unique<TMainMidiForm>();
    main->show();
    QVERIFY(main->StartupDone());
    QVERIFY(QFile::exists(WorkFilePath(kGasLibraryFileName))); // written on first start
    main->Instrument().Link.SetPortName(board.PortName());

    // The masses the library needs, as the demonstration calibration covers them.
    const float ranges[][2] = {{11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.5f}};
    for (const auto& m : ranges)
        QVERIFY(InsertCalibr(int(CalibrCount()), m[0], float(AmplitudeForMass(m[0])), m[1],
                             float(AmplitudeForMass(m[1])), 0.164f, 1.0f, 65535, 5.0f, 1.0f, 2048,
                             0, 0));
    TKalibrMidiChildForm* karot = main->Child<TKalibrMidiChildForm>();
    karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(15.5);
    karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(16.5);
    karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Метан"));
    karot->ActionNew->trigger();
    QCOMPARE(KarotCount(), 1);

    karot->SetCyclePeriod(24 * 3600 * 1000); // cycles by hand, one per complete pass
    boxes.recorder.boxes.clear();
    karot->ActionRunAll->trigger();
    QCOMPARE(boxes.recorder.boxes.size(), 0);
    const QString ppmFile = WorkFilePath(PpmCsvFileName(karot->Run().FileName()));
    TCodePackage& package = main->Instrument().Package;
    constexpr int kCycles = 6;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        QTRY_VERIFY_WITH_TIMEOUT(package.HistoryCount() >= cycle + 1, 120000);
        karot->Timer1Timer();
    }
    main->ActionTerminateAll->trigger();

    QFile file(ppmFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), kCycles + 1); // the header and a line per cycle
    // The run's mean over its cycles: the counting noise of single points averages out.
    const QMap<QString, double> mean = MeanOfLines(ppmFile);
    for (const Truth& t : kMixture) {
        const double ppm = mean.value(QLatin1String(t.gas), std::nan(""));
        QVERIFY2(std::abs(ppm - t.ppm) <= 0.02 * t.ppm,
                 qPrintable(QStringLiteral("%1: %2 ppm, truth %3").arg(t.gas).arg(ppm).arg(t.ppm)));
    }
    const double totalGas = mean.value(QStringLiteral("TG"));
    QVERIFY2(std::abs(totalGas - 2.53) < 0.05, qPrintable(QString::number(totalGas)));

    // The window shows the same cycle.
    TGasCompositionForm* window = main->Child<TGasCompositionForm>();
    QVERIFY(window);
    QVERIFY(window->Grid()->rowCount() >= 13);
    QVERIFY(window->TotalLabel()->text().startsWith(QStringLiteral("Суммарный газ: 2")));

    main->close();
    QVERIFY(main->ShutdownDone());
    main.reset();
    ClearKarotTable();
    ClearCalibrTable();
}

// A library the program cannot use: one box naming the file and line, the file left as it is, and
// the window says why there are no concentrations.
void TestConcentrationsInProgram::malformedLibraryRunsWithoutConcentrations() {
    ScopedWorkDir dir;
    const QByteArray text = "[C1]\nname=Метан\npattern 16:100\n";
    {
        QFile file(WorkFilePath(kGasLibraryFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    ScopedMessageRecorder boxes;
    auto main = std::make_unique<TMainMidiForm>();
    main->show();
    QVERIFY(main->StartupDone());
    int libraryBoxes = 0;
    for (const auto& box : boxes.recorder.boxes) {
        if (box.text.contains(kGasLibraryFileName)) {
            ++libraryBoxes;
            QVERIFY2(box.text.contains(QLatin1String("3")), qPrintable(box.text));
        }
    }
    QCOMPARE(libraryBoxes, 1);
    QFile file(WorkFilePath(kGasLibraryFileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
    QVERIFY(
        main->Child<TGasCompositionForm>()->StatusLabel()->text().contains(kGasLibraryFileName));
    main->close();
    QVERIFY(main->ShutdownDone());
}

QTEST_MAIN(TestConcentrationsInProgram)
#include "tst_concentrations_in_program.moc"
