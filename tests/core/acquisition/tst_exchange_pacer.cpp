/*
 * Tests TExchangePacer on a TDeviceLink. A pacer repeats its (pause, request) steps in order, and
 * each request finishes only when it calls its done callback, here from event-loop timers. The
 * cases cover step order and pause timing, what a stop or start does during a request, two pacers
 * taking turns on one link, and a thrown request, which emits Failed and leaves the pacer active
 * but not running until it is stopped.
 */
#include "PseudoTerminal.h"
#include "RunLoop.h"
#include "core/acquisition/ExchangePacer.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/power/PowerModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// A request that ends `ms` later, from the event loop, as an exchange with the board does.
std::function<void(TExchangePacer::TDone)> Later(int ms, std::function<void()> begin = {}) {
    // The begin action runs synchronously, while done fires ms later from the event loop, so a
    // request never finishes inside the call that issued it.
    return [ms, begin](TExchangePacer::TDone done) {
        if (begin)
            begin();
        QTimer::singleShot(ms, done);
    };
}

} // namespace

class TestExchangePacer : public QObject {
    Q_OBJECT

    TCodePackage package;
    TPower power;

private slots:
    void CycleRunsInOrderWithPauseAfterEachRequest();
    void StopDuringRequestIssuesNoFurtherRequest_data();
    void StopDuringRequestIssuesNoFurtherRequest();
    void StartDuringRequestBeginsCycleAfterIt();
    void TwoPacersNeverShareTheLink();
    void ThrowingRequestEndsCycleUntilStopped();
};

void TestExchangePacer::CycleRunsInOrderWithPauseAfterEachRequest() {
    TDeviceLink link(package, power);
    QList<int> order;
    QList<qint64> gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 lastEnd = 0;
    // Each request records the gap since the previous request's end, then ends 20 ms later and
    // sets lastEnd at that moment.
    auto request = [&](int step) {
        return [&, step](TExchangePacer::TDone done) {
            gaps.append(clock.elapsed() - lastEnd);
            order.append(step);
            QTimer::singleShot(20, [&, done] { // the pause counts from the request's end
                lastEnd = clock.elapsed();
                done();
            });
        };
    };
    // There are three steps with pauses of 30, 10 and 60 ms. Seven requests cover two full cycles
    // plus step 0 again, about 2 × (100 + 60) ms.
    TExchangePacer pacer(link, {{30, request(0)}, {10, request(1)}, {60, request(2)}});
    QVERIFY(!pacer.Active());
    pacer.Start();
    QVERIFY(pacer.Active());
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 7, 10000);
    pacer.Stop();
    QVERIFY(!pacer.Active());
    // Stop can leave a request waiting, so the test waits for its timer to call done.
    QTRY_VERIFY(!pacer.RequestInProgress());

    QCOMPARE(order.mid(0, 7), (QList<int>{0, 1, 2, 0, 1, 2, 0}));
    const int pauses[] = {30, 10, 60};
    // gaps[0] is measured from lastEnd's initial 0 rather than from a request's end, so it is
    // skipped. Each later gap must reach the pause of the step being started, for example at least
    // 59 ms before step 2, with 1 ms allowed for rounding.
    for (int i = 1; i < 7; ++i)
        QVERIFY2(gaps[i] >= pauses[order[i]] - 1,
                 qPrintable(QStringLiteral("gap %1 before step %2").arg(gaps[i]).arg(order[i])));
}

void TestExchangePacer::StopDuringRequestIssuesNoFurtherRequest_data() {
    QTest::addColumn<bool>("fromHandler");
    QTest::newRow("while the request waits") << false;
    QTest::newRow("handler of RequestFinished") << true;
}

// A stop while a request waits lets that request end (RequestFinished still comes) and issues
// nothing after it.
void TestExchangePacer::StopDuringRequestIssuesNoFurtherRequest() {
    QFETCH(bool, fromHandler);
    TDeviceLink link(package, power);
    int requests = 0;
    TExchangePacer* self = nullptr;
    // A single step with a 5 ms pause runs an 80 ms request. In the first row, that request
    // schedules Stop 10 ms in, while it is still running.
    TExchangePacer pacer(link, {{5, Later(80, [&] {
                                     ++requests;
                                     if (!fromHandler && requests == 1)
                                         QTimer::singleShot(10, [&] { self->Stop(); });
                                 })}});
    // The lambdas capture self by reference and read it only when their timers fire, after it has
    // been set here.
    self = &pacer;
    QSignalSpy finished(&pacer, &TExchangePacer::RequestFinished);
    // In the second row, Stop runs inside the second RequestFinished, so exactly two requests and
    // two signals are expected.
    if (fromHandler)
        connect(&pacer, &TExchangePacer::RequestFinished, &pacer, [&] {
            if (requests == 2)
                pacer.Stop();
        });
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!pacer.Active(), 5000);
    // Active turns false at Stop, but the 80 ms request is still in progress.
    if (!fromHandler)
        QVERIFY(pacer.RequestInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(!pacer.RequestInProgress(), 5000);
    // 150 ms is more than a 5 ms pause plus an 80 ms request, so any further request would have
    // been counted.
    RunLoop(150);
    QCOMPARE(requests, fromHandler ? 2 : 1);
    QCOMPARE(finished.size(), requests);
}

