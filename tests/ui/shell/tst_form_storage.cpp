/*
 * Tests how form state is kept in an INI file in the working folder. Control values named in a
 * list go out through Save and come back through Restore, and the form's placement survives the
 * round trip as well. Each test runs in a fresh working folder made by init, so files written by
 * one test never reach the next. SampleForm builds the controls that the listed names refer to.
 * MdiChild puts a form in a shown MDI area whose sub-window placement is tracked before Save reads
 * it.
 */
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "ui/shell/FormStorage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

// A control with a colour, as a colour picker button has.
class ColourButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor)
public:
    using QWidget::QWidget;
    QColor Color() const { return colour_; }
    void SetColor(const QColor& colour) { colour_ = colour; }

private:
    // Yellow is the design value that a restore with an unreadable colour must leave in place, as
    // unreadableValuesLeaveControlsAlone checks.
    QColor colour_ = Qt::yellow;
};

namespace {

// A form in a shown MDI area, its placement tracked as the main window tracks its children's.
struct MdiChild {
    MdiChild() {
        area.resize(800, 600);
        area.show();
        sub = area.addSubWindow(form);
        // Tracking starts on the sub-window before any test moves, minimises or maximises it, so a
        // geometry set in the normal state can still be saved afterwards.
        FormStorage::TrackNormalPlacement(sub);
    }
    QMdiArea area;
    QWidget* form = new QWidget; // the area's sub-window owns it
    QMdiSubWindow* sub = nullptr;
};

// A form with one control of each stored kind, at its design values.
struct SampleForm {
    QWidget form;
    QDoubleSpinBox* spin;
    QSpinBox* count;
    QLineEdit* edit;
    QComboBox* combo;
    QCheckBox* check;
    QAction* item;
    ColourButton* colour;

    SampleForm() {
        // The object name matches the section name the tests pass to FormStorage.
        form.setObjectName(QStringLiteral("SampleForm"));
        spin = new QDoubleSpinBox(&form);
        spin->setObjectName(QStringLiteral("RxSpinEdit7"));
        spin->setRange(0, 200);
        spin->setDecimals(3);
        count = new QSpinBox(&form);
        count->setObjectName(QStringLiteral("RxSpinEdit1"));
        count->setRange(0, 1000);
        edit = new QLineEdit(&form);
        edit->setObjectName(QStringLiteral("Edit1"));
        combo = new QComboBox(&form);
        combo->setObjectName(QStringLiteral("ComboBox1"));
        combo->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
        check = new QCheckBox(&form);
        check->setObjectName(QStringLiteral("JvXPCheckbox1"));
        item = new QAction(&form);
        item->setObjectName(QStringLiteral("N45"));
        item->setCheckable(true);
        colour = new ColourButton(&form);
        colour->setObjectName(QStringLiteral("JvOfficeColorButton1"));
    }
};

// A bare name leaves the choice of value to FormStorage, while a suffix after a dot picks a
// property, so ComboBox1 is stored both by Text and by ItemIndex. NoSuchControl has no widget in
// SampleForm, and Save must still succeed with it in the list.
const QStringList kControls = {
    QStringLiteral("RxSpinEdit7"),
    QStringLiteral("RxSpinEdit1.Value"),
    QStringLiteral("Edit1"),
    QStringLiteral("ComboBox1.Text"),
    QStringLiteral("ComboBox1.ItemIndex"),
    QStringLiteral("JvXPCheckbox1"),
    QStringLiteral("N45"),
    QStringLiteral("JvOfficeColorButton1"),
    QStringLiteral("NoSuchControl"),
};

} // namespace

