// Every program answers --version with its name, the build's version and the licence, and lists
// the option in its --help.
#include "DironVersion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Starts each program, whose path is a build macro, with --version and then --help, checking the
// exact first version line, the licence line and the help text.
class TestProgramVersion : public QObject {
    Q_OBJECT

private slots:
    void versionAndLicence_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("path");
        QTest::newRow("diron") << "diron" << DIRON_PATH;
        QTest::newRow("diron-sim") << "diron-sim" << DIRON_SIM_PATH;
        QTest::newRow("diron-gaz") << "diron-gaz" << DIRON_GAZ_PATH;
    }

    void versionAndLicence() {
        QFETCH(QString, program);
        QFETCH(QString, path);
        QProcess process;
        process.start(path, {QStringLiteral("--version")});
        // Each run may take up to 30 s before the test fails.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        // DIRON_VERSION is a string literal joined to " " at compile time, so the first line must
        // be exactly the program name, one space and the version.
        QCOMPARE(lines.first(), program + QStringLiteral(" " DIRON_VERSION));
        QVERIFY(lines.contains(QStringLiteral("License GPL-3.0-or-later: GNU GPL version 3 or "
                                              "later <https://gnu.org/licenses/gpl.html>.")));

        // The same QProcess is started again for --help once the first run has finished.
        process.start(path, {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ") + program), qPrintable(help));
        QVERIFY2(help.contains(QStringLiteral("--version")), qPrintable(help));
    }

    // The version begins with the project's own and is a valid Debian version: digits first,
    // then only letters, digits and . + ~
    void versionForm() {
        const QString version = QStringLiteral(DIRON_VERSION);
        QVERIFY2(version.startsWith(QStringLiteral(DIRON_PROJECT_VERSION)), DIRON_VERSION);
        // Static, so the pattern is compiled once however often the slot runs.
        static const QRegularExpression form(QStringLiteral("^[0-9][A-Za-z0-9.+~]*$"));
        QVERIFY2(form.match(version).hasMatch(), DIRON_VERSION);
    }
};

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_program_version.moc"
