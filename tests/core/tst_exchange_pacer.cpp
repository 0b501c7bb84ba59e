/*
 * Exercises TExchangePacer, which repeats a fixed list of requests, each paired with a pause in
 * milliseconds, on the Qt event loop between Start and Stop. The cases check the cycle order and
 * its pauses. They check that Stop or Start called inside a running request takes effect only
 * after that request returns, and that requests of different pacers never overlap even when one
 * spins the event loop. They also check that an exception from a request emits Failed and halts
 * the cycle until Stop and Start. Active, Running and RequestInProgress are the state queries the
 * checks rely on.
 */
#include "core/acquisition/ExchangePacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// Lets the main loop run for the given time.
void RunLoop(int ms) {
    QElapsedTimer t;
    t.start();
    // Processes events in slices of at most 5 ms until the time has passed, so timers and queued
    // calls fire meanwhile.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

class TestExchangePacer : public QObject {
    Q_OBJECT
private slots:
    void CycleRunsInOrderWithPauseAfterEachRequest();
    void StopFromInsideRequestIssuesNoFurtherRequest_data();
    void StopFromInsideRequestIssuesNoFurtherRequest();
    void StartFromInsideRequestBeginsCycleAfterIt();
    void SecondPacerNeverNestsItsRequest();
    void ThrowingRequestEndsCycleUntilStopped();
};

void TestExchangePacer::CycleRunsInOrderWithPauseAfterEachRequest() {
    QList<int> order;
    QList<qint64> gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 lastEnd = 0;
    // Builds a request that records the gap since the previous request ended, then its own step
    // number.
    auto request = [&](int step) {
        return [&, step] {
            gaps.append(clock.elapsed() - lastEnd);
            order.append(step);
            QTest::qSleep(20); // a request takes time; the pause counts from its end
            lastEnd = clock.elapsed();
        };
    };
    // Pauses of 30, 10 and 60 ms for steps 0, 1 and 2.
    TExchangePacer pacer({{30, request(0)}, {10, request(1)}, {60, request(2)}});
    QVERIFY(!pacer.Active());
    pacer.Start();
    QVERIFY(pacer.Active());
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 7, 10000);
    pacer.Stop();
    QVERIFY(!pacer.Active());
    // After Stop, 200 ms of event processing must add no request, so no pending pause may outlive
    // Stop.
    const int seen = order.size();
    RunLoop(200);
    QCOMPARE(order.size(), seen);

    // Seven calls cover two full cycles and the start of a third.
    QCOMPARE(order.mid(0, 7), (QList<int>{0, 1, 2, 0, 1, 2, 0}));
    // gaps[0] is measured from the clock's start, so only later gaps are checked. Each must reach
    // the pause paired with the step it precedes, less 1 ms for the whole-millisecond timer; for
    // example, the gap before step 2 must be at least 59 ms.
    const int pauses[] = {30, 10, 60};
    for (int i = 1; i < 7; ++i)
        QVERIFY2(gaps[i] >= pauses[order[i]] - 1,
                 qPrintable(QStringLiteral("gap %1 before step %2").arg(gaps[i]).arg(order[i])));
}

void TestExchangePacer::StopFromInsideRequestIssuesNoFurtherRequest_data() {
    QTest::addColumn<bool>("fromEvent");
    QTest::newRow("event processed during the request") << true;
    QTest::newRow("handler of RequestFinished") << false;
}

