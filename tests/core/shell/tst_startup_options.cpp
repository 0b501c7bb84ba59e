/*
 * Checks the shell's command-line parser and its simulator launcher. Each data-driven case passes
 * a full argument list, program name first, to ParseStartupOptions. When parsing succeeds, the
 * test compares the parsed fields; when it refuses, the test compares the exit code left in the
 * out parameter. The main table also checks that SimulatorArguments turns accepted options into
 * the simulator's own argument list. The two launcher tests start a real simulator process, check
 * the port link it creates and removes, and check how starting a program that does not exist
 * fails.
 */
#include "SimulatorRunner.h"
#include "core/shell/StartupOptions.h"

#include <QFileInfo>
#include <QTest>

#include <optional>

class TestStartupOptions : public QObject {
    Q_OBJECT

private slots:
    void parsesCommandLine_data();
    void parsesCommandLine();
    void witsTcpOption_data();
    void witsTcpOption();
    void witsInOption_data();
    void witsInOption();
    void launcherStartsAndStopsSimulator();
    void launcherReportsMissingSimulator();
};

// Each row gives the arguments, whether parsing succeeds, the exit code expected on refusal and
// the fields expected on success; the field columns of refused rows are never compared.
void TestStartupOptions::parsesCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<bool>("demoTable");
    QTest::addColumn<QString>("simMix");

    QTest::newRow("nothing") << QStringList{"diron"} << true << 0 << false << ""
                             << "" << false << "";
    QTest::newRow("simulate in a folder")
        << QStringList{"diron", "--simulate", "--workdir", "data"} << true << 0 << true << ""
        << "data" << false << "";
    QTest::newRow("port by path") << QStringList{"diron", "--port", "/dev/ttyUSB0"} << true << 0
                                  << false << "/dev/ttyUSB0"
                                  << "" << false << "";
    QTest::newRow("port by name") << QStringList{"diron", "--port=COM3"} << true << 0 << false
                                  << "COM3"
                                  << "" << false << "";
    // A misspelt option, an option that takes a value but has none, an empty folder and a
    // positional argument are all refused with exit code 2.
    QTest::newRow("unknown option")
        << QStringList{"diron", "--simulat"} << false << 2 << false << ""
        << "" << false << "";
    QTest::newRow("port without name")
        << QStringList{"diron", "--port"} << false << 2 << false << ""
        << "" << false << "";
    QTest::newRow("empty folder") << QStringList{"diron", "--workdir", ""} << false << 2 << false
                                  << ""
                                  << "" << false << "";
    QTest::newRow("stray argument") << QStringList{"diron", "data"} << false << 2 << false << ""
                                    << "" << false << "";
    // The simulated board and a real port exclude each other, so naming both is refused.
    QTest::newRow("simulate and port")
        << QStringList{"diron", "--simulate", "--port", "COM1"} << false << 2 << false << ""
        << "" << false << "";
    QTest::newRow("demo table in a folder")
        << QStringList{"diron", "--simulate", "--workdir", "data", "--demo-table"} << true << 0
        << true << ""
        << "data" << true << "";
    QTest::newRow("simulated board on a mixture")
        << QStringList{"diron", "--simulate", "--sim-mix", "mix.txt"} << true << 0 << true << ""
        << "" << false << "mix.txt";
    // A mixture file is accepted only together with --simulate, and only when a file name follows.
    QTest::newRow("mixture without the simulated board")
        << QStringList{"diron", "--sim-mix", "mix.txt"} << false << 2 << false << ""
        << "" << false << "";
    QTest::newRow("mixture without a file")
        << QStringList{"diron", "--simulate", "--sim-mix="} << false << 2 << false << ""
        << "" << false << "";
    // Help is refused as well, since no run follows it, but it leaves exit code 0 instead of 2.
    QTest::newRow("help") << QStringList{"diron", "--help"} << false << 0 << false << ""
                          << "" << false << "";
}

void TestStartupOptions::parsesCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(int, exitCode);
    QFETCH(bool, simulate);
    QFETCH(QString, port);
    QFETCH(QString, workDir);
    QFETCH(bool, demoTable);

    // The code starts at -1 so that a refusal which never writes it would show; after a success
    // its value is not checked.
    int code = -1;
    const std::optional<TStartupOptions> options = ParseStartupOptions(arguments, code);
    QCOMPARE(options.has_value(), accepted);
    if (!accepted) {
        QCOMPARE(code, exitCode);
        return;
    }
    QCOMPARE(options->Simulate, simulate);
    QCOMPARE(options->PortName, port);
    QCOMPARE(options->WorkDir, workDir);
    QCOMPARE(options->DemoTable, demoTable);
    QFETCH(QString, simMix);
    QCOMPARE(options->SimMix, simMix);
    // The simulator gets the mixture file by its absolute path, so that it finds it whatever
    // folder it runs in.
    QStringList simulator{"--warm"};
    // For mix.txt the expected list is --warm, --mix and that file's absolute path, resolved
    // against the test's current folder; with no mixture the list is --warm alone.
    if (!simMix.isEmpty())
        simulator << "--mix" << QFileInfo(simMix).absoluteFilePath();
    QCOMPARE(SimulatorArguments(*options), simulator);
}

