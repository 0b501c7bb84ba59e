// Gas concentrations in the whole program over the simulated board: a logging run on a known
// mixture shows them in "Состав газа" and appends one .ppm.csv line per cycle, each gas above
// 100 ppm within 2 % of what the simulated instrument was given.
#include "MixtureRunFixture.h"
#include "ScopedWorkDir.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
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
    MixtureRunFixture run({QStringLiteral("--ideal")});
    QByteArray mixture;
    for (const Truth& t : kMixture) {
        if (QByteArray(t.gas) != "N2")
            mixture += QByteArray(t.gas) + '=' + QByteArray::number(t.ppm) + '\n';
    }
    QVERIFY(run.WriteMixture(mixture));
    QVERIFY2(run.StartBoardAndProgram(), qPrintable(run.Failure()));
    QVERIFY(QFile::exists(WorkFilePath(kGasLibraryFileName))); // written on first start
    QVERIFY2(run.StartRun(), qPrintable(run.Failure()));
    const QString ppmFile = WorkFilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    constexpr int kCycles = 6;
    for (int cycle = 1; cycle <= kCycles; ++cycle)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    run.Main().ActionTerminateAll->trigger();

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
    TGasCompositionForm* window = run.Main().Child<TGasCompositionForm>();
    QVERIFY(window);
    QVERIFY(window->Grid()->rowCount() >= 13);
    QVERIFY(window->TotalLabel()->text().startsWith(QStringLiteral("Суммарный газ: 2")));

    QVERIFY(run.Close());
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
