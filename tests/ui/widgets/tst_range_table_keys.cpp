// The keys of a window that edits a table of ranges: Ctrl+Up/Down run the move actions, Enter
// walks the row of fields and goes back to the grid, only where the window lets the keys act.
#include "ui/widgets/RangeTableKeys.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// A window with a grid over three spin boxes and a line edit, whose event filter hands every
// key to the keys under test, as the range-table windows do.
class KeysHost : public QWidget {
public:
    KeysHost() {
        auto* layout = new QVBoxLayout(this);
        grid = new QTableWidget(3, 2, this);
        for (int i = 0; i < 3; ++i)
            spins.append(new QDoubleSpinBox(this));
        name = new QLineEdit(this);
        layout->addWidget(grid);
        for (QDoubleSpinBox* spin : spins)
            layout->addWidget(spin);
        layout->addWidget(name);
        for (QAction** action : {&up, &down}) {
            *action = new QAction(this);
            connect(*action, &QAction::triggered, this,
                    [this, action] { ++(*action == up ? ups : downs); });
        }
        keys = std::make_unique<TRangeTableKeys>(grid, up, down);
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // 0: the grid, 1 ... 3: the spin boxes (keys go to their inner line edit), 4: the line edit.
    QWidget* Control(int index) const {
        if (index == 0)
            return grid;
        if (index == 4)
            return name;
        return spins[index - 1];
    }

    QTableWidget* grid = nullptr;
    QList<QDoubleSpinBox*> spins;
    QLineEdit* name = nullptr;
    QAction* up = nullptr;
    QAction* down = nullptr;
    int ups = 0;
    int downs = 0;
    std::unique_ptr<TRangeTableKeys> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::KeyPress &&
               keys->HandleKey(watched, static_cast<QKeyEvent*>(event));
    }
};

QWidget* KeyTarget(QWidget* control) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->findChild<QLineEdit*>();
    return control;
}

} // namespace

class TestRangeTableKeys : public QObject {
    Q_OBJECT

private slots:
    void keysActWhereTheWindowLetsThem_data() {
        QTest::addColumn<QString>("walk");    // "none", "next" or "skip" (1 or 2 -> 3 -> grid)
        QTest::addColumn<bool>("watchFirst"); // only the grid and the first spin box
        QTest::addColumn<int>("from");        // the control the key is pressed in
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("focus"); // the control with the focus afterwards
        QTest::addColumn<int>("ups");
        QTest::addColumn<int>("downs");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("ctrl+up in the grid")
            << "next" << false << 0 << int(Qt::Key_Up) << ctrl << 0 << 1 << 0;
        QTest::newRow("ctrl+down in a spin box")
            << "next" << false << 2 << int(Qt::Key_Down) << ctrl << 2 << 0 << 1;
        QTest::newRow("ctrl+shift+down counts as ctrl+down")
            << "none" << false << 4 << int(Qt::Key_Down)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 4 << 0 << 1;
        QTest::newRow("ctrl+left is not taken")
            << "next" << false << 1 << int(Qt::Key_Left) << ctrl << 1 << 0 << 0;
        QTest::newRow("enter in the grid goes to the first field")
            << "next" << false << 0 << int(Qt::Key_Return) << none << 1 << 0 << 0;
        QTest::newRow("enter walks on")
            << "next" << false << 1 << int(Qt::Key_Enter) << none << 2 << 0 << 0;
        QTest::newRow("enter in the line edit walks on")
            << "next" << false << 4 << int(Qt::Key_Return) << none << 0 << 0 << 0;
        QTest::newRow("the walk passes fields over")
            << "skip" << false << 1 << int(Qt::Key_Return) << none << 3 << 0 << 0;
        QTest::newRow("the walk ends in the grid")
            << "skip" << false << 3 << int(Qt::Key_Return) << none << 0 << 0 << 0;
        QTest::newRow("a field off the walk keeps its enter")
            << "skip" << false << 4 << int(Qt::Key_Return) << none << 4 << 0 << 0;
        QTest::newRow("no walk: enter in the grid stays there")
            << "none" << false << 0 << int(Qt::Key_Return) << none << 0 << 0 << 0;
        QTest::newRow("unwatched control keeps ctrl+up")
            << "next" << true << 2 << int(Qt::Key_Up) << ctrl << 2 << 0 << 0;
        QTest::newRow("unwatched control keeps enter")
            << "next" << true << 2 << int(Qt::Key_Return) << none << 2 << 0 << 0;
        QTest::newRow("watched spin box takes ctrl+up in its line edit")
            << "next" << true << 1 << int(Qt::Key_Up) << ctrl << 1 << 1 << 0;
    }

    void keysActWhereTheWindowLetsThem() {
        QFETCH(QString, walk);
        QFETCH(bool, watchFirst);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, focus);
        QFETCH(int, ups);
        QFETCH(int, downs);

        KeysHost host;
        const QList<QWidget*> fields = {host.spins[0], host.spins[1], host.spins[2], host.name};
        if (walk == QLatin1String("next"))
            host.keys->SetEnterWalk(fields);
        else if (walk == QLatin1String("skip"))
            host.keys->SetEnterWalk({host.spins[0], host.spins[1], host.spins[2]}, {2, 2, -1});
        if (watchFirst) {
            host.keys->Watch(host.grid);
            host.keys->Watch(host.spins[0]);
        }
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        host.Control(from)->setFocus();
        QCOMPARE(QApplication::focusWidget(), host.Control(from));

        QTest::keyClick(KeyTarget(host.Control(from)), Qt::Key(key), modifiers);
        QCOMPARE(QApplication::focusWidget(), host.Control(focus));
        QCOMPARE(host.ups, ups);
        QCOMPARE(host.downs, downs);
    }

    // A value typed and not yet confirmed counts once Enter has walked on from its field.
    void enterTakesTheTypedValue() {
        KeysHost host;
        host.keys->SetEnterWalk({host.spins[0], host.spins[1]});
        host.spins[0]->setKeyboardTracking(false);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        host.spins[0]->setFocus();
        QLineEdit* line = host.spins[0]->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("7"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), host.spins[1]);
        QCOMPARE(host.spins[0]->value(), 7.0);
    }
};

QTEST_MAIN(TestRangeTableKeys)
#include "tst_range_table_keys.moc"
