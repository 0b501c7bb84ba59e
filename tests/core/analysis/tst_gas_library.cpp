// GasLibrary.ini as the operator meets it: a malformed file gives one box naming the file, the
// line and the fault, no library at all and an untouched file; the shipped library is written
// once, never over the operator's file, and reads back as shipped.

#include "FileBytes.h"
#include "ScopedWorkDir.h"

#include "core/analysis/DefaultGasLibrary.h"
#include "core/message/MessageService.h"

#include <QFile>
#include <QTest>

namespace {

const QByteArray kGoodGas = "[C1]\nname = Метан\nsensitivity = 1.6\npattern = 16:100, 15:86\n";

} // namespace

// Each slot is a Qt test case, and the one with the _data suffix feeds its rows to the slot of the
// same name without it.
class TestGasLibrary : public QObject {
    Q_OBJECT
private slots:
    void malformedFileGivesOneBox_data();
    void malformedFileGivesOneBox();
    void readsAFileAsWritten();
    void shippedLibrary();
    void shippedLibraryIsWrittenOnceAndReadsBack();
};

void TestGasLibrary::malformedFileGivesOneBox_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing =") << kGoodGas + "las C1\n" << 5 << "нет знака «=»";
    QTest::newRow("unknown field") << kGoodGas + "colour = red\n"
                                   << 5 << "неизвестное поле «colour»";
    QTest::newRow("m/z 0") << QByteArray("[N2]\nsensitivity = 1\npattern = 28:100, 0:6\n") << 3
                           << "m/z 0 вне пределов 1…250";
    QTest::newRow("m/z 251") << QByteArray("[N2]\nsensitivity = 1\npattern = 251:100\n") << 3
                             << "m/z 251 вне пределов 1…250";
    QTest::newRow("negative intensity")
        << QByteArray("[N2]\nsensitivity = 1\npattern = 28:100, 14:-6\n") << 3
        << "отрицательная интенсивность -6 у m/z 14";
    QTest::newRow("duplicate section") << kGoodGas + "\n[C1]\n" << 6 << "раздел [C1] повторяется";
    QTest::newRow("empty file") << QByteArray() << 1 << "в файле нет ни одного газа";
    QTest::newRow("only comments")
        << QByteArray("; nothing\n\n") << 1 << "в файле нет ни одного газа";
    QTest::newRow("bad number") << QByteArray("[C1]\nsensitivity = 1,6\npattern = 16:100\n") << 2
                                << "неверное число «1,6»";
    QTest::newRow("bad intensity")
        << QByteArray("[C1]\nsensitivity = 1\npattern = 16:abc\n") << 3 << "неверное число «abc»";
    QTest::newRow("not a pair") << QByteArray("[C1]\nsensitivity = 1\npattern = 16 100\n") << 3
                                << "неверная пара «16 100»";
    QTest::newRow("fractional m/z")
        << QByteArray("[C1]\nsensitivity = 1\npattern = 16.5:100\n") << 3 << "неверное m/z «16.5»";
    QTest::newRow("repeated m/z") << QByteArray("[C1]\nsensitivity = 1\npattern = 16:100,16:5\n")
                                  << 3 << "m/z 16 указано дважды";
    QTest::newRow("all zero pattern") << QByteArray("[C1]\nsensitivity = 1\npattern = 16:0\n") << 3
                                      << "нет ни одной интенсивности больше 0";
    QTest::newRow("zero sensitivity") << QByteArray("[C1]\nsensitivity = 0\npattern = 16:1\n") << 2
                                      << "чувствительность должна быть больше 0";
    // "inf" is refused as a bad number rather than passing the greater-than-zero check.
    QTest::newRow("infinite sensitivity")
        << QByteArray("[C1]\nsensitivity = inf\npattern = 16:1\n") << 2 << "неверное число «inf»";
    QTest::newRow("missing pattern") << kGoodGas + "[C2]\nsensitivity = 2.6\n"
                                     << 5 << "в разделе [C2] нет поля «pattern»";
    QTest::newRow("repeated field") << kGoodGas + "name = Этан\n" << 5 << "поле «name» повторяется";
    QTest::newRow("field before section")
        << "wits = 1\n" + kGoodGas << 1 << "поле до первого раздела газа";
    QTest::newRow("bad section name") << QByteArray("[C 1]\n") << 1 << "недопустимое имя газа";
    QTest::newRow("unclosed section") << QByteArray("[C1\n") << 1 << "нет закрывающей скобки";
    // A negative WITS number is refused, while "wits = 0" is accepted in readsAFileAsWritten.
    QTest::newRow("bad wits") << kGoodGas + "wits = -3\n" << 5 << "неверный номер WITS «-3»";
    QTest::newRow("not UTF-8") << kGoodGas + "name2 = \xcc\xe5\xf2\n"
                               << 5 << "текст не в кодировке UTF-8";
}

