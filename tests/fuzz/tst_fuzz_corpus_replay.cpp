// Every seed and every kept reproducer of the fuzz targets, fed through the same entry points
// as the fuzzers use, so each test run checks them again without clang.

#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

class TestFuzzCorpusReplay : public QObject {
    Q_OBJECT
private slots:
    void everyCorpusFolderHasTarget();
    void replay_data();
    void replay();
};

namespace {

QDir CorpusDir() {
    return QDir(QStringLiteral(DIRON_FUZZ_CORPUS_DIR));
}

} // namespace

// A corpus folder without a target means a target was left out of the build: its inputs would
// silently go unchecked.
void TestFuzzCorpusReplay::everyCorpusFolderHasTarget() {
    QVERIFY(!FuzzTargets().empty());
    const QStringList folders = CorpusDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders)
        QVERIFY2(FindFuzzTarget(folder.toUtf8().constData()) != nullptr,
                 qPrintable(QStringLiteral("no fuzz target for corpus/") + folder));
}

void TestFuzzCorpusReplay::replay_data() {
    QTest::addColumn<QString>("target");
    for (const FuzzTarget& t : FuzzTargets())
        QTest::newRow(t.name) << QString::fromUtf8(t.name);
}

void TestFuzzCorpusReplay::replay() {
    QFETCH(QString, target);
    const FuzzTarget* t = FindFuzzTarget(target.toUtf8().constData());
    QVERIFY(t != nullptr);
    const QDir dir(CorpusDir().filePath(target));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(QStringLiteral("no seeds in ") + dir.path()));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        try {
            t->entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     std::size_t(bytes.size()));
        } catch (const FuzzInvariantBroken& broken) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + QString::fromStdString(broken.what)));
        }
    }
}

QTEST_APPLESS_MAIN(TestFuzzCorpusReplay)
#include "tst_fuzz_corpus_replay.moc"
