// The null-line window: what its actions store and show, the selection rules, its stored
// controls, and the main window's "Установить" / "Сбросить" reached by their keys.
#include "BoxFields.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/shell/Instrument.h"
#include "ui/nullline/NullLineWindow.h"
#include "ui/shell/FormStorage.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

QByteArray TableFile() {
    QFile f(WorkFilePath(QStringLiteral("NullLineData.dat")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QStringList RowTexts(QTableWidget* grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid->columnCount(); ++column)
        texts.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return texts;
}

} // namespace

class TestNullLineWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TNullForm> form_;

    // A fresh folder with a calibration over 0.5 ... 200 a.m.u. and `ranges` null-line ranges
    // k + 1 ... k + 1.5 ("Да" for even k) in the file; then the window, which loads them.
    void OpenWindow(int ranges) {
        form_.reset();
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearNullLineTable();
        QVERIFY(
            InsertCalibr(0, 0.5f, 0.1f, 200, 0.5f, 0.164f, 2.0f, 65535, 0.3f, 1.0f, 4096, 0, 1));
        for (int k = 0; k < ranges; ++k)
            QVERIFY(InsertNullLine(k, 1.0f + k, 1.5f + k, k % 2 == 0 ? 1 : 0));
        QVERIFY(SaveNullLineTable());
        ClearNullLineTable();
        ScopedMessageRecorder loadBoxes; // an empty file is reported while loading
        form_ = std::make_unique<TNullForm>();
        QCOMPARE(int(NullLineCount()), ranges);
    }

    QDoubleSpinBox* Edit(const char* name) {
        return form_->findChild<QDoubleSpinBox*>(QLatin1String(name));
    }
    QComboBox* Combo() { return form_->findChild<QComboBox*>(QStringLiteral("ComboBox1")); }
    QTableWidget* Grid() { return form_->GridNullLine(); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { form_.reset(); }

    void designOfTheWindow() {
        OpenWindow(0);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Нулевая линия"));
        QCOMPARE(form_->minimumWidth(), 219);
        QCOMPARE(form_->maximumWidth(), 219);
        QCOMPARE(form_->minimumHeight(), 154);
        QCOMPARE(Edit("RxSpinEdit7")->minimum(), 0.05);
        QCOMPARE(Edit("RxSpinEdit7")->maximum(), 200.0);
        QCOMPARE(Edit("RxSpinEdit7")->decimals(), 2);
        QCOMPARE(Edit("RxSpinEdit5")->minimum(), 0.01);
        QCOMPARE(Edit("RxSpinEdit5")->maximum(), 250.0);
        QCOMPARE(Edit("RxSpinEdit5")->decimals(), 3);
        QCOMPARE(Edit("RxSpinEdit5")->value(), 0.164);
        QCOMPARE(Combo()->currentText(), QStringLiteral("Да"));
        QStringList popup;
        for (QAction* action : form_->PopupMenu1()->actions())
            popup.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(popup, (QStringList{"Создать", "Изменить ", "Удалить", "-", "Вверх", "Вниз"}));
        QCOMPARE(form_->ActionDelete->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
        // An empty table leaves one empty row.
        QCOMPARE(Grid()->rowCount(), 1);
        QCOMPARE(RowTexts(Grid(), 0), (QStringList{"", "", ""}));
    }

    void newStoresTheFlag_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("subtract");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Да") << 0 << 1 << QStringLiteral("Да");
        QTest::newRow("Нет") << 1 << 0 << QStringLiteral("Нет");
    }

    // "Создать" inserts at the selected row and writes the file; masses are cut to two decimals
    // for the grid (12.345 shows as 12,34 with Russian settings).
    void newStoresTheFlag() {
        QFETCH(int, item);
        QFETCH(int, subtract);
        QFETCH(QString, shown);
        OpenWindow(1);
        Edit("RxSpinEdit7")->setValue(10);
        Edit("RxSpinEdit5")->setValue(12.345);
        Combo()->setCurrentIndex(item);
        form_->ActionNew->trigger();

        QCOMPARE(int(NullLineCount()), 2);
        QCOMPARE(NullLineSubtract(0), quint8(subtract));
        QCOMPARE(NullLineStartCode(0), 204);
        QCOMPARE(NullLineEndCode(0), 252);
        QCOMPARE(RowTexts(Grid(), 0), (QStringList{"10", "12,34", shown}));
        QCOMPARE(RowTexts(Grid(), 1), (QStringList{"1", "1,5", "Да"}));
        QCOMPARE(TableFile().size(), 4 + 2 * 17);
        QCOMPARE(quint8(TableFile().at(4 + 16)), quint8(subtract));
        QVERIFY(form_->ActionNew->isEnabled());
    }

    // The edit fields are read with their corrections: an end mass not above the start mass
    // becomes start + 0.05.
    void newCorrectsTheEndMass() {
        OpenWindow(0);
        Edit("RxSpinEdit7")->setValue(20);
        Edit("RxSpinEdit5")->setValue(3);
        form_->ActionNew->trigger();
        QCOMPARE(NullLineAt(0).StartMass(), 20.0f);
        QCOMPARE(NullLineAt(0).EndMass(), 20.05f);
    }

    // "Изменить" answered No changes no record but still rewrites the file and refills the grid.
    void setupAnsweredNoStillSaves() {
        OpenWindow(2);
        QVERIFY(QFile::remove(WorkFilePath(QStringLiteral("NullLineData.dat"))));
        QVERIFY(ChangeNullLine(1, 30, 31, 0)); // in memory only, not yet in the grid
        Edit("RxSpinEdit7")->setValue(50);
        ScopedMessageRecorder messages;
        messages.recorder.answers = {MessageAnswer::No};
        form_->ActionSetup->trigger();

        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Question, QStringLiteral("нулевая линия"),
                             QStringLiteral("Изменить запись ?")}));
        QCOMPARE(NullLineAt(0).StartMass(), 1.0f);
        QCOMPARE(TableFile().size(), 4 + 2 * 17);
        QCOMPARE(RowTexts(Grid(), 1), (QStringList{"30", "31", "Нет"}));

        messages.recorder.answers = {MessageAnswer::Yes};
        form_->ActionSetup->trigger();
        QCOMPARE(NullLineAt(0).StartMass(), 50.0f);
        QCOMPARE(RowTexts(Grid(), 0).first(), QStringLiteral("50"));
    }

    void deleteAsksFirst() {
        OpenWindow(2);
        ScopedMessageRecorder messages;
        messages.recorder.answers = {MessageAnswer::No, MessageAnswer::Yes};
        form_->ActionDelete->trigger();
        QCOMPARE(int(NullLineCount()), 2);
        form_->ActionDelete->trigger();
        QCOMPARE(int(NullLineCount()), 1);
        QCOMPARE(messages.recorder.boxes[1].caption, QStringLiteral("Нулевая линия"));
        QCOMPARE(messages.recorder.boxes[1].text, QStringLiteral("Удалить запись ?"));
        QCOMPARE(TableFile().size(), 4 + 17);
        QCOMPARE(RowTexts(Grid(), 0), (QStringList{"2", "2,5", "Нет"}));
        QCOMPARE(Grid()->rowCount(), 1);
    }

    void selectionFillsEditorsOnlyFromTwoRows_data() {
        QTest::addColumn<int>("ranges");
        QTest::addColumn<bool>("filled");
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("two rows") << 2 << true;
    }

    void selectionFillsEditorsOnlyFromTwoRows() {
        QFETCH(int, ranges);
        QFETCH(bool, filled);
        OpenWindow(ranges);
        Edit("RxSpinEdit7")->setValue(77);
        Combo()->setCurrentIndex(1);
        Grid()->setCurrentCell(0, 1);
        QCOMPARE(form_->SelectedColumn(), 1);
        QCOMPARE(Edit("RxSpinEdit7")->value(), filled ? 1.0 : 77.0);
        QCOMPARE(Combo()->currentIndex(), filled ? 0 : 1);
    }

    // Ctrl+Up and Ctrl+Down move the selected range, the selection follows it; the file waits for
    // the next save.
    void ctrlArrowsMoveTheRange() {
        OpenWindow(3);
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        const QByteArray before = TableFile();
        Grid()->setCurrentCell(0, 0);
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(form_->SelectedRow(), 2);
        QCOMPARE(Grid()->currentRow(), 2);
        QCOMPARE(RowTexts(Grid(), 2).first(), QStringLiteral("1"));
        QTest::keyClick(Edit("RxSpinEdit7"), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(form_->SelectedRow(), 1);
        QCOMPARE(RowTexts(Grid(), 1).first(), QStringLiteral("1"));
        QCOMPARE(NullLineAt(0).StartMass(), 2.0f);
        QCOMPARE(TableFile(), before);
        form_->close();
        QVERIFY(TableFile() != before);
    }

    // Destroying the window (at shutdown) writes the table only after a move not yet saved: a
    // table loaded short (a range past the sixtieth left out) leaves its file alone.
    void destroyWritesOnlyAMove_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("untouched") << false;
        QTest::newRow("moved") << true;
    }

    void destroyWritesOnlyAMove() {
        QFETCH(bool, move);
        OpenWindow(60);
        form_.reset();
        // One more range than the table holds: the file says 61.
        QByteArray file = TableFile();
        file.append(file.right(17));
        file[0] = char(61);
        {
            QFile f(WorkFilePath(QStringLiteral("NullLineData.dat")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file), file.size());
        }
        ClearNullLineTable();
        {
            ScopedMessageRecorder loadBoxes; // the range past the sixtieth
            form_ = std::make_unique<TNullForm>();
        }
        QCOMPARE(int(NullLineCount()), 60);
        if (move) {
            Grid()->setCurrentCell(0, 0);
            form_->ActionBackward->trigger();
        }
        form_.reset();
        if (!move) {
            QCOMPARE(TableFile(), file);
            return;
        }
        const QByteArray saved = TableFile();
        QCOMPARE(saved.size(), 4 + 60 * 17);
        QCOMPARE(saved.mid(4, 17), file.mid(4 + 17, 17));
        QCOMPARE(saved.mid(4 + 17, 17), file.mid(4, 17));
    }

    void storedControlsComeBack() {
        OpenWindow(0);
        const FormStorage storage(QStringLiteral("NullLineForm.cfg"), QStringLiteral("NullForm"),
                                  TNullForm::StoredControls());
        Edit("RxSpinEdit7")->setValue(3.5);
        Edit("RxSpinEdit5")->setValue(4.125);
        Combo()->setCurrentIndex(1);
        QVERIFY(storage.Save(form_.get()));
        TNullForm again;
        storage.Restore(&again);
        QCOMPARE(again.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit7"))->value(), 3.5);
        QCOMPARE(again.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit5"))->value(), 4.125);
        QCOMPARE(again.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(),
                 QStringLiteral("Нет"));
    }

    // In the whole program: Ctrl+Z sets the null line from the pass history (also with a spin
    // edit of the null-line window focused, whose own undo would take the key), Ctrl+X drops it;
    // each is offered only after the other.
    void shortcutsSetAndDropTheNullLine() {
        OpenWindow(1); // range 1 ... 1.5 a.m.u. "Да"
        form_.reset();
        ScopedMessageRecorder messages;
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TNullForm* nullForm = window.Child<TNullForm>();
        QVERIFY(nullForm);
        QVERIFY(window.ChildWindows().contains(nullForm));
        QCOMPARE(window.ActionSaveNullLine->text(), QStringLiteral("Установить"));
        QCOMPARE(window.ActionDropNullLine->text(), QStringLiteral("Сбросить"));
        QCOMPARE(window.ActionSaveNullLine->statusTip(),
                 QStringLiteral("Установить нулевую линию (при этом текущий спектр принимается за "
                                "нулевую линию)."));
        QCOMPARE(window.ActionDropNullLine->statusTip(), QStringLiteral("Сбросить нулевую линию."));
        QVERIFY(window.ActionSaveNullLine->isEnabled());
        QVERIFY(!window.ActionDropNullLine->isEnabled());

        TCodePackage& package = window.Instrument().Package;
        package.StoreMeasurement(30, 40.0f, 0);
        package.StoreCycle();

        window.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(nullForm->parentWidget()));
        auto* spin = nullForm->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit7"));
        spin->setFocus();
        QLineEdit* line = spin->findChild<QLineEdit*>();
        QVERIFY(line->hasFocus() || spin->hasFocus());
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(package.NullPoint(30).Intensity(), 40.0f);
        QVERIFY(!window.ActionSaveNullLine->isEnabled());
        QVERIFY(window.ActionDropNullLine->isEnabled());

        // A second Ctrl+Z sets nothing: the null line stays as it was.
        package.StoreMeasurement(30, 100.0f, 0);
        package.StoreCycle();
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(package.NullPoint(30).Intensity(), 40.0f);

        // Ctrl+X with the main window itself focused.
        window.setFocus();
        QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(package.NullPoint(30).Intensity(), 0.0f);
        QCOMPARE(package.HistoryCount(), 0);
        QVERIFY(window.ActionSaveNullLine->isEnabled());
        QVERIFY(!window.ActionDropNullLine->isEnabled());

        // Ctrl+Z with the null-line grid focused, after one more pass.
        package.StoreMeasurement(30, 25.0f, 0);
        package.StoreCycle();
        nullForm->GridNullLine()->setFocus();
        QTest::keyClick(nullForm->GridNullLine(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(package.NullPoint(30).Intensity(), 25.0f);
        QVERIFY(window.ActionDropNullLine->isEnabled());
        window.close();
    }
};

QTEST_MAIN(TestNullLineWindow)
#include "tst_null_line_window.moc"
