/*
 * Checks how LoadPowerSettings and SavePowerSettings keep the set codes in Power.cfg in the
 * working folder, two bytes per channel, low byte first, in channel order. Loading when no file
 * exists writes the defaults and returns false. A full file is taken as stored, without range
 * checks, and left alone; a short file fills only the channels it covers and is then rewritten
 * whole. The tests also cover 0A bytes written as 0D 0A, a folder that cannot be written, and a
 * write cut off part-way, which must leave the earlier file in place and no other file behind.
 */
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "core/power/PowerModel.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, which none of the expected contents
    // match.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY and QCOMPARE return only from this helper, so after a failure here the caller
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestPowerSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void freshStartCreatesDefaultFile();
    void fullFileLoadsUnchecked();
    void shortFile_data();
    void shortFile();
    void lineFeedBytesAreTextMapped();
    void unwritableFolder();
    void failedSaveKeepsOldFile();

private:
    QString CfgPath() const { return dir_->filePath(QStringLiteral("Power.cfg")); }
    // Recreated by init before each test, so every test starts without a Power.cfg.
    std::unique_ptr<ScopedWorkDir> dir_;
};

void TestPowerSettings::init() {
    dir_ = std::make_unique<ScopedWorkDir>();
    QVERIFY(dir_->isValid());
}

void TestPowerSettings::freshStartCreatesDefaultFile() {
    TPower power;
    QVERIFY(!LoadPowerSettings(power)); // created, not read
    QCOMPARE(ReadFile(CfgPath()),
             Hex("01 00 A0 00 50 00 C8 00 00 00 28 00 E8 03 88 13 01 00 64 00 00 00"));
    // The model itself takes the defaults too, not only the file.
    QCOMPARE(power.SetCode(pcIoniz), qint16(160));
    // The next start reads it back.
    TPower again;
    QVERIFY(LoadPowerSettings(again));
    // The file written on the first start must load back to the same code on every channel.
    for (int c = 0; c < kPowerChannelCount; ++c)
        QCOMPARE(again.SetCode(TPowerChannel(c)), power.SetCode(TPowerChannel(c)));
}

void TestPowerSettings::fullFileLoadsUnchecked() {
    // Codes come in as stored, even outside every range (-1 for the lambda, 0 for the emission).
    const QByteArray file =
        Hex("00 00 A1 00 51 00 C8 00 FF FF 28 00 E8 03 88 13 08 00 B8 0B 5E 00");
    WriteFile(CfgPath(), file);
    TPower power;
    QVERIFY(LoadPowerSettings(power));
    // No range check applies when loading: emission 0 and lambda -1 load as they are, although
    // setterRanges shows StoreSetCode rejecting both.
    QCOMPARE(power.SetCode(pcAmissi), qint16(0));
    QCOMPARE(power.SetCode(pcIoniz), qint16(161));
    QCOMPARE(power.SetCode(pcAnod), qint16(81));
    QCOMPARE(power.SetCode(pcLambda), qint16(-1));
    QCOMPARE(power.SetCode(pcStepInakala), qint16(8));
    QCOMPARE(power.SetCode(pcTauINakala), qint16(3000));
    QCOMPARE(power.SetCode(pcInakala), qint16(94));
    QCOMPARE(ReadFile(CfgPath()), file); // a complete file is left alone
}

void TestPowerSettings::shortFile_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("loaded"); // channels taken from the file
    // Six bytes cover the first three channels, at two bytes each.
    QTest::newRow("6 bytes") << Hex("07 00 A1 00 51 00") << 3;
    // A lone trailing byte is not half a code: the lens keeps its default.
    QTest::newRow("7 bytes") << Hex("07 00 A1 00 51 00 FF") << 3;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestPowerSettings::shortFile() {
    QFETCH(QByteArray, stored);
    QFETCH(int, loaded);
    WriteFile(CfgPath(), stored);
    TPower power;
    const TPower defaults;
    QVERIFY(LoadPowerSettings(power));
    // The first three codes of both non-empty files; the empty case compares none of them.
    const qint16 fromFile[] = {7, 161, 81};
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const auto ch = TPowerChannel(c);
        QCOMPARE(power.SetCode(ch), c < loaded ? fromFile[c] : defaults.SetCode(ch));
    }
    // Afterwards the file holds all eleven codes.
    QByteArray expected = Hex("01 00 A0 00 50 00 C8 00 00 00 28 00 E8 03 88 13 01 00 64 00 00 00");
    // The first 2 × loaded bytes come from the stored file and the rest from the defaults. In the
    // 7-byte case 6 bytes are taken and the trailing FF is dropped.
    expected.replace(0, 2 * loaded, stored.left(2 * loaded));
    QCOMPARE(ReadFile(CfgPath()), expected);
}

void TestPowerSettings::lineFeedBytesAreTextMapped() {
    TPower power;
    QVERIFY(power.StoreSetCode(pcAmissi, 2570)); // bytes 0A 0A
    QVERIFY(power.StoreSetCode(pcInakala, 10));  // bytes 0A 00
    QVERIFY(power.StoreSetCode(pcAnod, 0x0A0D)); // bytes 0D 0A: a real CR before a mapped LF
    QVERIFY(SavePowerSettings(power));
    const QByteArray file = ReadFile(CfgPath());
    // Four 0A bytes are written as 0D 0A, two from pcAmissi and one each from pcAnod and
    // pcInakala, so 22 bytes grow by 4.
    QCOMPARE(file.size(), 22 + 4);
    QCOMPARE(file.left(4), Hex("0D 0A 0D 0A"));
    // pcAnod starts at byte 6: the emission's two bytes have already grown to four, and pcIoniz
    // took two more.
    QCOMPARE(file.mid(6, 3), Hex("0D 0D 0A"));
    // pcInakala is the last channel, so its mapped bytes end the file.
    QCOMPARE(file.right(3), Hex("0D 0A 00"));

    TPower loaded;
    QVERIFY(LoadPowerSettings(loaded));
    for (int c = 0; c < kPowerChannelCount; ++c)
        QCOMPARE(loaded.SetCode(TPowerChannel(c)), power.SetCode(TPowerChannel(c)));
    QCOMPARE(ReadFile(CfgPath()), file); // read whole: not rewritten
}

void TestPowerSettings::unwritableFolder() {
    // A path under the fresh folder that does not exist.
    SetWorkDir(dir_->filePath(QStringLiteral("missing/folder")));
    TPower power;
    QVERIFY(power.StoreSetCode(pcAnod, 100));
    QVERIFY(!SavePowerSettings(power));
    QVERIFY(!LoadPowerSettings(power));
    QCOMPARE(power.SetCode(pcAnod), qint16(100)); // the model is unchanged
}

void TestPowerSettings::failedSaveKeepsOldFile() {
    TPower power;
    QVERIFY(SavePowerSettings(power));
    const QByteArray before = ReadFile(CfgPath());
    QVERIFY(power.StoreSetCode(pcLinza, 300));

    // A file-size limit of 10 bytes makes the write fail half-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the
    // process.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // 10 bytes is less than the 22 that a full file needs.
    tight.rlim_cur = 10;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool saved = SavePowerSettings(power);
    // The old limit is restored before any check, so a failing check cannot leave later writes
    // limited.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    QVERIFY(!saved);
    QCOMPARE(ReadFile(CfgPath()), before);
    // Only Power.cfg remains: the failed save left no other file in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("Power.cfg")});
}

QTEST_GUILESS_MAIN(TestPowerSettings)
#include "tst_power_settings.moc"
