// The gas windows (composition, ratios, alarm list, calibration with standard gases) in a new
// working folder: not shown at start, so the calibration and logging windows stand free; each
// opens from its menu entry at a size that shows all its columns and buttons inside the main
// window a new folder opens (800 × 600), and comes back the next time as it was left.

#include "ScopedWorkDir.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasLibrary.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/analysis/GasRatiosWindow.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/gascalibration/GasCalibrationWindow.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

namespace {

struct GasWindow {
    const char* menuEntry;
    QWidget* form;
};

QList<GasWindow> GasWindows(const TMainMidiForm& main) {
    return {{"ActionShowComposition", main.Child<TGasCompositionForm>()},
            {"MenuGasRatios", main.Child<TGasRatiosForm>()},
            {"MenuAlarmList", main.Child<TAlarmListForm>()},
            {"MenuGasCalibration", main.Child<TGasCalibrationForm>()}};
}

// What of the form's frame, buttons and grid columns lies outside what shows: the MDI area, the
// form itself, each grid's viewport.
QStringList CutParts(const TMainMidiForm& main, QWidget* form) {
    QStringList cut;
    QWidget* frame = form->parentWidget();
    if (!main.MdiArea->viewport()->rect().contains(frame->geometry()))
        cut << QStringLiteral("frame %1,%2 %3×%4")
                   .arg(frame->x())
                   .arg(frame->y())
                   .arg(frame->width())
                   .arg(frame->height());
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(form) &&
            !form->rect().contains(QRect(button->mapTo(form, QPoint()), button->size())))
            cut << QStringLiteral("button ") + button->text();
    }
    for (QTableView* grid : form->findChildren<QTableView*>()) {
        const QHeaderView* header = grid->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            if (!header->isSectionHidden(i) &&
                header->sectionPosition(i) + header->sectionSize(i) > grid->viewport()->width())
                cut << grid->objectName() + QStringLiteral(" column ") +
                           header->model()->headerData(i, Qt::Horizontal).toString();
        }
    }
    return cut;
}

// A cycle that raises the total-gas alarm and fills every row of "Состав газа" with the widest
// texts: the library's names, large numbers, each note.
TGasComposition AlarmingCycle() {
    TGasComposition cycle;
    cycle.Time = QDateTime(QDate(2026, 12, 16), QTime(21, 0, 0), Qt::OffsetFromUTC, 3 * 3600);
    cycle.TotalGasValid = true;
    cycle.TotalGasPercent = 12.345;
    const std::optional<TGasLibrary> library = LoadWorkGasLibrary();
    if (!library)
        return cycle;
    const TGasState states[] = {TGasState::Measured, TGasState::BelowDetection,
                                TGasState::NotMeasured};
    for (const TLibraryGas& gas : library->Gases) {
        TGasValue value;
        value.ShortName = gas.ShortName;
        value.Name = gas.Name;
        value.Ppm = 123456.7;
        value.DetectionLimit = 12345.6;
        value.State = states[cycle.Gases.size() % 3];
        cycle.Gases.push_back(value);
    }
    return cycle;
}

} // namespace

class TestGasWindowsAtStart : public QObject {
    Q_OBJECT
private slots:
    void openFromTheirMenusAndFit() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        {
            QFile setup(WorkFilePath(QStringLiteral("SetupForm.cfg")));
            QVERIFY(setup.open(QIODevice::WriteOnly));
            setup.write("[AlarmThresholds]\nTotalGasHighPercent=2\n");
        }
        ScopedMessageRecorder boxes; // the missing tables of a new folder
        TMainMidiForm main;
        main.show();
        QVERIFY(main.StartupDone());
        QCOMPARE(main.size(), QSize(800, 600));

        for (QWidget* form : {static_cast<QWidget*>(main.Child<TCalibrMidiChildForm>()),
                              static_cast<QWidget*>(main.Child<TKalibrMidiChildForm>()),
                              static_cast<QWidget*>(main.Child<TChartKarotMidiChildForm>()),
                              static_cast<QWidget*>(main.Child<TChartMidiChildForm>())})
            QVERIFY(form && form->isVisible());
        for (const GasWindow& gas : GasWindows(main)) {
            QVERIFY2(gas.form, gas.menuEntry);
            QVERIFY2(!gas.form->isVisible(), gas.menuEntry);
        }

        const TGasComposition cycle = AlarmingCycle();
        QVERIFY(cycle.Gases.size() > 10);
        main.GasAlarms()->TakeComposition(cycle);
        main.Child<TGasCompositionForm>()->ShowComposition(cycle);
        QStringList cut;
        for (const GasWindow& gas : GasWindows(main)) {
            auto* entry = main.findChild<QAction*>(QString::fromLatin1(gas.menuEntry));
            QVERIFY2(entry, gas.menuEntry);
            entry->trigger();
            QCoreApplication::processEvents();
            QVERIFY2(gas.form->isVisible(), gas.menuEntry);
            QCOMPARE(main.MdiArea->activeSubWindow(), gas.form->parentWidget());
            for (const QString& part : CutParts(main, gas.form))
                cut << gas.form->objectName() + QStringLiteral(": ") + part;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        main.close();
    }

    // A window opened and moved comes back there; one never opened stays unshown until opened.
    void keepTheirPlace() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        ScopedMessageRecorder boxes;
        {
            TMainMidiForm main;
            main.show();
            QVERIFY(main.StartupDone());
            main.findChild<QAction*>(QStringLiteral("MenuGasRatios"))->trigger();
            main.Child<TGasRatiosForm>()->parentWidget()->move(30, 40);
            main.close();
            QVERIFY(main.ShutdownDone());
        }
        TMainMidiForm main;
        main.show();
        QVERIFY(main.StartupDone());
        QWidget* ratios = main.Child<TGasRatiosForm>();
        QVERIFY(ratios->isVisible());
        QCOMPARE(ratios->parentWidget()->pos(), QPoint(30, 40));
        QVERIFY(!main.Child<TAlarmListForm>()->isVisible());
        QVERIFY(!main.Child<TGasCalibrationForm>()->isVisible());
        // Opened now, it comes at its own size, not at what the frame had while unshown.
        main.findChild<QAction*>(QStringLiteral("MenuAlarmList"))->trigger();
        QVERIFY(main.Child<TAlarmListForm>()->isVisible());
        QCOMPARE(CutParts(main, main.Child<TAlarmListForm>()), QStringList());
        main.close();
    }
};

QTEST_MAIN(TestGasWindowsAtStart)
#include "tst_gas_windows_at_start.moc"
