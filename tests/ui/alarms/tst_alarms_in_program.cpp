// The gas alarms in the whole program over the simulated board: methane raised through the
// board's mixture file raises the total-gas alarm in the very cycle whose total gas crosses the
// level, the panel blinks and the bell is asked for, the operator acknowledges with Shift+F9,
// methane falls back and the alarm returns to normal; a board that falls silent during the run
// raises "нет данных" although the cycle timer keeps ticking. alarms.log holds every transition,
// and the ratio window has drawn Wh, Bh and Ch of every cycle.
#include "MixtureRunFixture.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/PpmCsvFile.h"
#include "ui/alarms/AlarmIndicator.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmSettingsPage.h"
#include "ui/analysis/GasRatiosWindow.h"
#include "ui/shell/SettingsWindow.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <qcustomplot.h>

#include <cmath>

namespace {

// Light hydrocarbons and CO2 in nitrogen: total gas about 2.5 %; with 8 % methane about 8.5 %.
QByteArray Mixture(int methanePpm) {
    return "C1=" + QByteArray::number(methanePpm) + "\nC2=3000\nC3=1500\nnC4=800\nCO2=5000\n";
}

// A column of the last line of a .ppm.csv, found by its header name; NaN when it is not a number.
double LastCell(const QString& path, const QString& column) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nan("");
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    if (lines.size() < 2)
        return std::nan("");
    const qsizetype at = lines.first().split(',').indexOf(column.toUtf8());
    bool ok = false;
    const double value = lines.last().split(',').value(at).toDouble(&ok);
    return at >= 0 && ok ? value : std::nan("");
}

int LineCount(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// alarms.log without the times and values: gas, level and new state of each line.
QStringList Transitions(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        out << QStringList{cells.value(1), cells.value(2), cells.value(4)}.join(u'|');
    }
    return out;
}

// The row of the alarm list for a gas ("Суммарный газ", "нет данных"); -1 when there is none.
int AlarmRow(const TAlarmListForm& list, const QString& gas) {
    for (int row = 0; row < list.Grid()->rowCount(); ++row) {
        if (list.Grid()->item(row, 1) && list.Grid()->item(row, 1)->text() == gas)
            return row;
    }
    return -1;
}

QString AlarmState(const TAlarmListForm& list, const QString& gas) {
    const int row = AlarmRow(list, gas);
    return row >= 0 ? list.Grid()->item(row, 4)->text() : QString();
}

} // namespace

class TestAlarmsInProgram : public QObject {
    Q_OBJECT

private slots:
    void methaneShowAndSilentBoard();
};

