// Scan control against a board on a pseudo-terminal: the frames of a point load and the record
// LoadCodes.txt keeps of it, the loading's progress texts, and how starting, stopping and
// initialising the board start and stop the spectrum polling.
#include "PseudoTerminal.h"
#include "RunLoop.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/acquisition/ScanControl.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/text/Cp1251.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Notes everything the loading reports.
class RecordingProgress : public TLoadProgress {
public:
    void SetMaximum(int maximum) override { this->maximum = maximum; }
    void SetPosition(int position) override { positions.append(position); }
    void SetStatusText(const QString& text) override { texts.append(text); }
    void ProcessPendingEvents() override { ++eventRounds; }

    int maximum = -1;
    QList<int> positions;
    QStringList texts;
    int eventRounds = 0;
};

// Distinct codes per point, with a registration time above 2^31 ticks that LoadCodes.txt shows
// as a negative number.
void MarkScanned(TCodePackage& package, const QList<int>& codes) {
    for (int i : codes)
        package.SetPoint(i, quint16(1000 + i), quint16(2000 + 3 * i), quint16(25 + i), 65535,
                         0x80000000u + quint32(i), 0.0f, 1, quint16(i), 1.0f);
}

QByteArray BoardRecords(TCodePackage& package, const QList<int>& codes) {
    QByteArray out;
    for (int i : codes) {
        const BoardRecord r = package.ScanPoint(i).ToBoardRecord();
        out.append(reinterpret_cast<const char*>(r.data()), int(r.size()));
    }
    return out;
}

// The LoadCodes.txt line of a point, straight from the file's layout.
QByteArray ExpectedLine(const TSpectrPoint& p, int i) {
    const QString line = QString::asprintf(
        "№ %i %f  Uo %i %f   Um %i %f   Delay %i %f   IonSum %i   TimeTick %i %f  ", i,
        i * 200.0 / 4096, int(p.Uo()), p.Uo() * 0.0006, int(p.Um()), p.Um() * 0.0006,
        int(p.Delay()), p.Delay() * 5.96e-8 * 1000, int(p.IonSum()), qint32(p.TimeTick()),
        p.TimeTick() * 5.96e-8 * 1000);
    return ToCp1251(line) + "\r\n";
}

QList<int> Range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out.append(i);
    return out;
}

QByteArray StatusReply() {
    return MakeFrame(ScanUnitAddress, ReplyStatusWord, QByteArray(2, 0));
}

// A board that answers every command with a status word, except silentCommand (and its
// retries) and the CmdLoadPoints frames after the first answeredLoads.
class Board {
public:
    explicit Board(PseudoTerminal& pty)
        : peer_(pty, [this](const CommandFrame& f, PseudoTerminal& t) { Answer(f, t); }) {}

    std::atomic<int> silentCommand{-1};
    std::atomic<int> answeredLoads{-1}; // CmdLoadPoints frames answered before falling silent

    QList<CommandFrame> Frames() const { return peer_.Frames(); }
    QList<quint8> Commands() const {
        QList<quint8> out;
        for (const CommandFrame& f : peer_.Frames())
            out.append(f.command());
        return out;
    }
    bool WaitForFrames(int count, int timeoutMs) const {
        return peer_.WaitForFrames(count, timeoutMs);
    }
    int CountOf(quint8 command) const { return int(Commands().count(command)); }

private:
    void Answer(const CommandFrame& f, PseudoTerminal& t) {
        const quint8 command = f.command() == CmdRepeat ? last_ : f.command();
        last_ = command;
        if (command == silentCommand)
            return;
        if (command == CmdLoadPoints && answeredLoads >= 0) {
            if (loadsAnswered_ >= answeredLoads)
                return;
            ++loadsAnswered_;
        }
        t.Write(StatusReply());
    }

    quint8 last_ = 0;
    int loadsAnswered_ = 0;
    ScriptedPeer peer_;
};

} // namespace