// --wits-tcp takes a bare port or an IPv4 address with a port, as the next argument or after '=';
// the parsed text is kept exactly as given.
void TestStartupOptions::witsTcpOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("witsTcp");
    QTest::newRow("none") << QStringList{"diron"} << true << "";
    QTest::newRow("port") << QStringList{"diron", "--wits-tcp", "12000"} << true << "12000";
    QTest::newRow("address and port")
        << QStringList{"diron", "--simulate", "--wits-tcp=127.0.0.1:5001"} << true
        << "127.0.0.1:5001";
    QTest::newRow("no value") << QStringList{"diron", "--wits-tcp"} << false << "";
    // 99999 is above the largest TCP port, 65535.
    QTest::newRow("bad port") << QStringList{"diron", "--wits-tcp", "99999"} << false << "";
    // A host name is refused here, unlike the host names --wits-in accepts below.
    QTest::newRow("bad address") << QStringList{"diron", "--wits-tcp", "rig:5001"} << false << "";
}

void TestStartupOptions::witsTcpOption() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, witsTcp);
    int code = -1;
    const std::optional<TStartupOptions> options = ParseStartupOptions(arguments, code);
    QCOMPARE(options.has_value(), accepted);
    if (accepted)
        QCOMPARE(options->WitsTcp, witsTcp);
    else
        QCOMPARE(code, 2);
}

// --wits-in needs both a host and a port; the host may be an address, a host name or a bracketed
// IPv6 address. A bare port, a missing value or port 0 is refused with exit code 2.
void TestStartupOptions::witsInOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("witsIn");
    QTest::newRow("none") << QStringList{"diron"} << true << "";
    QTest::newRow("address and port")
        << QStringList{"diron", "--wits-in", "10.0.0.5:10021"} << true << "10.0.0.5:10021";
    QTest::newRow("host name") << QStringList{"diron", "--simulate", "--wits-in=edr-1:5001"} << true
                               << "edr-1:5001";
    QTest::newRow("IPv6") << QStringList{"diron", "--wits-in", "[::1]:5001"} << true
                          << "[::1]:5001";
    QTest::newRow("no host") << QStringList{"diron", "--wits-in", "10021"} << false << "";
    QTest::newRow("no value") << QStringList{"diron", "--wits-in"} << false << "";
    QTest::newRow("bad port") << QStringList{"diron", "--wits-in", "edr:0"} << false << "";
}

void TestStartupOptions::witsInOption() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, witsIn);
    int code = -1;
    const std::optional<TStartupOptions> options = ParseStartupOptions(arguments, code);
    QCOMPARE(options.has_value(), accepted);
    if (accepted)
        QCOMPARE(options->WitsIn, witsIn);
    else
        QCOMPARE(code, 2);
}

// Needs the simulator program to be present; SimulatorRunner is built with no arguments here.
void TestStartupOptions::launcherStartsAndStopsSimulator() {
    SimulatorRunner simulator;
    QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
    QVERIFY(simulator.DevicePath().startsWith("/dev/"));
    // The port the shell opens is a symbolic link whose target is the simulator's device under
    // /dev.
    const QFileInfo link(simulator.PortName());
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), simulator.DevicePath());

    simulator.Stop();
    QVERIFY(!simulator.Running());
    // The simulator takes its link away when it ends.
    QVERIFY(!QFileInfo(simulator.PortName()).isSymLink());
}

// The launcher is driven directly with a program path that cannot exist, so Start must fail within
// its 2000 timeout, set error text and leave nothing running.
void TestStartupOptions::launcherReportsMissingSimulator() {
    TSimulatorLauncher launcher;
    launcher.SetProgram(QStringLiteral("/nonexistent/diron-sim"));
    QVERIFY(!launcher.Start(2000));
    QVERIFY(!launcher.ErrorText().isEmpty());
    QVERIFY(!launcher.Running());
}

QTEST_GUILESS_MAIN(TestStartupOptions)
#include "tst_startup_options.moc"