void TestAlarmsInProgram::methaneShowAndSilentBoard() {
    MixtureRunFixture run({QStringLiteral("--ideal")});
    // The stored thresholds: the defaults, with "no data" off while the board is slow to sweep
    // under load; it is set on the settings page before the board falls silent.
    TAlarmThresholds stored = TAlarmThresholds::Defaults();
    stored.NoDataSeconds = 0;
    QVERIFY(SaveAlarmThresholds(run.FilePath(TSetupMidiChildForm::FormFileName()), stored));
    QVERIFY(run.WriteMixture(Mixture(20000)));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));

    TMainMidiForm& main = run.Main();
    TAlarmIndicator* panel = main.AlarmIndicator();
    TAlarmListForm* list = main.Child<TAlarmListForm>();
    QVERIFY(panel && list);
    int bells = 0;
    panel->SetBell([&bells] { ++bells; });
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    const QString log = run.FilePath(QStringLiteral("alarms.log"));
    const QString tg = QStringLiteral("Суммарный газ");
    int cycles = 0;

    for (int i = 0; i < 2; ++i, ++cycles)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    QVERIFY2(LastCell(ppmFile, QStringLiteral("TG")) < 4.0,
             qPrintable(QString::number(LastCell(ppmFile, QStringLiteral("TG")))));
    QVERIFY(!panel->Alarm());
    QCOMPARE(bells, 0);

    // Methane to 8 %: the alarm rises in the cycle whose total gas reaches 5 %, not later.
    QVERIFY(run.WriteMixture(Mixture(80000)));
    double crossing = 0.0;
    for (int i = 0; i < 6 && crossing == 0.0; ++i, ++cycles) {
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
        const double total = LastCell(ppmFile, QStringLiteral("TG"));
        QVERIFY(std::isfinite(total));
        if (total >= 5.0)
            crossing = total;
        QCOMPARE(panel->Alarm(), total >= 5.0);
    }
    QVERIFY2(crossing > 5.0, "total gas never reached 5 %");
    QCOMPARE(AlarmState(*list, tg), QStringLiteral("активна, не квитирована"));
    QCOMPARE(panel->text(), QStringLiteral("Тревога: 1"));
    QCOMPARE(bells, 1);
    // It blinks: the red comes and goes while nobody acknowledges.
    const bool lit = panel->Lit();
    QVERIFY(panel->styleSheet().contains(QStringLiteral("#c00000")) == lit);
    QTRY_VERIFY_WITH_TIMEOUT(panel->Lit() != lit, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->Lit() == lit, 5000);
    QVERIFY(panel->styleSheet().contains(QStringLiteral("#c00000")) == lit);
    // The bell again after its period.
    QTRY_VERIFY_WITH_TIMEOUT(bells >= 2, 3 * TAlarmIndicator::kBellMs);

    // The operator acknowledges everything from the keyboard.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F9, Qt::ShiftModifier);
    QCOMPARE(AlarmState(*list, tg), QStringLiteral("активна, квитирована"));
    QVERIFY(!panel->Alarm());
    QVERIFY(panel->styleSheet().isEmpty());
    QVERIFY(!panel->BellTimer().isActive());

    // Methane back to 2 %: the alarm clears.
    QVERIFY(run.WriteMixture(Mixture(20000)));
    for (int i = 0; i < 6 && AlarmState(*list, tg) != QStringLiteral("норма"); ++i, ++cycles)
        QVERIFY2(run.Cycle(), qPrintable(run.Failure()));
    QCOMPARE(AlarmState(*list, tg), QStringLiteral("норма"));
    QVERIFY(LastCell(ppmFile, QStringLiteral("TG")) < 4.75);

    // The ratio window has drawn the three curves, a point per cycle.
    TGasRatiosForm* ratios = main.Child<TGasRatiosForm>();
    QVERIFY(ratios);
    for (int curve = 0; curve < kRatioCurveCount; ++curve) {
        QCPGraph* graph = ratios->Curve(curve);
        QCOMPARE(graph->data()->size(), cycles);
        QVERIFY2(std::isfinite((graph->data()->constEnd() - 1)->value),
                 qPrintable(RatioCurveName(curve)));
    }

    // The board falls silent; "no data" after 3 s is set on the settings page. The cycle timer
    // keeps ticking, but no cycle brings new data, and the analysis writes no line from such a
    // cycle (at most one from a pass that was on its way).
    QVERIFY(run.Board().Freeze());
    TAlarmSettingsPage* page = main.Child<TSetupMidiChildForm>()->AlarmsPage;
    QVERIFY(page);
    page->NoDataEdit()->setValue(3);
    page->ApplyButton()->click();
    const int linesBefore = LineCount(ppmFile);
    run.Karot()->SetCyclePeriod(500);
    QTRY_COMPARE_WITH_TIMEOUT(AlarmState(*list, QStringLiteral("нет данных")),
                              QStringLiteral("активна, не квитирована"), 30000);
    QVERIFY2(
        LineCount(ppmFile) <= linesBefore + 1,
        qPrintable(QStringLiteral("%1 lines, %2 before").arg(LineCount(ppmFile)).arg(linesBefore)));
    QVERIFY(panel->Alarm());
    QVERIFY(LoadAlarmThresholds(run.FilePath(TSetupMidiChildForm::FormFileName())).NoDataSeconds ==
            3);

    // The run ends: the condition with it; the operator acknowledges.
    main.ActionTerminateAll->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(AlarmState(*list, QStringLiteral("нет данных")),
                              QStringLiteral("снята, не квитирована"), 30000);
    QTest::keyClick(&main, Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(!panel->Alarm());
    QVERIFY(run.Board().Thaw());

    const QStringList expected = {
        QStringLiteral("TG|высокий|активна, не квитирована"),
        QStringLiteral("TG|высокий|активна, квитирована"),
        QStringLiteral("TG|высокий|норма"),
        QStringLiteral("нет данных|нет данных|активна, не квитирована"),
        QStringLiteral("нет данных|нет данных|снята, не квитирована"),
        QStringLiteral("нет данных|нет данных|норма"),
    };
    QCOMPARE(Transitions(log), expected);
    // The rise is logged with the value of the crossing cycle.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const double logged = file.readLine().split('\t').value(3).toDouble();
    QVERIFY2(std::abs(logged - crossing) < 1e-4,
             qPrintable(QStringLiteral("%1 / %2").arg(logged).arg(crossing)));
    QVERIFY(run.Close());
}

QTEST_MAIN(TestAlarmsInProgram)
#include "tst_alarms_in_program.moc"
