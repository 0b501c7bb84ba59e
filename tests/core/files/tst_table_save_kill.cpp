// A table file survives a kill during its save: a child process saves two versions of the file
// in turn, is killed with SIGKILL at random moments, and the file on disk must always be one of
// the two versions, complete, never a mix or a stub.

#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/logging/LoggingTable.h"
#include "core/nullline/NullLineTable.h"
#include "core/power/PowerModel.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts version 0 or 1 of the table in memory and saves its file.
using SaveVersion = bool (*)(int version);

struct SavedFile {
    const char* fileName;
    SaveVersion save;
};

bool SaveCalibrVersion(int version) {
    ClearCalibrTable();
    // The versions differ in length, so that a stub or a mix of the two shows.
    const int ranges = version == 0 ? 3 : 7;
    for (int i = 0; i < ranges; ++i)
        InsertCalibr(i, 1.0f + 10.0f * float(i), 10.0f, 5.0f + 10.0f * float(i), 50.0f, 0.1f, 1.0f,
                     65535, 2.0f + float(version), 1.0f, 4096, i, 0x0000FFu);
    return SaveCalibrTable();
}

bool SavePowerVersion(int version) {
    TPower power;
    // 2570 is the bytes 0A 0A, stored as 0D 0A 0D 0A: the second version is longer.
    power.StoreSetCode(pcAmissi, version == 0 ? 1 : 2570);
    power.StoreSetCode(pcVau, version == 0 ? 1000 : 3999);
    return SavePowerSettings(power);
}

// The logging and null-line tables turn masses into codes: one calibration range over the scale.
void CalibrateWholeScale() {
    ClearCalibrTable();
    InsertCalibr(0, 0.1f, 10.0f, 200.0f, 50.0f, 0.1f, 1.0f, 65535, 2.0f, 1.0f, 4096, 0, 0x0000FFu);
}

bool SaveKarotVersion(int version) {
    CalibrateWholeScale();
    ClearKarotTable();
    const int ranges = version == 0 ? 2 : 9;
    for (int i = 0; i < ranges; ++i)
        InsertKarotRecord(i, 2.0f + 10.0f * float(i), 6.0f + 10.0f * float(i), 4096,
                          QStringLiteral("CH%1").arg(i), 1.0f, 0x00FF00, 0.0f, 0.0f, 1, 1, 0);
    return SaveKarotTable();
}

bool SaveNullLineVersion(int version) {
    CalibrateWholeScale();
    ClearNullLineTable();
    const int ranges = version == 0 ? 4 : 11;
    for (int i = 0; i < ranges; ++i)
        InsertNullLine(i, 1.0f + 5.0f * float(i), 3.0f + 5.0f * float(i), quint8(i % 2));
    return SaveNullLineTable();
}

// Every table file of the program, one line each.
const SavedFile kSavedFiles[] = {
    {"CalibrData.dat", SaveCalibrVersion},
    {"Power.cfg", SavePowerVersion},
    {"ktd.dat", SaveKarotVersion},
    {"NullLineData.dat", SaveNullLineVersion},
};

constexpr int kKills = 100;

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Saves the versions in turn until killed; reports its first finished save on the pipe, so that
// every kill lands while the loop runs.
[[noreturn]] void SaveForever(SaveVersion save, int readyFd) {
    save(1);
    const char ready = 1;
    if (write(readyFd, &ready, 1) != 1)
        _exit(2);
    for (int i = 0;; ++i)
        save(i % 2);
}

} // namespace

class TestTableSaveKill : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesWholeFile_data();
    void killedSaveLeavesWholeFile();
};

void TestTableSaveKill::killedSaveLeavesWholeFile_data() {
    QTest::addColumn<int>("file");
    for (int i = 0; i < int(std::size(kSavedFiles)); ++i)
        QTest::newRow(kSavedFiles[i].fileName) << i;
}

void TestTableSaveKill::killedSaveLeavesWholeFile() {
    QFETCH(int, file);
    const SavedFile& saved = kSavedFiles[file];
    ScopedWorkDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(saved.fileName));

    QVERIFY(saved.save(1));
    const QByteArray second = ReadFile(path);
    QVERIFY(saved.save(0));
    const QByteArray first = ReadFile(path);
    QVERIFY(first != second);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    for (int k = 0; k < kKills; ++k) {
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(ready[0]);
            SaveForever(saved.save, ready[1]);
        }
        close(ready[1]);
        char byte = 0;
        const bool running = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (running)
            usleep(QRandomGenerator::global()->bounded(3000u));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(running, "the saving process ended before its first save");

        const QByteArray now = ReadFile(path);
        QVERIFY2(now == first || now == second,
                 qPrintable(QStringLiteral("after kill %1 the file holds %2 bytes: %3")
                                .arg(k)
                                .arg(now.size())
                                .arg(QString::fromLatin1(now.toHex(' ')))));
    }
}

QTEST_APPLESS_MAIN(TestTableSaveKill)
#include "tst_table_save_kill.moc"
