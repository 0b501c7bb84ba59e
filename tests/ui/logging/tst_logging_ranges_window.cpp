// The logging ranges window "Каротаж": its edits of the table and of ktd.dat, the keys, the
// points a run marks and the start of its data, its hints and stored editors.
#include "BoxFields.h"
#include "CalibrRanges.h"
#include "ScanWindowFixture.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/widgets/ColorPickerButton.h"
#include "ui/widgets/PageControl.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {

QByteArray FileBytes(const QString& name) {
    QFile file(WorkFilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList RangeNames() {
    QStringList names;
    for (int i = 0; i < KarotCount(); ++i)
        names << KarotName(i);
    return names;
}

// Types text into a spin edit as the operator does, without confirming it.
void TypeInto(QAbstractSpinBox* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Every code whose ScanFlag is set.
QList<int> ScannedCodes(TCodePackage& package) {
    QList<int> codes;
    for (int c = 0; c < 4096; ++c) {
        if (package.ScanPoint(c).ScanFlag())
            codes << c;
    }
    return codes;
}

QMdiSubWindow* SubWindowOf(QWidget* form) {
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

} // namespace

class TestLoggingRangesWindow : public QObject, private ScanWindowFixture<TKalibrMidiChildForm> {
    Q_OBJECT

    // A fresh working folder with one calibration of the whole mass scale and `ranges` logging
    // ranges stored in ktd.dat (range k from 10 (k + 1) to 10 (k + 1) + 2, named "R<k>").
    void OpenWindow(int ranges = 0) {
        QVERIFY(OpenWorkDir());
        ClearCalibrTable();
        QVERIFY(InsertWholeScaleCalibr());
        ClearKarotTable();
        for (int k = 0; k < ranges; ++k) {
            const float start = 10.0f * (k + 1);
            QVERIFY(InsertKarotRecord(k, start, start + 2, 4096, QStringLiteral("R%1").arg(k), 1,
                                      k + 1, 0, 0, 1, 1, 0));
        }
        if (ranges > 0)
            QVERIFY(SaveKarotTable());
        ClearKarotTable();
        ScopedMessageRecorder loadBoxes; // a missing table file is reported while loading
        MakeWindow();
        commands_->OnTerminateAll = [this] {
            if (window_)
                window_->Run().Stop();
        };
        QCOMPARE(KarotCount(), ranges);
    }

    void ShowWindow() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    QTableWidget* Grid() { return window_->GridKarot(); }

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void cleanup() {
        CloseWindow();
        ClearKarotTable();
        ClearCalibrTable();
        dir_.reset();
    }

    // With an empty table "Создать " inserts the editors' range at position 0, the grid shows it
    // and ktd.dat holds it.
    void newOnEmptyTable() {
        OpenWindow();
        QCOMPARE(Grid()->rowCount(), 0);
        window_->ActionNew->trigger();

        QCOMPARE(KarotCount(), 1);
        QCOMPARE(Grid()->rowCount(), 1);
        QCOMPARE(KarotName(0), QStringLiteral("Нет"));
        QCOMPARE(KarotAt(0).StartMass(), 1.0f);
        QCOMPARE(KarotAt(0).EndMass(), 1.05f);
        QCOMPARE(Grid()->item(0, 3)->text(), QStringLiteral("Нет"));
        QCOMPARE(FileBytes(QStringLiteral("ktd.dat")).size(), 4 + TKarrotData::kRecordSize);
    }

    // Start 50 and end 40 typed, not confirmed, then Ctrl+Insert with the focus still in the
    // end editor: the end editor becomes 50.05 and the new range goes before the current row.
    void newRaisesTypedEndMass() {
        OpenWindow(2);
        ShowWindow();
        TypeInto(Edit("RxSpinEdit8"), QStringLiteral("50"));
        TypeInto(Edit("RxSpinEdit9"), QStringLiteral("40"));
        QCOMPARE(QApplication::focusWidget(), Edit("RxSpinEdit9"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);

        QCOMPARE(Edit("RxSpinEdit9")->value(), 50.05);
        QCOMPARE(KarotCount(), 3);
        QCOMPARE(KarotAt(0).StartMass(), 50.0f);
        QCOMPARE(KarotAt(0).EndMass(), 50.05f);
        QCOMPARE(RangeNames().mid(1), (QStringList{"R0", "R1"}));
        QCOMPARE(window_->CurrentRow(), 0);
        QCOMPARE(Grid()->rowCount(), 3);
    }

    // "Нет" to "Изменить запись ?" keeps the range but still writes the table to ktd.dat; "Да"
    // changes it. "Удалить запись ?" asks likewise.
    void changeAndDeleteAsk() {
        OpenWindow(2);
        QVERIFY(QFile::remove(WorkFilePath(QStringLiteral("ktd.dat"))));
        Edit("RxSpinEdit8")->setValue(70);
        Edit("RxSpinEdit9")->setValue(75);
        ScopedMessageRecorder boxes;
        boxes.recorder.answers = {MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::No};

        window_->ActionSetup->trigger();
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(boxes.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Question, QStringLiteral("Каротаж"),
                             QStringLiteral("Изменить запись ?")}));
        QCOMPARE(KarotAt(0).StartMass(), 10.0f);
        QCOMPARE(FileBytes(QStringLiteral("ktd.dat")).size(), 4 + 2 * TKarrotData::kRecordSize);

        window_->ActionSetup->trigger();
        QCOMPARE(KarotAt(0).StartMass(), 70.0f);
        QCOMPARE(Grid()->item(0, 0)->text(), QStringLiteral("70"));

        window_->ActionDelete->trigger();
        QCOMPARE(boxes.recorder.boxes.last().text, QStringLiteral("Удалить запись ?"));
        QCOMPARE(KarotCount(), 2);
        window_->ActionDelete->trigger(); // the queue is empty: Yes
        QCOMPARE(RangeNames(), QStringList{"R1"});
        QCOMPARE(FileBytes(QStringLiteral("ktd.dat")).size(), 4 + TKarrotData::kRecordSize);
    }

    // Ctrl+Up on the first row changes nothing; Ctrl+Down and Ctrl+Up move the current range
    // and the selection follows it, from the grid or from an editor. The file keeps the old
    // order until the window closes.
    void movesByKeys() {
        OpenWindow(3);
        ShowWindow();
        const QByteArray stored = FileBytes(QStringLiteral("ktd.dat"));
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(RangeNames(), (QStringList{"R0", "R1", "R2"}));
        QCOMPARE(window_->CurrentRow(), 0);

        QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(RangeNames(), (QStringList{"R1", "R0", "R2"}));
        QCOMPARE(window_->CurrentRow(), 1);
        QCOMPARE(Grid()->currentRow(), 1);
        QCOMPARE(Grid()->item(1, 3)->text(), QStringLiteral("R0"));

        // In a spin edit Ctrl+Down moves the range, it does not step the value.
        QDoubleSpinBox* embedding = Edit("RxSpinEdit1");
        embedding->setFocus();
        const double value = embedding->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(RangeNames(), (QStringList{"R1", "R2", "R0"}));
        QCOMPARE(embedding->value(), value);
        QCOMPARE(FileBytes(QStringLiteral("ktd.dat")), stored);

        window_->close();
        ClearKarotTable();
        QVERIFY(LoadKarotTable());
        QCOMPARE(RangeNames(), (QStringList{"R1", "R2", "R0"}));
    }

    // Ranges the calibration no longer covers are left out of the table when it is loaded; an
    // exit without any edit must not write the short table over the operator's file.
    void exitKeepsRangesLeftOutAtLoad() {
        OpenWindow(2);
        CloseWindow();
        const QByteArray stored = FileBytes(QStringLiteral("ktd.dat"));
        ClearCalibrTable(); // the second range (20 ... 22) is no longer covered
        QVERIFY(InsertCalibr(0, 5.0f, float(AmplitudeForMass(5)), 15.0f,
                             float(AmplitudeForMass(15)), 0.164f, 1.0f, 65535, 1.0f, 1.0f, 4096, 0,
                             0));
        {
            ScopedMessageRecorder boxes;
            TInstrument instrument;
            FakeStatusPanels panels;
            RecordingScanCommands commands;
            const std::unique_ptr<TLoggingSession> session =
                MakeSessionOnCommands(instrument, commands, panels);
            TKalibrMidiChildForm window(instrument, *session, panels);
            QCOMPARE(KarotCount(), 1);
            QVERIFY(!boxes.recorder.boxes.isEmpty());
            window.close();
        }
        QCOMPARE(FileBytes(QStringLiteral("ktd.dat")), stored);
    }

    // Enter walks the editors, skipping the colour button, on to the grid and back.
    void enterWalksTheEditors() {
        OpenWindow(1);
        ShowWindow();
        const QStringList order = {"RxSpinEdit8", "RxSpinEdit9", "RxSpinEdit7", "Edit1",
                                   "RxSpinEdit1", "ComboBox1",   "ComboBox2",   "GridKarot"};
        window_->findChild<QWidget*>(order[0])->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[0]);
    }

    // "Текущему" with the current row 2 marks the points of range 2 only, so the live redraw
    // shows range 2 alone; a start that fails at the board still sets the status text, the live
    // redraw and the data file, and gives the run actions back.
    void runGroupMarksOnlyTheCurrentRange() {
        OpenWindow(3);
        Grid()->setCurrentCell(2, 0);
        QCOMPARE(window_->CurrentRow(), 2);
        QCOMPARE(Edit("RxSpinEdit8")->value(), 30.0);
        ScopedMessageRecorder boxes; // no board: the initialisation fails

        window_->ActionRunGroup->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window_->ActionRunGroup->isEnabled(), 30000);

        QCOMPARE(commands_->terminateAll, 1);
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes[0].caption, QStringLiteral("Каротаж"));
        QCOMPARE(commands_->starts, 0);
        const QList<int> scanned = ScannedCodes(instrument_->Package);
        QVERIFY(!scanned.isEmpty());
        QCOMPARE(scanned.first(), int(KarotStartCode(2)));
        QVERIFY(scanned.last() <= int(KarotEndCode(2)));
        QCOMPARE(panels_->StatusBar2Text(kScanTextPanel), QStringLiteral("Каротаж группы"));
        QVERIFY(window_->GrafUpdateTimer()->isActive());
        QVERIFY(window_->ActionRunGroup->isEnabled());
        QVERIFY(window_->ActionRunAll->isEnabled());

        window_->GrafUpdateTimerTimer();
        QCPGraph* live = chart_->Chart()->graph(kTempGroupSeries + 2);
        QCOMPARE(live->data()->size(), scanned.size() - 1); // from StartCode + 1
        QCOMPARE(chart_->Chart()->graph(kTempGroupSeries)->data()->size(), 0);
        QCOMPARE(chart_->Chart()->graph(kTempGroupSeries + 1)->data()->size(), 0);

        // "Отобразить" shows the current range on series 32 + 2 from its start code.
        window_->ActionPrintGroup->trigger();
        QCOMPARE(chart_->Chart()->graph(kKarotGroupSeries + 2)->data()->size(), scanned.size());
        window_->ActionClearGroup->trigger();
        QCOMPARE(chart_->Chart()->graph(kKarotGroupSeries + 2)->data()->size(), 0);
    }

    // The run's status text lets events through before the run's data file exists: a cycle that
    // comes then waits for the file, so nothing is written or reported anywhere before it.
    void cyclesWaitForTheDataFile() {
        OpenWindow(2);
        TChartKarotMidiChildForm logging;
        window_->SetLoggingChart(&logging);
        ScopedMessageRecorder boxes; // no board: the initialisation fails
        panels_->onScanText = [this](const QString&) {
            panels_->onScanText = nullptr;
            window_->Timer1Timer();
        };
        window_->ActionRunAll->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window_->ActionRunAll->isEnabled(), 30000);

        QCOMPARE(panels_->scanTexts, QStringList{"Каротаж всех групп"});
        QCOMPARE(boxes.recorder.boxes.size(), 1); // the initialisation's
        const QStringList files = QDir(dir_->path()).entryList({"*.gaz"}, QDir::Files);
        QCOMPARE(files, QStringList{window_->Run().FileName()});
        QCOMPARE(FileBytes(files.first()).size(), 0);
        QCOMPARE(logging.PointCount(0), 0);
    }

    // The hints of "Вверх" and "Вниз" carry bold words and a line break, shown as such.
    void moveHintsAreRendered_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("Вверх") << "ActionUp"
                               << "вверх на позицию.";
        QTest::newRow("Вниз") << "ActionDown"
                              << "вниз на позицию";
    }
    void moveHintsAreRendered() {
        QFETCH(QString, action);
        QFETCH(QString, secondLine);
        OpenWindow();
        QAction* move = window_->findChild<QAction*>(action);
        QVERIFY(move);
        QVERIFY(Qt::mightBeRichText(move->toolTip()));
        QTextDocument shown;
        shown.setHtml(move->toolTip());
        const QStringList lines =
            shown.toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")));
        QCOMPARE(lines, (QStringList{"Передвинуть запись ", secondLine}));
        const QTextBlock block = shown.begin();
        QVERIFY(block.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(block.begin().fragment().text(), QStringLiteral("Передвинуть"));
        // The hint line shows the text with its markup.
        QVERIFY(move->statusTip().startsWith(QStringLiteral("<b>Передвинуть</b> запись <br>")));
    }

    // In the whole program: the "Каротаж" menu and the settings page 2 buttons carry the
    // window's actions, its activation turns the settings window to page 2, and KarotForm.cfg
    // brings the editors back at the next start.
    void inTheMainWindow() {
        dir_ = std::make_unique<ScopedWorkDir>();
        ScopedMessageRecorder boxes; // the missing files of a fresh folder
        {
            TMainMidiForm main;
            main.show();
            QVERIFY(main.StartupDone());
            TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
            TSetupMidiChildForm* setup = main.Child<TSetupMidiChildForm>();
            QVERIFY(karot && setup);
            QVERIFY(karot->isVisible());

            QMenu* menu = main.findChild<QMenu*>(QStringLiteral("MenuKarot"));
            QVERIFY(menu);
            // The four submenus come first (the logging data items follow them).
            QStringList submenus;
            for (QAction* item : menu->actions().mid(0, 4))
                submenus << item->text();
            QCOMPARE(submenus,
                     (QStringList{"Диапазон масс ...", "Переместить диапазон ...",
                                  "Диапазон на графике ...", "Запуск по диапазону(ам) ..."}));
            QCOMPARE(menu->actions().at(3)->menu()->actions(),
                     (QList<QAction*>{karot->ActionRunGroup, karot->ActionRunAll}));

            QPushButton* runAll = setup->CommandButton(QStringLiteral("KarotActionRunAll"));
            QVERIFY(runAll);
            QCOMPARE(runAll->text(), QStringLiteral("Всем"));
            // A range needs a calibration that covers its masses.
            QVERIFY(InsertWholeScaleCalibr());
            const int before = KarotCount();
            setup->CommandButton(QStringLiteral("KarotActionNew"))->click();
            QCOMPARE(KarotCount(), before + 1);

            main.MdiArea->setActiveSubWindow(SubWindowOf(main.Child<TCalibrMidiChildForm>()));
            QCOMPARE(setup->PageControl1->CurrentIndex(), 1);
            main.MdiArea->setActiveSubWindow(SubWindowOf(karot));
            QCOMPARE(setup->PageControl1->CurrentIndex(), TSetupMidiChildForm::kKarotPage);

            Control<QDoubleSpinBox>(karot, "RxSpinEdit8")->setValue(44.5);
            Control<QDoubleSpinBox>(karot, "RxSpinEdit9")->setValue(47);
            Control<QSpinBox>(karot, "RxSpinEdit7")->setValue(3072);
            Control<QDoubleSpinBox>(karot, "RxSpinEdit1")->setValue(2.5);
            Control<QLineEdit>(karot, "Edit1")->setText(QStringLiteral("Пропан"));
            Control<TColorPickerButton>(karot, "JvOfficeColorButton1")->SetStoredColor(0x00FF00);
            main.close();
            QVERIFY(main.ShutdownDone());
        }
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("KarotForm.cfg"))));
        TMainMidiForm main;
        main.show();
        QVERIFY(main.StartupDone());
        TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
        QCOMPARE(Control<QDoubleSpinBox>(karot, "RxSpinEdit8")->value(), 44.5);
        QCOMPARE(Control<QDoubleSpinBox>(karot, "RxSpinEdit9")->value(), 47.0);
        QCOMPARE(Control<QSpinBox>(karot, "RxSpinEdit7")->value(), 3072);
        QCOMPARE(Control<QDoubleSpinBox>(karot, "RxSpinEdit1")->value(), 2.5);
        QCOMPARE(Control<QLineEdit>(karot, "Edit1")->text(), QStringLiteral("Пропан"));
        QCOMPARE(Control<TColorPickerButton>(karot, "JvOfficeColorButton1")->StoredColor(),
                 0x00FF00u);
        main.close();
    }
};

QTEST_MAIN(TestLoggingRangesWindow)
#include "tst_logging_ranges_window.moc"
