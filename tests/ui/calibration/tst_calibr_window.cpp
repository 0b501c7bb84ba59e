// The calibration window's table: the edit fields, new, change, delete, moves and drags of
// rows, the shortcuts and the keys that walk a row.
#include "BoxFields.h"
#include "CalibrWindowFixture.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/widgets/ColorPickerButton.h"

#include <qcustomplot.h>

#include <QSpinBox>

class TestCalibrWindow : public QObject, private CalibrWindowFixture {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void cleanup() { CloseWindow(); }

    // The edit fields keep the limits, steps and decimals of the range fields they fill.
    void editFieldLimits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("initial");
        QTest::newRow("start mass") << "RxSpinEdit7" << 0.05 << 200.0 << 0.05 << 2 << 1.0;
        QTest::newRow("start amplitude") << "RxSpinEdit2" << 0.0006 << 2.5 << 0.0001 << 4 << 1.0;
        QTest::newRow("end mass") << "RxSpinEdit3" << 1.05 << 200.0 << 0.05 << 2 << 2.0;
        QTest::newRow("end amplitude") << "RxSpinEdit4" << 0.0006 << 2.5 << 0.0001 << 4 << 2.0;
        QTest::newRow("lambda") << "RxSpinEdit5" << 0.1 << 2.0 << 0.001 << 3 << 0.164;
        QTest::newRow("delay") << "RxSpinEdit11" << 0.015 << 50.0 << 0.001 << 3 << 2.0;
        QTest::newRow("registration") << "RxSpinEdit13" << 0.3 << 255000.0 << 0.001 << 3 << 0.3;
        QTest::newRow("resolution") << "RxSpinEdit1" << 1024.0 << 4096.0 << 1024.0 << 0 << 1024.0;
        QTest::newRow("base increment") << "RxSpinEdit6" << -100.0 << 100.0 << 1.0 << 0 << -100.0;
    }
    void editFieldLimits() {
        QFETCH(QString, name);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(int, decimals);
        QFETCH(double, initial);
        // Stored ranges must not change the design values: open on an empty table.
        OpenWindow();
        const QByteArray latin = name.toLatin1();
        if (auto* edit = window_->findChild<QDoubleSpinBox*>(name)) {
            QCOMPARE(edit->minimum(), minimum);
            QCOMPARE(edit->maximum(), maximum);
            QCOMPARE(edit->singleStep(), step);
            QCOMPARE(edit->decimals(), decimals);
            QCOMPARE(edit->value(), initial);
        } else {
            auto* integer = Control<QSpinBox>(latin.constData());
            QVERIFY(integer);
            QCOMPARE(integer->minimum(), int(minimum));
            QCOMPARE(integer->maximum(), int(maximum));
            QCOMPARE(integer->singleStep(), int(step));
            QCOMPARE(integer->value(), int(initial));
        }
    }

    // Start and end mass 5: the end mass is raised to 5.05 before the insert, the end amplitude
    // follows it, and both go into the table and the file.
    void newRaisesEndMassAndItsAmplitude() {
        OpenWindow();
        Edit("RxSpinEdit7")->setValue(5);
        Edit("RxSpinEdit3")->setValue(1.05);
        Edit("RxSpinEdit3")->setValue(5);
        Control<TColorPickerButton>("JvOfficeColorButton1")->SetStoredColor(0x00FF00u);
        ScopedMessageRecorder boxes;
        Action("ActionNew")->trigger();

        QCOMPARE(boxes.recorder.boxes.size(), 0);
        QCOMPARE(Edit("RxSpinEdit3")->value(), 5.05);
        QVERIFY(qAbs(Edit("RxSpinEdit4")->value() - 5.05 * kVoltsPerMass) < 0.00005);
        QVERIFY(qAbs(Edit("RxSpinEdit2")->value() - 5 * kVoltsPerMass) < 0.00005);
        QCOMPARE(int(CalibrCount()), 1);
        const TCalibrData& range = CalibrAt(0);
        QCOMPARE(range.StartMass(), 5.0f);
        QCOMPARE(range.EndMass(), 5.05f);
        QCOMPARE(range.EndAmplitude(), float(Edit("RxSpinEdit4")->value()));
        QCOMPARE(range.StartAmplitude(), float(Edit("RxSpinEdit2")->value()));
        QCOMPARE(range.ReservedWord(), 65535u);
        QCOMPARE(range.MassScale(), 1.0f);
        QCOMPARE(range.VisualResolution(), 1024);
        QCOMPARE(range.BaseIncrement(), -100);
        QCOMPARE(range.GroupColor(), 0x00FF00u);
        QCOMPARE(TableFile().size(), 4 + 56);
        QVERIFY(Action("ActionNew")->isEnabled());

        const QTableWidget* grid = Grid();
        QCOMPARE(grid->rowCount(), 1);
        const QStringList expected = {"5", "0.0362", "5.05", "0.0365", "0.164",
                                      "2", "0.3",    "1024", "-100",   "65280"};
        for (int column = 0; column < expected.size(); ++column)
            QCOMPARE(grid->item(0, column)->text(), expected[column]);
    }

    // The colour column is painted with each range's colour.
    void colourColumnIsPainted() {
        OpenWindow(2);
        QTableWidget* grid = Grid();
        window_->resize(703, 300);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QImage image = grid->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 9));
            const QColor painted = image.pixelColor(cell.center());
            QCOMPARE(TColorFromColor(painted), CalibrColor(row));
        }
    }

    // A change answered No leaves the table as it was but still rewrites the file.
    void changeAnsweredNoRewritesTheFile() {
        OpenWindow(2);
        const QByteArray before = TableFile();
        QVERIFY(QFile::remove(WorkFilePath(QStringLiteral("CalibrData.dat"))));
        Edit("RxSpinEdit7")->setValue(42);
        ScopedMessageRecorder boxes;
        boxes.recorder.answers = {MessageAnswer::No};
        Action("ActionConfig")->trigger();

        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(boxes.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Question, QStringLiteral("Калибровка"),
                             QStringLiteral("Изменить запись ?")}));
        QCOMPARE(StartMasses(), (QList<float>{10, 20}));
        QCOMPARE(TableFile(), before);

        boxes.recorder.answers = {MessageAnswer::Yes};
        Action("ActionConfig")->trigger();
        QCOMPARE(StartMasses(), (QList<float>{42, 20}));
        QCOMPARE(Grid()->item(0, 0)->text(), QStringLiteral("42"));
    }

    // Delete asks first; No keeps the range, Yes removes the selected one.
    void deleteAsksFirst() {
        OpenWindow(3);
        Grid()->setCurrentCell(1, 0);
        ScopedMessageRecorder boxes;
        boxes.recorder.answers = {MessageAnswer::No, MessageAnswer::Yes};
        Action("ActionDelete")->trigger();
        QCOMPARE(StartMasses(), (QList<float>{10, 20, 30}));
        Action("ActionDelete")->trigger();
        QCOMPARE(StartMasses(), (QList<float>{10, 30}));
        QCOMPARE(boxes.recorder.boxes[1].text, QStringLiteral("Удалить запись ?"));
        QCOMPARE(TableFile().size(), 4 + 2 * 56);
        QCOMPARE(Grid()->rowCount(), 2);
    }

    // Moves go one row at a time and the selection follows; the first range does not go up,
    // the last does not go down, and the file waits for the next edit.
    void movesFollowTheSelection() {
        OpenWindow(3);
        const QByteArray file = TableFile();
        Grid()->setCurrentCell(0, 0);
        Action("ActionForward")->trigger();
        QCOMPARE(StartMasses(), (QList<float>{10, 20, 30}));
        QCOMPARE(window_->SelectedRow(), 0);

        QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(StartMasses(), (QList<float>{20, 10, 30}));
        QCOMPARE(window_->SelectedRow(), 1);
        QCOMPARE(Grid()->currentRow(), 1);
        QCOMPARE(Grid()->item(1, 0)->text(), QStringLiteral("10"));

        Grid()->setCurrentCell(2, 0);
        Action("ActionBackward")->trigger();
        QCOMPARE(StartMasses(), (QList<float>{20, 10, 30}));
        QTest::keyClick(Edit("RxSpinEdit5"), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(StartMasses(), (QList<float>{20, 30, 10}));
        QCOMPARE(window_->SelectedRow(), 1);
        QCOMPARE(TableFile(), file);
    }

    // Dragging row 4 onto row 1 moves the range up three rows and leaves it selected there; a
    // drag that began outside the rows moves nothing.
    void dragReordersRows() {
        OpenWindow(5);
        window_->resize(703, 400);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTableWidget* grid = Grid();
        QWidget* viewport = grid->viewport();
        const QPoint row4 = grid->visualRect(grid->model()->index(4, 2)).center();
        const QPoint row1 = grid->visualRect(grid->model()->index(1, 2)).center();

        QTest::mousePress(viewport, Qt::LeftButton, {}, row4);
        QTest::mouseMove(viewport, row4 - QPoint(0, 3));
        QTest::mouseMove(viewport, row1);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, row1);
        QCOMPARE(StartMasses(), (QList<float>{10, 50, 20, 30, 40}));
        QCOMPARE(window_->SelectedRow(), 1);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(Edit("RxSpinEdit7")->value(), 50.0);

        const QPoint below(row1.x(), grid->visualRect(grid->model()->index(4, 2)).bottom() + 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(window_->SelectedRow(), -1);
        QTest::mouseMove(viewport, row1 + QPoint(0, 10));
        QTest::mouseMove(viewport, row1);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, row1);
        QCOMPARE(StartMasses(), (QList<float>{10, 50, 20, 30, 40}));
    }

    // Selecting a row fills the edit fields from its range, the stored amplitudes winning over
    // the ones the masses propose; a table of one range leaves the fields alone.
    void selectionFillsTheEditFields() {
        OpenWindow(2);
        QVERIFY(ChangeCalibr(1, 20, 0.5f, 25, 0.75f, 0.2f, 3, 65535, 1.5f, 1, 2048, 7, 0xFF));
        Grid()->setCurrentCell(1, 3);
        QCOMPARE(window_->SelectedRow(), 1);
        QCOMPARE(window_->SelectedColumn(), 3);
        QCOMPARE(Edit("RxSpinEdit7")->value(), 20.0);
        QCOMPARE(Edit("RxSpinEdit2")->value(), 0.5);
        QCOMPARE(Edit("RxSpinEdit3")->value(), 25.0);
        QCOMPARE(Edit("RxSpinEdit4")->value(), 0.75);
        QCOMPARE(Edit("RxSpinEdit5")->value(), 0.2);
        QCOMPARE(Edit("RxSpinEdit11")->value(), 3.0);
        QCOMPARE(Edit("RxSpinEdit13")->value(), 1.5);
        QCOMPARE(Control<QSpinBox>("RxSpinEdit1")->value(), 2048);
        QCOMPARE(Control<QSpinBox>("RxSpinEdit6")->value(), 7);
        QCOMPARE(Control<TColorPickerButton>("JvOfficeColorButton1")->StoredColor(), 0xFFu);

        OpenWindow(1);
        Edit("RxSpinEdit7")->setValue(77);
        Grid()->setCurrentCell(0, 1);
        QCOMPARE(Edit("RxSpinEdit7")->value(), 77.0);
    }

    // The window's shortcuts reach its actions from inside a focused spin edit, whose own
    // Ctrl+Insert (copy), Ctrl+C (copy) and Ctrl+A (select all) would otherwise take the keys.
    void shortcutsWinOverAFocusedEditor_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Insert: Создать") << int(Qt::Key_Insert);
        QTest::newRow("Ctrl+C: Очистить") << int(Qt::Key_C);
        QTest::newRow("Ctrl+A: Всем") << int(Qt::Key_A);
    }
    void shortcutsWinOverAFocusedEditor() {
        QFETCH(int, key);
        OpenWindow(1);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QCPGraph* shown = chart_->Chart()->graph(kCalibrGroupSeries);
        shown->addData(10.0, 500.0);
        Edit("RxSpinEdit7")->setFocus();
        QVERIFY(QApplication::focusWidget());
        ScopedMessageRecorder boxes;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);

        switch (key) {
        case Qt::Key_Insert: // a second range, from the edit fields
            QCOMPARE(CalibrCount(), 2u);
            QCOMPARE(Grid()->rowCount(), 2);
            break;
        case Qt::Key_C: // the selected range leaves the chart
            QCOMPARE(shown->data()->size(), 0);
            break;
        case Qt::Key_A: // the start of all ranges has begun (the board is missing)
            QCOMPARE(commands_->terminateAll, 1);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.recorder.boxes.size(), 1, 10000);
            QCOMPARE(boxes.recorder.boxes[0].text,
                     QStringLiteral("Ошибка инициализации ДИРОН!\n     Проведите проверку! "));
            break;
        }
        if (key != Qt::Key_C)
            QCOMPARE(shown->data()->size(), 1);
    }

    // A value typed into a spin edit and not confirmed with Enter is what Ctrl+S ("Изменить")
    // stores, and what Ctrl+Insert ("Создать") inserts.
    void typedValueCounts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("Ctrl+S changes") << int(Qt::Key_S) << 0;
        QTest::newRow("Ctrl+Insert creates") << int(Qt::Key_Insert) << 0;
    }
    void typedValueCounts() {
        QFETCH(int, key);
        QFETCH(int, row);
        OpenWindow(1);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QDoubleSpinBox* startMass = Edit("RxSpinEdit7");
        startMass->setFocus();
        startMass->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QVERIFY(startMass->value() != 12.0); // typed, not yet taken
        ScopedMessageRecorder boxes;         // "Изменить запись ?" is answered Yes

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(CalibrAt(row).StartMass(), 12.0f);
        QCOMPARE(CalibrAt(row).StartCode(), 245u); // trunc(12 * 20.48)
    }

    // Enter walks the edit fields past the greyed amplitudes and on to the grid; Enter in the
    // grid returns to the start mass.
    void enterWalksTheRow() {
        OpenWindow(2);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        const char* walk[] = {"RxSpinEdit7",  "RxSpinEdit3", "RxSpinEdit5", "RxSpinEdit11",
                              "RxSpinEdit13", "RxSpinEdit1", "RxSpinEdit6"};
        QWidget* focus = Edit("RxSpinEdit7");
        focus->setFocus();
        for (const char* name : walk) {
            QCOMPARE(QApplication::focusWidget()->objectName().isEmpty()
                         ? QApplication::focusWidget()->parentWidget()->objectName()
                         : QApplication::focusWidget()->objectName(),
                     QString::fromLatin1(name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Grid()));
        QTest::keyClick(Grid(), Qt::Key_Enter);
        QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(Edit("RxSpinEdit7")));

        Edit("RxSpinEdit2")->setFocus();
        QTest::keyClick(Edit("RxSpinEdit2"), Qt::Key_Return);
        QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(Edit("RxSpinEdit3")));
    }
};

QTEST_MAIN(TestCalibrWindow)
#include "tst_calibr_window.moc"
