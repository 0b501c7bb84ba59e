// The rig's feed in the whole program, with the simulated board playing the rig too: the operator
// turns the input on at the page "Буровая"; the hint line's panel then shows the rig's hole depth
// as it deepens, and the settings are in SetupForm.cfg for the next start. A wrong item number
// is refused with a box naming it; a recorder that goes away leaves the panel saying so while
// the program goes on.

#include "ProgramOnBoard.h"
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "core/shell/SetupFormFile.h"
#include "core/wits/RigInput.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RigFeedSettingsPage.h"
#include "ui/shell/RigFeedWiring.h"
#include "ui/shell/SettingsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

namespace {

constexpr int kWait = 20000;

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The hole depth the panel shows, or -1.
double PanelDepth(const QLabel* panel) {
    static const QRegularExpression depth(QStringLiteral(R"(^Буровая: (\d+)[.,](\d) м, )"));
    const QRegularExpressionMatch m = depth.match(panel->text());
    return m.hasMatch() ? (m.captured(1) + u'.' + m.captured(2)).toDouble() : -1.0;
}

} // namespace

class TestRigFeedInProgram : public QObject {
    Q_OBJECT
private slots:
    void operatorTurnsTheRigFeedOn() {
        ScopedWorkDir dir;
        const quint16 port = FreePort();
        auto program = std::make_unique<ProgramOnBoard>(QStringList{
            "--warm", "--rig", QString::number(port), "--rig-scale", "60", "--rig-depth", "2000"});
        QVERIFY2(program->Start(), qPrintable(program->Failure()));
        TMainMidiForm& main = program->main;
        QVERIFY(RigInputOf(main));
        auto* panel = main.StatusHint->findChild<QLabel*>(QStringLiteral("RigStatusPanel"));
        QVERIFY(panel);
        QVERIFY(panel->isHidden()); // off until turned on

        TRigFeedSettingsPage* page = main.Child<TSetupMidiChildForm>()->RigPage;
        QVERIFY(page);
        page->RigTcpOn->setChecked(true);
        page->RigHost->setText(QStringLiteral("127.0.0.1"));
        page->RigPort->setValue(port);
        // A mistyped item number: a box that names it, and nothing applied.
        page->RigItems->item(int(TRigQuantity::HoleDepth), 1)->setText(QStringLiteral("01x0"));
        QTest::mouseClick(page->RigApply, Qt::LeftButton);
        QCOMPARE(program->boxes.recorder.boxes.size(), 1);
        QVERIFY2(
            program->boxes.recorder.boxes[0].text.contains(QStringLiteral("\"01x0\"")) &&
                program->boxes.recorder.boxes[0].text.contains(QStringLiteral("Глубина забоя")),
            qPrintable(program->boxes.recorder.boxes[0].text));
        QVERIFY(panel->isHidden());

        page->RigItems->item(int(TRigQuantity::HoleDepth), 1)->setText(QStringLiteral("0110"));
        QTest::mouseClick(page->RigApply, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(PanelDepth(panel) >= 2000.0, qPrintable(panel->text()), kWait);
        QVERIFY(panel->isVisible());
        const double first = PanelDepth(panel);
        // 30 m/h at a minute a second: a tenth of a metre every 12 s of rig time.
        QTRY_VERIFY_WITH_TIMEOUT(PanelDepth(panel) > first, kWait);

        // Kept for the next start.
        const TWitsInputSettings kept = LoadWitsInputSettings(WorkFilePath(SetupFormFileName()));
        QVERIFY(kept.TcpEnabled);
        QCOMPARE(kept.Host, QStringLiteral("127.0.0.1"));
        QCOMPARE(kept.Port, int(port));

        // The recorder goes away: the panel says so, with the last depth it had.
        program->board.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(panel->text().endsWith(QStringLiteral("(нет связи)")), kWait);
        QVERIFY(PanelDepth(panel) >= first);
        QCOMPARE(program->boxes.recorder.boxes.size(), 1);
    }
};

QTEST_MAIN(TestRigFeedInProgram)
#include "tst_rig_feed_in_program.moc"