class TestFormStorage : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: a new ScopedWorkDir replaces the last one, so every test reads only
    // what it writes itself.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
    }

    void controlValuesRoundTrip() {
        const FormStorage storage(QStringLiteral("SampleForm.cfg"), QStringLiteral("SampleForm"),
                                  kControls);
        {
            // The saving form lives in its own scope and is destroyed before Restore, so the
            // restored values can come only from the file.
            SampleForm saved;
            saved.spin->setValue(12.345);
            saved.count->setValue(777);
            // Cyrillic letters, a comma, a semicolon and quotes check that INI escaping keeps the
            // text intact.
            saved.edit->setText(QStringLiteral("Скважина 12, куст 3; \"старая\""));
            saved.combo->setCurrentIndex(1);
            saved.check->setChecked(true);
            saved.item->setChecked(true);
            saved.colour->SetColor(QColor(0x12, 0x34, 0x56));
            QVERIFY(storage.Save(&saved.form));
        }
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("SampleForm.cfg"))));

        SampleForm restored;
        storage.Restore(&restored.form);
        QCOMPARE(restored.spin->value(), 12.345);
        QCOMPARE(restored.count->value(), 777);
        QCOMPARE(restored.edit->text(), QStringLiteral("Скважина 12, куст 3; \"старая\""));
        QCOMPARE(restored.combo->currentIndex(), 1);
        QVERIFY(restored.check->isChecked());
        QVERIFY(restored.item->isChecked());
        QCOMPARE(restored.colour->Color(), QColor(0x12, 0x34, 0x56));

        // The file is a plain INI file with one section per window and words for booleans.
        QSettings ini(storage.FilePath(), QSettings::IniFormat);
        // Only one group exists, because every control goes under the section given to
        // FormStorage.
        QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("SampleForm")});
        // A checked N45 is written as the word TRUE, not as 1 or true.
        QCOMPARE(ini.value(QStringLiteral("SampleForm/N45")).toString(), QStringLiteral("TRUE"));
        QCOMPARE(ini.value(QStringLiteral("SampleForm/ComboBox1.ItemIndex")).toInt(), 1);
    }

    void booleanWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("value");
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("yes") << "yes" << true << true;
        // The surrounding spaces are trimmed before the word is matched.
        QTest::newRow("Y") << " Y " << true << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("No") << "No" << true << false;
        QTest::newRow("n") << "n" << true << false;
        // A digit is not a word, so parsing fails and false comes back.
        QTest::newRow("1") << "1" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void booleanWords() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, value);
        // parsed starts at the opposite of the expected flag, so the comparison proves that
        // ParseBooleanWord sets it in both the success and the failure case.
        bool parsed = !ok;
        QCOMPARE(ParseBooleanWord(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    void unreadableValuesLeaveControlsAlone() {
        {
            QSettings ini(WorkFilePath(QStringLiteral("SampleForm.cfg")), QSettings::IniFormat);
            // None of these values can be read as its control's kind except N45, whose "yes" is a
            // valid word and must still be applied.
            ini.setValue(QStringLiteral("SampleForm/RxSpinEdit7"), QStringLiteral("abc"));
            ini.setValue(QStringLiteral("SampleForm/JvXPCheckbox1"), QStringLiteral("maybe"));
            ini.setValue(QStringLiteral("SampleForm/N45"), QStringLiteral("yes"));
            ini.setValue(QStringLiteral("SampleForm/JvOfficeColorButton1"), QStringLiteral("#zz"));
            // Width holds a non-number here, so the form's size must stay as set below.
            ini.setValue(QStringLiteral("SampleForm/Width"), QStringLiteral("wide"));
        }
        SampleForm form;
        // The values set before Restore differ from the design values, so a control left untouched
        // can be told apart from one that was reset.
        form.spin->setValue(5.5);
        form.form.resize(321, 123);
        FormStorage(QStringLiteral("SampleForm.cfg"), QStringLiteral("SampleForm"), kControls)
            .Restore(&form.form);
        QCOMPARE(form.spin->value(), 5.5);
        // "maybe" is no boolean word, so the checkbox keeps its unchecked design state.
        QVERIFY(!form.check->isChecked());
        QVERIFY(form.item->isChecked());
        QCOMPARE(form.colour->Color(), QColor(Qt::yellow));
        QCOMPARE(form.form.size(), QSize(321, 123));
    }

    void missingFileKeepsDesignPlacement() {
        QWidget form;
        form.setGeometry(40, 50, 640, 480);
        FormStorage(QStringLiteral("Nothing.cfg"), QStringLiteral("Nothing")).Restore(&form);
        QCOMPARE(form.geometry(), QRect(40, 50, 640, 480));
        // Restore does not create the file it fails to find.
        QVERIFY(!QFile::exists(WorkFilePath(QStringLiteral("Nothing.cfg"))));
    }

    // An MDI child keeps its normal placement and its state; a minimised one comes back
    // minimised and, restored by the operator, at its old size.
    void mdiChildPlacementRoundTrip_data() {
        QTest::addColumn<int>("state");
        // States are stored as ints so they can be compared with the masked window state below.
        QTest::newRow("normal") << int(Qt::WindowNoState);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
    }

    void mdiChildPlacementRoundTrip() {
        QFETCH(int, state);
        const FormStorage storage(QStringLiteral("ChildForm.cfg"), QStringLiteral("ChildForm"));
        const QRect placed(30, 40, 250, 180);
        {
            MdiChild child;
            child.sub->show();
            // The geometry is set in the normal state before minimising or maximising, so it is
            // this normal placement that must come back.
            child.sub->setGeometry(placed);
            if (state == Qt::WindowMinimized)
                child.sub->showMinimized();
            else if (state == Qt::WindowMaximized)
                child.sub->showMaximized();
            QVERIFY(storage.Save(child.form));
        }
        MdiChild child;
        storage.Restore(child.form);
        // ShowRestored runs after Restore has set the placement, and it brings back the saved
        // state.
        FormStorage::ShowRestored(child.form);

        // The mask drops other state flags such as active, leaving only the minimised or maximised
        // bit to match the row.
        QCOMPARE(int(child.sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)),
                 state);
        // Returning to normal must land on the placement saved before the state change, 30,40 at
        // 250×180 for each row.
        child.sub->showNormal();
        QCOMPARE(child.sub->geometry(), placed);
    }

private:
    // Replaced in init before each test, so one working folder lives for the length of one test.
    std::unique_ptr<ScopedWorkDir> dir_;
};

QTEST_MAIN(TestFormStorage)
#include "tst_form_storage.moc"