class TestScanControl : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<PseudoTerminal> pty_;
    std::unique_ptr<TInstrument> inst_;

    QByteArray LoadCodes() {
        QFile f(WorkFilePath(QStringLiteral("LoadCodes.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        // A comma locale: the file still writes its decimals with a point.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        pty_ = std::make_unique<PseudoTerminal>();
        QVERIFY(pty_->IsOpen());
        inst_ = std::make_unique<TInstrument>();
        inst_->Link.SetPortName(pty_->SlavePath());
    }
    void cleanup() {
        inst_.reset();
        pty_.reset();
        dir_.reset();
    }

    void loadPoints_data();
    void loadPoints();
    void loadStopsAtFirstUnansweredBlock();
    void startScanWithoutAnswerStartsNoPolling();
    void startScanFollowsFromFirstPoint();
    void stopScan_data();
    void stopScan();
    void initBoardStopsPollingFirst();
    void stopPollingFromFinishedRequest();
    void pollingFillsCodePackage();
    void failedRequestShowsMessageAndKeepsPollingActive();
};

void TestScanControl::loadPoints_data() {
    QTest::addColumn<QList<int>>("scanned");
    QTest::addColumn<QList<QList<int>>>("frames");
    QTest::addColumn<QStringList>("percents");

    QTest::newRow("codes 100..133")
        << Range(100, 133) << QList<QList<int>>{Range(100, 116), Range(117, 133)}
        << QStringList{"25", "50"};
    QTest::newRow("codes 100 and 130")
        << QList<int>{100, 130} << QList<QList<int>>{{100}, {130}} << QStringList{"27", "50"};
    QList<QList<int>> empty(241);
    QStringList percents;
    for (int block = 1; block <= 241; ++block)
        percents.append(QString::number(100 * (std::min(1 + 17 * block, 4096) - 1) / (2 * 4095)));
    QTest::newRow("no scanned point") << QList<int>{} << empty << percents;
}

void TestScanControl::loadPoints() {
    QFETCH(QList<int>, scanned);
    QFETCH(QList<QList<int>>, frames);
    QFETCH(QStringList, percents);

    Board board(*pty_);
    TCodePackage& package = inst_->Package;
    MarkScanned(package, scanned);
    RecordingProgress progress;
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);

    QVERIFY(inst_->Scan.LoadPointsIntoBoard(progress));

    // Frames: only the records of scanned points, at most 17 codes per frame, empty ones too.
    const QList<CommandFrame> sent = board.Frames();
    QCOMPARE(sent.size(), frames.size());
    for (int k = 0; k < sent.size(); ++k) {
        QCOMPARE(sent[k].unit(), ScanUnitAddress);
        QCOMPARE(sent[k].command(), CmdLoadPoints);
        QCOMPARE(sent[k].payload(), BoardRecords(package, frames[k]));
    }

    // Progress: the opening text, then one percentage per block; the bar ends full.
    QStringList expectedTexts{QStringLiteral("Загрузка данных  ...")};
    for (const QString& p : percents)
        expectedTexts.append(QStringLiteral("Загрузка данных (прямой ход) ") + p + u'%');
    QCOMPARE(progress.texts, expectedTexts);
    const int first = scanned.isEmpty() ? 1 : scanned.first();
    const int last = scanned.isEmpty() ? 4095 : scanned.last();
    QCOMPARE(progress.maximum, last - first);
    QCOMPARE(progress.positions.first(), 0);
    QCOMPARE(progress.positions.last(), progress.maximum);
    QCOMPARE(progress.eventRounds, frames.size());

    // LoadCodes.txt: the header, then one line per loaded point, in Windows-1251 with CR LF.
    const QByteArray text = LoadCodes();
    const int headerEnd = int(text.indexOf("\r\n"));
    QVERIFY(headerEnd > 0);
    const QByteArray header = text.left(headerEnd);
    QVERIFY2(
        header.startsWith(ToCp1251(QStringLiteral("Записанные в плату точки ")) + ToCp1251(today)),
        header.constData());
    QByteArray lines;
    for (int i : scanned)
        lines += ExpectedLine(package.ScanPoint(i), i);
    QCOMPARE(text.mid(headerEnd + 2), lines);
    if (!scanned.isEmpty())
        QCOMPARE(quint8(text.at(headerEnd + 2)), quint8(0xB9)); // "№"
}

// A block the board does not answer ends the load; the file keeps what was written up to and
// including that block.
void TestScanControl::loadStopsAtFirstUnansweredBlock() {
    Board board(*pty_);
    board.answeredLoads = 1;
    MarkScanned(inst_->Package, Range(100, 140));
    RecordingProgress progress;

    QVERIFY(!inst_->Scan.LoadPointsIntoBoard(progress));

    // The first block, then the second and its four repeats.
    QCOMPARE(board.Commands(), (QList<quint8>{CmdLoadPoints, CmdLoadPoints, CmdRepeat, CmdRepeat,
                                              CmdRepeat, CmdRepeat}));
    QCOMPARE(progress.texts.size(), 2); // the opening text and the first block's 20%
    QCOMPARE(progress.texts.last(), QStringLiteral("Загрузка данных (прямой ход) 20%"));
    const QByteArray text = LoadCodes();
    QCOMPARE(text.count("\r\n"), 1 + 34);
    QVERIFY(text.endsWith(ExpectedLine(inst_->Package.ScanPoint(133), 133)));
}

void TestScanControl::startScanWithoutAnswerStartsNoPolling() {
    Board board(*pty_);
    board.silentCommand = CmdStartScan;
    QSignalSpy changed(&inst_->Scan, &TScanControl::PollingChanged);

    QVERIFY(!inst_->Scan.StartScan());
    QVERIFY(!inst_->Scan.PollingActive());
    RunLoop(300);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(board.CountOf(CmdReadSpectrum), 0);
    QCOMPARE(board.Commands().first(), CmdStartScan);
}

// The board sweeps from the first scanned point: a start follows it from there, wherever an
// earlier scan left the position, without waiting for the first pass mark.
void TestScanControl::startScanFollowsFromFirstPoint() {
    Board board(*pty_);
    MarkScanned(inst_->Package, {100, 101, 102});
    QCOMPARE(inst_->Link.WritePosition(), quint16(0));
    QVERIFY(inst_->Scan.StartScan());
    QCOMPARE(inst_->Link.WritePosition(), quint16(100));
    QCOMPARE(inst_->Package.GetCurrentPosition(), 100u);
    QCOMPARE(inst_->Package.HistoryCount(), 0);
    QVERIFY(inst_->Scan.StopPolling());
}

void TestScanControl::stopScan_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("board confirms the stop") << true;
    QTest::newRow("board does not answer") << false;
}

