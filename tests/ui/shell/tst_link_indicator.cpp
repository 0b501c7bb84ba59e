#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/link/DeviceLink.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/shell/LinkIndicator.h"
#include "ui/shell/MainWindow.h"

#include <QStatusBar>
#include <QtTest>

#include <atomic>

class TestLinkIndicator : public QObject {
    Q_OBJECT
private slots:
    // The main window shows the link's state on its hint line: red with the time since when the
    // board is silent, without any box, and plain again as soon as it answers.
    void silentBoardTurnsIndicatorRed() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        ScopedMessageRecorder boxes;
        PseudoTerminal pty;
        std::atomic<bool> answer{false};
        ScriptedPeer peer(pty, [&](const CommandFrame& f, PseudoTerminal& t) {
            if (answer)
                t.Write(MakeFrame(f.unit(), ReplyStatusWord, QByteArray(2, '\0')));
        });

        TMainMidiForm window;
        window.Instrument().Link.SetPortName(pty.SlavePath());
        window.show();
        QVERIFY(window.StartupDone());
        auto* indicator = window.findChild<TLinkIndicator*>(QStringLiteral("LinkIndicator"));
        QVERIFY(indicator);
        QCOMPARE(indicator->parentWidget(), window.StatusHint);
        const qsizetype boxesAtStart = boxes.recorder.boxes.size();

        // The power polling's queries go unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(indicator->Alarm(), 10000);
        QVERIFY2(indicator->text().startsWith(QStringLiteral("Нет связи с ДИРОН с ")),
                 qPrintable(indicator->text()));
        QVERIFY(indicator->isVisible());
        QVERIFY(indicator->styleSheet().contains(QStringLiteral("#c00000")));
        QCOMPARE(boxes.recorder.boxes.size(), boxesAtStart);

        answer = true;
        QTRY_VERIFY_WITH_TIMEOUT(!indicator->Alarm(), 10000);
        QCOMPARE(indicator->text(), QStringLiteral("Связь с ДИРОН"));
        QVERIFY(indicator->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestLinkIndicator)
#include "tst_link_indicator.moc"