void TestExchangePacer::StartDuringRequestBeginsCycleAfterIt() {
    TDeviceLink link(package, power);
    QList<int> order;
    TExchangePacer* self = nullptr;
    bool restarted = false;
    // Step 1 lasts 40 ms and, once only, calls Start 5 ms into it. The expected order 0, 1, 0, 1,
    // 2 shows that the restart waits for step 1 to end and then begins again at step 0.
    TExchangePacer pacer(link, {{5, Later(5, [&] { order.append(0); })},
                                {5, Later(40,
                                          [&] {
                                              order.append(1);
                                              if (!restarted) {
                                                  restarted = true;
                                                  QTimer::singleShot(5, [&] { self->Start(); });
                                              }
                                          })},
                                {5, Later(5, [&] { order.append(2); })}});
    self = &pacer;
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 5, 5000);
    pacer.Stop();
    QTRY_VERIFY(!pacer.RequestInProgress());
    QCOMPARE(order.mid(0, 5), (QList<int>{0, 1, 0, 1, 2}));
}

// The spectrum and the power polling share one link: a step whose pause has passed while the
// other's exchange waits for its reply begins only after that exchange has ended.
void TestExchangePacer::TwoPacersNeverShareTheLink() {
    PseudoTerminal pty; // nobody answers: every exchange takes its full time-out
    TDeviceLink link(package, power);
    link.SetPortName(pty.SlavePath());
    int refused = 0;
    QList<char> sequence;
    // When the link refuses BeginCommand, done is still called so the pacer moves on, and refused
    // counts the clash. Otherwise done comes from the command's completion callback.
    auto query = [&](char who) {
        return [&, who](TExchangePacer::TDone done) {
            sequence.append(who);
            if (!link.BeginCommand(PowerUnitAddress, 17, nullptr, 0, 60, 1, true,
                                   [done](bool) { done(); })) {
                ++refused;
                done();
            }
        };
    };
    TExchangePacer a(link, {{5, query('a')}});
    TExchangePacer b(link, {{7, query('b')}});
    a.Start();
    b.Start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.count('a') >= 3 && sequence.count('b') >= 3, 10000);
    a.Stop();
    b.Stop();
    QTRY_VERIFY(!a.RequestInProgress() && !b.RequestInProgress());
    // Zero refusals means each pacer waited for the other's exchange to end before issuing its
    // own.
    QCOMPARE(refused, 0);
}

void TestExchangePacer::ThrowingRequestEndsCycleUntilStopped() {
    TDeviceLink link(package, power);
    int requests = 0;
    bool fail = true;
    // While fail is set, the request throws before calling done.
    TExchangePacer pacer(link, {{5, [&](TExchangePacer::TDone done) {
                                     ++requests;
                                     if (fail)
                                         throw std::runtime_error("port gone");
                                     done();
                                 }}});
    QSignalSpy failed(&pacer, &TExchangePacer::Failed);
    pacer.Start();
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    RunLoop(100);
    QCOMPARE(requests, 1);
    QCOMPARE(failed.size(), 1);
    // The exception's message is carried as Failed's first argument.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("port gone"));
    // After the throw the pacer stays Active but not Running, which is why requests is still 1
    // after 100 ms.
    QVERIFY(pacer.Active());
    QVERIFY(!pacer.Running());

    pacer.Stop();
    QVERIFY(!pacer.Active());
    fail = false;
    // Stop and then Start clear the failed state, and with fail off the cycle repeats again.
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(requests >= 3, 5000);
    QVERIFY(pacer.Running());
    pacer.Stop();
}

// A GUI-less application is enough, because the pacer needs only an event loop and timers.
QTEST_GUILESS_MAIN(TestExchangePacer)
#include "tst_exchange_pacer.moc"