// A stop the board does not confirm keeps the scan polled.
void TestScanControl::stopScan() {
    QFETCH(bool, answered);
    Board board(*pty_);
    if (!answered)
        board.silentCommand = CmdStopScan;
    TScanControl& scan = inst_->Scan;
    QSignalSpy changed(&scan, &TScanControl::PollingChanged);

    QVERIFY(scan.StartScan());
    QVERIFY(scan.PollingActive());
    QTRY_VERIFY_WITH_TIMEOUT(board.CountOf(CmdReadSpectrum) >= 2, 10000);

    QCOMPARE(scan.StopScan(), answered);
    QCOMPARE(scan.PollingActive(), !answered);
    const int stopAt = int(board.Commands().indexOf(CmdStopScan));
    QVERIFY(stopAt > 0);
    const int before = int(board.Frames().size());
    RunLoop(400);
    const QList<quint8> after = board.Commands().mid(before);
    if (answered) {
        QVERIFY(after.isEmpty());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(0).toBool(), false);
    } else {
        QVERIFY(after.contains(CmdReadSpectrum)); // polled again after the failed stop
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QCOMPARE(changed.at(2).at(0).toBool(), true);
        QVERIFY(scan.StopPolling());
        QVERIFY(!scan.PollingActive());
    }
}

