// The page "Отставание" of the settings window as the operator uses it: the well and the pumps
// typed into its tables give the annulus volume, the lag in strokes and in minutes; "Применить"
// keeps them in Lag.cfg, which the next start shows again; a wrong cell is named in one box and
// nothing is kept; the rig's pump rate wins over the typed one.
#include "ScopedWorkDir.h"
#include "core/depth/LagSettings.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/shell/LagSettingsPage.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/widgets/PageControl.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

void Type(QTableWidget* table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column)
        table->item(row, column)->setText(cells[column]);
}

// 8.5 in hole to 8,000 ft with 6.5 in collars over 500 ft and 5 in pipe, two 6 in x 12 in
// triplexes at 97 %, in millimetres and metres: 358.8 bbl (57.05 m³), 3,526 strokes.
void TypeWorkedExample(TLagSettingsPage& page) {
    Type(page.LagHole, 0, {"215,9", "2438.4"});
    Type(page.LagString, 0, {"165.1", "152.4"});
    Type(page.LagString, 1, {"127", "2286"});
    Type(page.LagPumps, 0, {"152.4", "304.8", "97"});
    Type(page.LagPumps, 1, {"152.4", "304.8", "97"});
    page.LagRate->setValue(70.0);
}

QString Number(double value, int decimals) {
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

class TestLagSettingsPage : public QObject {
    Q_OBJECT
private slots:
    void figuresKeptAndShownAgain() {
        ScopedWorkDir dir;
        ScopedMessageRecorder boxes;
        {
            TInstrument instrument;
            TSetupMidiChildForm setup(instrument.Link);
            QCOMPARE(setup.PageControl1->Tab(TSetupMidiChildForm::kLagPage)->text(),
                     QStringLiteral("Отставание"));
            TLagSettingsPage& page = *setup.LagPage;
            QCOMPARE(page.LagStrokes->text(), QStringLiteral("Отставание: — ход."));
            TypeWorkedExample(page);
            QTest::mouseClick(page.LagApply, Qt::LeftButton);
            QVERIFY(boxes.recorder.boxes.isEmpty());
            QCOMPARE(page.LagVolume->text(),
                     QStringLiteral("Объем затрубья: %1 м³").arg(Number(57.05, 2)));
            QCOMPARE(page.LagStrokes->text(),
                     QStringLiteral("Отставание: %1 ход.").arg(Number(3526, 0)));
            QCOMPARE(page.LagTime->text(),
                     QStringLiteral("%1 мин при %2 ход/мин").arg(Number(50.4, 1), Number(70, 1)));
            // The rig's rate, while it sends one.
            page.SetRigStrokeRate(100.0);
            QCOMPARE(page.LagTime->text(), QStringLiteral("%1 мин при %2 ход/мин (буровая)")
                                               .arg(Number(35.3, 1), Number(100, 1)));
        }
        QVERIFY(QFile::exists(WorkFilePath(LagSettingsFileName())));
        TInstrument instrument;
        TSetupMidiChildForm setup(instrument.Link);
        TLagSettingsPage& page = *setup.LagPage;
        QCOMPARE(page.LagHole->item(0, 0)->text(), QStringLiteral("215.9"));
        QCOMPARE(page.LagString->item(1, 1)->text(), QStringLiteral("2286"));
        QCOMPARE(page.LagPumps->item(1, 2)->text(), QStringLiteral("97"));
        QCOMPARE(page.LagRate->value(), 70.0);
        QCOMPARE(page.LagStrokes->text(),
                 QStringLiteral("Отставание: %1 ход.").arg(Number(3526, 0)));
        QCOMPARE(setup.LagSettings().Pumps.size(), size_t(2));
    }

    void wrongCell_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("says");
        QTest::newRow("efficiency")
            << 2 << QStringList{"152.4", "304.8", "150"} << "Насосы, строка 2: КПД больше 100 %";
        QTest::newRow("half a row")
            << 0 << QStringList{"", "3000"} << "Ствол, строка 2: нужно чисел: 2";
        QTest::newRow("text") << 1 << QStringList{"127", "длинная"}
                              << "Колонна, строка 2: «длинная» не положительное число";
    }
    void wrongCell() {
        QFETCH(int, table);
        QFETCH(QStringList, cells);
        QFETCH(QString, says);
        ScopedWorkDir dir;
        ScopedMessageRecorder boxes;
        TLagSettingsPage page;
        TypeWorkedExample(page);
        QTableWidget* tables[] = {page.LagHole, page.LagString, page.LagPumps};
        Type(tables[table], 1, cells);
        bool applied = false;
        connect(&page, &TLagSettingsPage::Applied, this, [&] { applied = true; });
        QTest::mouseClick(page.LagApply, Qt::LeftButton);
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes.first().caption, QStringLiteral("Отставание"));
        QCOMPARE(boxes.recorder.boxes.first().text, says);
        QVERIFY(!applied);
        QCOMPARE(page.Settings(), TLagSettings());
    }
};

QTEST_MAIN(TestLagSettingsPage)
#include "tst_lag_settings_page.moc"
