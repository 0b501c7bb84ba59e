// The simulated board against the real device link over a pseudo-terminal: a scan from
// initialisation to a complete pass, and the power supply's read-backs.

#include "SimulatedLink.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Rig : SimulatedLink {
    using SimulatedLink::SimulatedLink;

    bool Scan(quint8 command, const unsigned char* payload = nullptr, unsigned n = 0) {
        return link.SendCommand(ScanUnitAddress, command, payload, n, kScanTimeoutMs, kScanAttempts,
                                true);
    }
    // A power command; tried again when a busy machine made it miss its 100 ms.
    bool Power(quint8 command, const unsigned char* payload = nullptr, unsigned n = 0) {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (link.SendCommand(PowerUnitAddress, command, payload, n, kPowerTimeoutMs,
                                 kPowerAttempts, true))
                return true;
        return false;
    }
    bool WritePower(quint8 command, qint16 code) {
        const std::array<unsigned char, 2> payload{static_cast<unsigned char>(code & 0xFF),
                                                   static_cast<unsigned char>((code >> 8) & 0xFF)};
        return Power(command, payload.data(), 2);
    }
};

// Points 100 ... 133: RF amplitude codes 320 ... 353, i.e. masses 26.5 ... 29.3 a.m.u. around
// nitrogen's 28, each counted for 1 ms.
constexpr int kFirstCode = 100;
constexpr int kPointCount = 34;
constexpr quint16 kFirstUm = 320;
constexpr quint32 kOneMillisecond = 16778;

double MassOfUm(quint16 um) {
    return um * 0.0006 / 0.007237164;
}

} // namespace

class TestBoardSimulator : public QObject {
    Q_OBJECT

private slots:
    void scanPassLandsOnItsPoints();
    void powerReadingsFollowSetCodes();
};

void TestBoardSimulator::scanPassLandsOnItsPoints() {
    Rig rig({"--warm", "--seed", "7"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));

    rig.SetScanPoints(kFirstCode, kPointCount, kFirstUm, kOneMillisecond);
    QCOMPARE(rig.package.FindFirstActive(), unsigned(kFirstCode));
    QCOMPARE(rig.package.FindLastActive(), unsigned(kFirstCode + kPointCount - 1));

    QVERIFY(rig.Scan(CmdInitBoard));
    // Two frames of 17 records, as the program loads them.
    for (int block = 0; block < 2; ++block) {
        std::array<unsigned char, 17 * kBoardRecordSize> records{};
        for (int k = 0; k < 17; ++k)
            QVERIFY(rig.package.CopyBoardRecord(records.data() + k * kBoardRecordSize,
                                                kFirstCode + block * 17 + k));
        QVERIFY(rig.Scan(CmdLoadPoints, records.data(), unsigned(records.size())));
    }
    QVERIFY(rig.Scan(CmdStartScan));

    // The first pass mark puts the package at the first point; read on to the second, so that
    // one whole pass has been stored after it.
    const QDeadlineTimer deadline(60000);
    while (rig.package.HistoryCount() < 2 && !deadline.hasExpired())
        QVERIFY(rig.Scan(CmdReadSpectrum));
    QCOMPARE(rig.package.HistoryCount(), 2);
    QVERIFY(rig.Scan(CmdStopScan));

    // The board sends with each value the point's place in the load order: every point holds
    // the value that was measured at it.
    for (int i = 0; i < kPointCount; ++i)
        QCOMPARE(rig.package.ScanPoint(kFirstCode + i).ReplyFlags(), qint16(i));

    // Nitrogen's peak stands at the point that passes 28 a.m.u.
    std::vector<float> intensity;
    for (int i = 0; i < kPointCount; ++i)
        intensity.push_back(rig.package.PointIntensity(kFirstCode + i));
    const int peak = int(std::max_element(intensity.begin(), intensity.end()) - intensity.begin());
    QVERIFY2(std::abs(MassOfUm(quint16(kFirstUm + peak)) - 28.0) < 0.2,
             qPrintable(QStringLiteral("peak at %1 a.m.u.").arg(MassOfUm(kFirstUm + peak))));
    std::vector<float> sorted = intensity;
    std::nth_element(sorted.begin(), sorted.begin() + kPointCount / 2, sorted.end());
    QVERIFY(intensity[peak] > 5.0f * sorted[kPointCount / 2]);
}

void TestBoardSimulator::powerReadingsFollowSetCodes() {
    // A board just switched on: supplies and filament off.
    Rig rig({"--seed", "11"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));

    struct Channel {
        TPowerChannel channel;
        quint8 write;
        quint8 read;
        qint16 code;
    };
    const std::array<Channel, 8> channels{{
        {pcAmissi, 16, 17, 1600},
        {pcIoniz, 18, 19, 2000},
        {pcAnod, 20, 21, 1000},
        {pcLinza, 22, 23, 3000},
        {pcLambda, 32, 33, 1500},
        {pcDiafr, 24, 25, 500},
        {pcVau, 26, 27, 3000},
        {pcKonvers, 28, 29, 8000},
    }};

    // Switched off, the electrodes read a few codes of offset.
    QVERIFY(rig.Power(19));
    QVERIFY(rig.power.ReadCode(pcIoniz) < 10);

    for (const Channel& c : channels)
        QVERIFY(rig.WritePower(c.write, c.code));
    QVERIFY(rig.Power(34)); // supplies on
    for (const Channel& c : channels) {
        if (c.channel == pcAmissi)
            continue; // no emission while the filament is cold
        QVERIFY(rig.Power(c.read));
        const int tolerance = std::max(3, c.code / 100);
        QVERIFY2(std::abs(rig.power.ReadCode(c.channel) - c.code) <= tolerance,
                 qPrintable(QStringLiteral("channel %1 reads %2 for %3")
                                .arg(c.channel)
                                .arg(rig.power.ReadCode(c.channel))
                                .arg(c.code)));
    }
    QVERIFY(rig.Power(17));
    QVERIFY(rig.power.ReadCode(pcAmissi) < 10);

    // The filament current climbs to 40 x 32 mA in steps of 8 x 32 mA, one every 0.2 s; it reads
    // in units of 4 mA.
    QVERIFY(rig.WritePower(36, 8));
    QVERIFY(rig.WritePower(37, 20));
    QVERIFY(rig.WritePower(38, 40));
    QVERIFY(rig.Power(204));
    QVERIFY(rig.power.ReadCode(pcInakala) < 5);
    QVERIFY(rig.Power(39)); // filament on
    std::vector<int> ramp;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QVERIFY(rig.Power(204));
        ramp.push_back(rig.power.ReadCode(pcInakala));
        if (ramp.back() >= 318)
            break;
        QThread::msleep(50);
    }
    QVERIFY(std::abs(ramp.back() - 320) <= 2);
    QVERIFY2(std::any_of(ramp.begin(), ramp.end(), [](int r) { return r > 20 && r < 300; }),
             "the current jumped to its set value");
    for (std::size_t i = 1; i < ramp.size(); ++i)
        QVERIFY(ramp[i] >= ramp[i - 1] - 2);

    // With the filament hot the set emission flows.
    QVERIFY(rig.Power(17));
    QVERIFY(std::abs(rig.power.ReadCode(pcAmissi) - 1600) <= 16);
}

QTEST_GUILESS_MAIN(TestBoardSimulator)
#include "tst_board_simulator.moc"