void TestExchangePacer::StopFromInsideRequestIssuesNoFurtherRequest() {
    QFETCH(bool, fromEvent);
    int requests = 0;
    bool finishedAfterStop = false;
    TExchangePacer* self = nullptr;
    TExchangePacer pacer({{5, [&] {
                               ++requests;
                               if (!fromEvent)
                                   return;
                               // The zero-delay timer delivers Stop while this request is still
                               // spinning the event loop.
                               QTimer::singleShot(0, [&] { self->Stop(); });
                               RunLoop(50); // the stop arrives while this request runs
                               // Stop clears Active at once, although the request has not returned
                               // yet.
                               QVERIFY(!self->Active());
                               QVERIFY(self->RequestInProgress());
                               finishedAfterStop = true;
                           }}});
    self = &pacer;
    QSignalSpy finished(&pacer, &TExchangePacer::RequestFinished);
    if (!fromEvent)
        connect(&pacer, &TExchangePacer::RequestFinished, &pacer, [&] {
            if (requests == 2)
                pacer.Stop();
        });
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!pacer.Active(), 5000);
    RunLoop(150);
    // With Stop during the first request only that one runs. RequestFinished is still emitted once
    // for each request, including the one interrupted by Stop.
    QCOMPARE(requests, fromEvent ? 1 : 2);
    QCOMPARE(finished.size(), requests);
    QVERIFY(!pacer.RequestInProgress());
    QCOMPARE(finishedAfterStop, fromEvent);
}

void TestExchangePacer::StartFromInsideRequestBeginsCycleAfterIt() {
    QList<int> order;
    TExchangePacer* self = nullptr;
    bool restarted = false;
    TExchangePacer pacer({{5, [&] { order.append(0); }},
                          {5,
                           [&] {
                               order.append(1);
                               // Only the first pass through step 1 restarts; otherwise the cycle
                               // would never get past it.
                               if (!restarted) {
                                   restarted = true;
                                   self->Start();
                                   RunLoop(30); // the restart must not run a step now
                               }
                           }},
                          {5, [&] { order.append(2); }}});
    self = &pacer;
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 5, 5000);
    pacer.Stop();
    // When step 1 returns, the restarted cycle begins again at step 0, giving 0, 1, 0, 1, 2; the
    // pass that called Start never reaches step 2.
    QCOMPARE(order.mid(0, 5), (QList<int>{0, 1, 0, 1, 2}));
}

void TestExchangePacer::SecondPacerNeverNestsItsRequest() {
    bool inA = false;
    bool nested = false;
    int requestsB = 0;
    int requestsA = 0;
    TExchangePacer a({{5, [&] {
                           inA = true;
                           ++requestsA;
                           RunLoop(120); // events are processed inside this exchange
                           inA = false;
                       }}});
    TExchangePacer b({{10, [&] {
                           // Records nesting if A's request is running when B's starts, or if the
                           // class-wide query does not report B's own request as in progress.
                           nested =
                               nested || inA || TExchangePacer::AnyRequestInProgress() == false;
                           ++requestsB;
                       }}});
    a.Start();
    b.Start();
    // Waits until both pacers have run three times, so B's requests had several chances to fall
    // inside A's 120 ms request.
    QTRY_VERIFY_WITH_TIMEOUT(requestsA >= 3 && requestsB >= 3, 10000);
    a.Stop();
    b.Stop();
    QVERIFY(!nested);
}

void TestExchangePacer::ThrowingRequestEndsCycleUntilStopped() {
    int requests = 0;
    bool fail = true;
    TExchangePacer pacer({{5, [&] {
                               ++requests;
                               if (fail)
                                   throw std::runtime_error("port gone");
                           }}});
    QSignalSpy failed(&pacer, &TExchangePacer::Failed);
    pacer.Start();
    // Only one Failed arrives: the request that threw is not retried during the following 100 ms.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    RunLoop(100);
    QCOMPARE(requests, 1);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("port gone"));
    // After a failure the pacer stays Active while Running is false; only Stop then Start resumes
    // the cycle.
    QVERIFY(pacer.Active());
    QVERIFY(!pacer.Running());

    pacer.Stop();
    QVERIFY(!pacer.Active());
    fail = false;
    // With the failure gone, Stop then Start makes the requests repeat and Running true again.
    pacer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(requests >= 3, 5000);
    QVERIFY(pacer.Running());
    pacer.Stop();
}

QTEST_GUILESS_MAIN(TestExchangePacer)
#include "tst_exchange_pacer.moc"
