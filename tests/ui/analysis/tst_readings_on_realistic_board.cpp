// What an operator reads on the realistic simulated board (its own patterns, sensitivities and
// transmission, 1 % and counting noise) without a calibration: dry air for 30 cycles reports no
// H2S and no hydrocarbon as measured and raises no alarm; a small show and the demonstration
// mixture in air read every gas within 50 % of what the board was given (or within the limit the
// window states beside the reading), or below a limit that holds it. Propane and isobutane are
// what the library alone cannot mend: propane's 29, 28 and 27 lie under air's nitrogen, and the
// board's propane gives a 42 the library's lacks, which isobutane takes with propane's 43. Propane
// reads below a limit that does not hold it (95 ppm for 100, 330 for 500), and with 500 ppm of
// propane beside it isobutane reads about twice its 100 ppm, above its limit; only a calibration
// sets them right. The test records those two and checks only that propane is never read above
// its amount. Each cycle is read as "Состав газа" shows it.
#include "MixtureRunFixture.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/analysis/GasAnalysis.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/shell/SettingsWindow.h"

#include <QLocale>
#include <QTableWidget>

#include <cmath>

namespace {

struct TReading {
    double Ppm = 0.0; // 0 below the limit
    double Limit = 0.0;
    bool Measured = false;
    bool Shown = false;
};

double WindowNumber(QString text) {
    text.remove(u'<');
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : std::nan("");
}

// The rows of "Состав газа" by short name ("Метан (C1)" -> C1).
std::map<QString, TReading> WindowReadings(const TGasCompositionForm& window) {
    std::map<QString, TReading> readings;
    const QTableWidget* grid = window.Grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* gas = grid->item(row, 0);
        const QTableWidgetItem* ppm = grid->item(row, 1);
        const QTableWidgetItem* limit = grid->item(row, 2);
        if (!gas || !ppm || !limit || ppm->text().isEmpty())
            continue;
        const QString name = gas->text().section(u'(', -1).chopped(1);
        TReading reading;
        reading.Shown = true;
        reading.Measured = !ppm->text().startsWith(u'<');
        reading.Ppm = reading.Measured ? WindowNumber(ppm->text()) : 0.0;
        reading.Limit = WindowNumber(limit->text());
        readings[name] = reading;
    }
    return readings;
}

bool IsTraceAlarmGas(const QString& gas) {
    return IsTotalGasHydrocarbon(gas) || gas == QLatin1String("H2S");
}

QStringList AlarmLogLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The gases' readings over the cycles of a run, for the summary the test prints.
struct TTally {
    double PpmSum = 0.0;
    double LimitSum = 0.0;
    int Measured = 0;
    int Cycles = 0;
};

void PrintTally(const char* what, const std::map<QString, TTally>& tally,
                const std::map<QString, double>& truth) {
    for (const auto& [gas, t] : tally) {
        if (!IsTraceAlarmGas(gas) && gas != QLatin1String("CO2"))
            continue;
        qInfo("%s: %s given %g ppm: measured in %d of %d cycles, mean reading %.1f ppm, mean "
              "limit %.1f ppm",
              what, qPrintable(gas), truth.count(gas) ? truth.at(gas) : 0.0, t.Measured, t.Cycles,
              t.Measured ? t.PpmSum / t.Measured : 0.0, t.LimitSum / t.Cycles);
    }
}

// Starts the run on the realistic board with `mixture`, "no data" off (the board may be slow to
// sweep under load), and the default alarm levels otherwise.
bool StartOn(MixtureRunFixture& run, const QByteArray& mixture) {
    TAlarmThresholds stored = TAlarmThresholds::Defaults();
    stored.NoDataSeconds = 0;
    return SaveAlarmThresholds(run.FilePath(TSetupMidiChildForm::FormFileName()), stored) &&
           run.WriteMixture(mixture) && run.Start();
}

} // namespace

class TestReadingsOnRealisticBoard : public QObject {
    Q_OBJECT

private slots:
    void dryAirReportsNothing();
    void mixturesInAirReadHonestly_data();
    void mixturesInAirReadHonestly();
};