void TestScanControl::initBoardStopsPollingFirst() {
    Board board(*pty_);
    TScanControl& scan = inst_->Scan;
    QVERIFY(scan.StartScan());
    QTRY_VERIFY_WITH_TIMEOUT(board.CountOf(CmdReadSpectrum) >= 3, 10000);

    QSignalSpy changed(&scan, &TScanControl::PollingChanged);
    QVERIFY(scan.InitBoard());
    QVERIFY(!scan.PollingActive());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toBool(), false);
    RunLoop(300);
    const QList<quint8> commands = board.Commands();
    QCOMPARE(commands.last(), CmdInitBoard);
    QCOMPARE(commands.count(CmdInitBoard), 1);
}

// A stop from the handler of a finished request issues no further request.
void TestScanControl::stopPollingFromFinishedRequest() {
    Board board(*pty_);
    TScanControl& scan = inst_->Scan;
    int finished = 0;
    connect(&scan.SpectrumPacer(), &TExchangePacer::RequestFinished, this, [&] {
        ++finished;
        QVERIFY(scan.StopPolling());
    });
    QVERIFY(scan.StartPolling());
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 5000);
    QVERIFY(!scan.PollingActive());
    RunLoop(300);
    QCOMPARE(finished, 1);
    QCOMPARE(board.Commands(), QList<quint8>{CmdReadSpectrum});
}

// A whole scan on the simulated board: initialise, load, start, let the polling read two pass
// marks, stop. Every point then holds the value the board measured at it (the board sends the
// point's place in the load order with each value).
void TestScanControl::pollingFillsCodePackage() {
    SimulatorRunner simulator({"--warm", "--seed", "5"});
    QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
    inst_->Link.SetPortName(simulator.PortName());
    TCodePackage& package = inst_->Package;
    constexpr int kFirst = 100;
    constexpr int kCount = 34;
    for (int i = 0; i < kCount; ++i) // masses 26.5 ... 29.3, 1 ms each
        package.SetPoint(kFirst + i, 100, quint16(320 + i), 10, 65535, 16778, 0.0f, 1,
                         quint16(kFirst + i), 1.0f);
    TScanControl& scan = inst_->Scan;
    TSilentLoadProgress progress;

    QVERIFY(scan.InitBoard());
    QVERIFY(scan.LoadPointsIntoBoard(progress));
    QVERIFY(scan.StartScan());
    QVERIFY(scan.PollingActive());
    QTRY_VERIFY_WITH_TIMEOUT(package.HistoryCount() >= 2, 60000);
    QVERIFY(scan.StopScan());
    QVERIFY(!scan.PollingActive());

    for (int i = 0; i < kCount; ++i) {
        QCOMPARE(package.ScanPoint(kFirst + i).ReplyFlags(), qint16(i));
        QVERIFY(package.PointIntensity(kFirst + i) > 0.0f);
    }
    QCOMPARE(package.PointIntensity(kFirst - 1), 0.0f);
}

void TestScanControl::failedRequestShowsMessageAndKeepsPollingActive() {
    ScopedMessageRecorder messages;
    TScanControl& scan = inst_->Scan;
    QVERIFY(scan.StartPolling());
    emit scan.SpectrumPacer().Failed(QStringLiteral("port gone"));
    QCOMPARE(messages.recorder.boxes.size(), 1);
    QCOMPARE(messages.recorder.boxes.first().text,
             QStringLiteral("Поток опроса закрылся по ошибке!"));
    QVERIFY(scan.PollingActive());
    QVERIFY(scan.StopPolling());
}

QTEST_GUILESS_MAIN(TestScanControl)
#include "tst_scan_control.moc"