// The malformed file sits where LoadWorkGasLibrary is expected to look. Writing the shipped
// library must still report success and leave the file alone, and loading must give no library and
// exactly one box.
void TestGasLibrary::malformedFileGivesOneBox() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, fault);
    ScopedWorkDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kGasLibraryFileName);
    WriteFile(path, text);
    // Created after the file is written, so only boxes raised by the two calls below are counted.
    ScopedMessageRecorder messages;

    QVERIFY(WriteDefaultGasLibraryIfMissing());
    QVERIFY(!LoadWorkGasLibrary().has_value());

    QCOMPARE(messages.recorder.boxes.size(), 1);
    const QString box = messages.recorder.boxes[0].text;
    // For the "m/z 0" row the box must begin with the file path followed by ", строка 3: ".
    QVERIFY2(box.startsWith(path + QStringLiteral(", строка %1: ").arg(line)), qPrintable(box));
    QVERIFY2(box.contains(fault), qPrintable(box));
    // The file bytes after both calls must equal what was written, so neither call rewrites a bad
    // file.
    QCOMPARE(ReadFile(path), text);
}

// Comments, blanks, CRLF line ends, a byte-order mark and free spacing are all allowed; the
// numbers take a point whatever the locale.
void TestGasLibrary::readsAFileAsWritten() {
    // The Russian locale writes decimals with a comma, so a parser that followed the default
    // locale would fail on "1.0" and "1.4".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The first section has a byte-order mark, a ';' comment, CRLF ends, "name=" without spaces
    // and "28 : 100 ,14:6" spacing; the second uses LF ends; "# end" is a second comment style.
    const QByteArray text =
        "\xef\xbb\xbf; library\r\n\r\n[N2]\r\nname=Азот\r\n  sensitivity =1.0\r\n"
        "pattern = 28 : 100 ,14:6, 29:0.8\r\nwits = 0\r\n# end\r\n"
        "[Ar]\nsensitivity = 1.4\npattern = 20:10, 40:100\nlas = AR\n";
    QString error;
    const std::optional<TGasLibrary> library = ParseGasLibrary(text, QStringLiteral("x"), &error);
    // The locale is put back before any check, since a failing QVERIFY returns at once and would
    // otherwise leave it for later tests.
    QLocale::setDefault(QLocale::c());
    QVERIFY2(library.has_value(), qPrintable(error));
    QCOMPARE(library->Gases.size(), size_t(2));
    const TLibraryGas& n2 = library->Gases[0];
    QCOMPARE(n2.Name, QStringLiteral("Азот"));
    // The pattern keeps the written order (28, 14, 29) rather than being sorted by m/z or
    // intensity.
    QCOMPARE(n2.Pattern, (std::vector<std::pair<int, double>>{{28, 100}, {14, 6}, {29, 0.8}}));
    // N2 has no las line, so its mnemonic stays empty.
    QCOMPARE(n2.LasMnemonic, QString());
    const TLibraryGas& ar = library->Gases[1];
    QCOMPARE(ar.Sensitivity, 1.4);
    // 40 is the m/z that carries intensity 100 in Ar's pattern "20:10, 40:100".
    QCOMPARE(ar.BaseMass(), 40);
    QCOMPARE(ar.LasMnemonic, QStringLiteral("AR"));
}