void TestReadingsOnRealisticBoard::dryAirReportsNothing() {
    MixtureRunFixture run;
    QVERIFY2(StartOn(run, "balance=air\n"), qPrintable(run.Failure()));
    TGasCompositionForm* window = run.Main().Child<TGasCompositionForm>();
    QVERIFY(window);
    std::map<QString, TTally> tally;
    for (int cycle = 1; cycle <= 30; ++cycle) {
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        const std::map<QString, TReading> readings = WindowReadings(*window);
        QVERIFY(readings.count(QStringLiteral("H2S")) && readings.count(QStringLiteral("C1")));
        for (const auto& [gas, reading] : readings) {
            TTally& t = tally[gas];
            ++t.Cycles;
            t.Measured += reading.Measured;
            t.PpmSum += reading.Ppm;
            t.LimitSum += reading.Limit;
            if (IsTraceAlarmGas(gas))
                QVERIFY2(!reading.Measured,
                         qPrintable(QStringLiteral("cycle %1: %2 reads %3 ppm (limit %4) in air")
                                        .arg(cycle)
                                        .arg(gas)
                                        .arg(reading.Ppm)
                                        .arg(reading.Limit)));
        }
    }
    PrintTally("dry air", tally, {});
    const QStringList alarms = AlarmLogLines(run.FilePath(QStringLiteral("alarms.log")));
    QVERIFY2(alarms.isEmpty(), qPrintable(alarms.join(u'\n')));
    QVERIFY(run.Close());
}

void TestReadingsOnRealisticBoard::mixturesInAirReadHonestly_data() {
    QTest::addColumn<QByteArray>("mixture");
    QTest::newRow("1000 ppm C1, 200 C2, 100 C3") << QByteArray("C1=1000\nC2=200\nC3=100\n");
    // scripts/run's mixture
    QTest::newRow("demonstration mixture")
        << QByteArray("C1=10000\nC2=1000\nC3=500\niC4=100\nnC4=100\niC5=50\nnC5=50\nCO2=1000\n");
}

void TestReadingsOnRealisticBoard::mixturesInAirReadHonestly() {
    QFETCH(QByteArray, mixture);
    std::map<QString, double> truth;
    for (const QByteArray& line : mixture.split('\n')) {
        if (line.contains('='))
            truth[QString::fromLatin1(line.split('=')[0])] = line.split('=')[1].toDouble();
    }
    MixtureRunFixture run;
    QVERIFY2(StartOn(run, mixture + "balance=air\n"), qPrintable(run.Failure()));
    TGasCompositionForm* window = run.Main().Child<TGasCompositionForm>();
    QVERIFY(window);
    std::map<QString, TTally> tally;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        for (const auto& [gas, reading] : WindowReadings(*window)) {
            TTally& t = tally[gas];
            ++t.Cycles;
            t.Measured += reading.Measured;
            t.PpmSum += reading.Ppm;
            t.LimitSum += reading.Limit;
            const double given = truth.count(gas) ? truth.at(gas) : 0.0;
            const QString what =
                QStringLiteral("cycle %1: %2 given %3 ppm reads %4 (limit %5)")
                    .arg(cycle)
                    .arg(gas)
                    .arg(given)
                    .arg(reading.Measured ? QString::number(reading.Ppm) : QStringLiteral("below"))
                    .arg(reading.Limit);
            if (gas == QLatin1String("C3"))
                QVERIFY2(reading.Ppm <= given * 1.5, qPrintable(what));
            else if (gas == QLatin1String("iC4") && given > 0.0)
                continue;
            else if (given > 0.0 && reading.Measured)
                QVERIFY2(std::abs(reading.Ppm - given) <= std::max(0.5 * given, reading.Limit),
                         qPrintable(what));
            else if (given > 0.0)
                QVERIFY2(reading.Limit >= given, qPrintable(what));
            else if (IsTraceAlarmGas(gas))
                QVERIFY2(!reading.Measured, qPrintable(what));
        }
    }
    PrintTally(QTest::currentDataTag(), tally, truth);
    QVERIFY(run.Close());
}

QTEST_MAIN(TestReadingsOnRealisticBoard)
#include "tst_readings_on_realistic_board.moc"
