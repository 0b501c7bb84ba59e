// No text of any window is cut: every button, label, check box, tab, group title and grid
// header of the main window, its child windows (each page of the settings window), the splash
// window and the report set-up dialog has the room its text needs in the program's font.

#include "ScopedWorkDir.h"
#include "core/message/MessageService.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SplashWindow.h"
#include "ui/widgets/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The width a line of text takes, the widest line of a text over several lines.
int TextWidth(const QFontMetrics& metrics, QString text) {
    text.remove(QLatin1Char('&'));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString Name(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return widget->window()->objectName() + u'/' + name;
}

// The room a button's text has: its contents less its icon.
int ButtonRoom(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(element, &option, button).width();
    if (qobject_cast<const QToolButton*>(button))
        room = button->contentsRect().width() - 2 * 3; // the tool button's frame and margin
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// Every visible control of window whose text is wider than its room, as "window/name: text".
QStringList CutTexts(QWidget* window) {
    QStringList cut;
    const auto check = [&cut](const QWidget* w, const QString& text, int room) {
        const int need = TextWidth(w->fontMetrics(), text);
        if (!text.isEmpty() && need > room)
            cut << QStringLiteral("%1: \"%2\" needs %3, has %4")
                       .arg(Name(w), text)
                       .arg(need)
                       .arg(room);
    };
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check(button, button->text(), ButtonRoom(button));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText ||
                label->text().contains(QLatin1Char('<')))
                continue;
            check(label, label->text(),
                  label->contentsRect().width() - 2 * label->margin() -
                      std::max(0, label->indent()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxFrame, group);
            check(group, group->title(), frame.width() - 2 * 6);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i), tabs->tabRect(i).width() - 2 * 6);
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || !header->model())
                    continue;
                const QString text =
                    header->model()->headerData(i, header->orientation()).toString();
                check(header, text, header->sectionSize(i) - 2 * margin);
            }
        }
    }
    return cut;
}

} // namespace

class TestTextsFit : public QObject {
    Q_OBJECT
private slots:
    void everyWindowAndPage() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        ScopedMessageRecorder boxes; // the missing files of a fresh folder
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The gas windows, which a new folder does not show, opened from their menus.
        for (const char* entry :
             {"ActionShowComposition", "MenuGasRatios", "MenuAlarmList", "MenuGasCalibration"}) {
            auto* action = window.findChild<QAction*>(QString::fromLatin1(entry));
            QVERIFY2(action, entry);
            action->trigger();
        }

        QStringList cut;
        // Each page of the settings window in turn, with every other window as it stands.
        TSetupMidiChildForm* setup = window.Child<TSetupMidiChildForm>();
        QVERIFY(setup);
        for (int page = 0; page < setup->PageControl1->Count(); ++page) {
            setup->PageControl1->SetCurrentIndex(page);
            QCoreApplication::processEvents();
            cut << CutTexts(&window);
        }

        auto* report = window.findChild<TSetupReportForm*>();
        QVERIFY(report);
        report->show();
        QVERIFY(QTest::qWaitForWindowExposed(report));
        cut << CutTexts(report);
        report->hide();

        TWelcomeForm splash;
        splash.SetStatus(QStringLiteral("Модуль отображения калибровки..."));
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        cut << CutTexts(&splash);

        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        window.close();
    }
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestTextsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_texts_fit.moc"