// The shipped text is parsed under the real file name, and each gas is compared by position
// against the table, so both the order and the count of 17 are fixed.
void TestGasLibrary::shippedLibrary() {
    QString error;
    const std::optional<TGasLibrary> library =
        ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, &error);
    QVERIFY2(library.has_value(), qPrintable(error));
    struct TExpected {
        const char* shortName;
        const char* las;
        int wits;
        int baseMass;
    };
    // The WITS items are nonzero only for C1 to nC5 (1212 to 1218) and CO2 (1222), and some LAS
    // mnemonics differ from the short name only in case, such as "Ar" and "AR".
    const std::vector<TExpected> expected = {
        {"C1", "C1", 1212, 16},   {"C2", "C2", 1213, 28},   {"C3", "C3", 1214, 29},
        {"iC4", "IC4", 1215, 43}, {"nC4", "NC4", 1216, 43}, {"iC5", "IC5", 1217, 43},
        {"nC5", "NC5", 1218, 43}, {"CO2", "CO2", 1222, 44}, {"H2S", "H2S", 0, 34},
        {"N2", "N2", 0, 28},      {"O2", "O2", 0, 32},      {"Ar", "AR", 0, 40},
        {"H2O", "H2O", 0, 18},    {"He", "HE", 0, 4},       {"H2", "H2", 0, 2},
        {"C6H6", "C6H6", 0, 78},  {"C7H8", "C7H8", 0, 91},
    };
    QCOMPARE(library->Gases.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const TLibraryGas& gas = library->Gases[k];
        QCOMPARE(gas.ShortName, QString::fromLatin1(expected[k].shortName));
        QCOMPARE(gas.LasMnemonic, QString::fromLatin1(expected[k].las));
        QCOMPARE(gas.WitsItem, expected[k].wits);
        QCOMPARE(gas.BaseMass(), expected[k].baseMass);
        QVERIFY(!gas.Name.isEmpty());
    }
}

// In an empty work directory the shipped library must be written byte for byte, load as 17 gases
// and give the same iC4 pattern as parsing the text directly. That direct parse also passes an
// empty name and a null error pointer.
void TestGasLibrary::shippedLibraryIsWrittenOnceAndReadsBack() {
    ScopedWorkDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kGasLibraryFileName);
    ScopedMessageRecorder messages;

    QVERIFY(WriteDefaultGasLibraryIfMissing());
    QCOMPARE(ReadFile(path), DefaultGasLibraryText());
    const std::optional<TGasLibrary> loaded = LoadWorkGasLibrary();
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->Gases.size(), size_t(17));
    QCOMPARE(loaded->Find(QStringLiteral("iC4"))->Pattern,
             ParseGasLibrary(DefaultGasLibraryText(), QString(), nullptr)
                 ->Find(QStringLiteral("iC4"))
                 ->Pattern);

    // The operator's own library stays as it is.
    const QByteArray own = kGoodGas;
    // Replacing the file with the one-gas library and calling the writer again must leave those
    // bytes in place, and the next load sees one gas. No box may appear at any point in this test.
    WriteFile(path, own);
    QVERIFY(WriteDefaultGasLibraryIfMissing());
    QCOMPARE(ReadFile(path), own);
    QCOMPARE(LoadWorkGasLibrary()->Gases.size(), size_t(1));
    QVERIFY(messages.recorder.boxes.isEmpty());
}

QTEST_GUILESS_MAIN(TestGasLibrary)
#include "tst_gas_library.moc"
