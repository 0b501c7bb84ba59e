// A table or settings file that is there but cannot be read (no permission, locked by another
// program, a bad sector) holds the operator's work: a start and a shutdown of the program in
// which nobody changed that table leave it byte for byte as it was, and the load box does not
// promise a new file.

#include "ScopedWorkDir.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

// A file that may be written but not read. Permission bits do not stop root from reading, so
// a test run by root looks at the file as an ordinary user would: its effective user becomes
// "nobody" while the program runs (the working folder is opened to everybody for that).
class UnreadableForProgram {
public:
    UnreadableForProgram(const QString& folder, const QString& path) {
        QFile::setPermissions(path, QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther);
        if (geteuid() != 0)
            return;
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        switched_ = seteuid(kNobody) == 0;
    }
    ~UnreadableForProgram() {
        if (switched_)
            (void)seteuid(0);
    }
    UnreadableForProgram(const UnreadableForProgram&) = delete;
    UnreadableForProgram& operator=(const UnreadableForProgram&) = delete;

    // The program really cannot read the file.
    bool Holds(const QString& path) const {
        QFile probe(path);
        return !probe.open(QIODevice::ReadOnly);
    }

private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
};

// A file of the table's layout: count 1, then one record of recordSize bytes.
QByteArray OneRecordFile(int recordSize) {
    QByteArray bytes;
    AppendLE<qint32>(bytes, 1);
    for (int i = 0; i < recordSize; ++i)
        bytes.append(char(0x20 + i % 64));
    return bytes;
}

} // namespace

class TestUnreadableTableFiles : public QObject {
    Q_OBJECT
private slots:
    void keptThroughStartAndShutdown_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        // The first line of the load warning (empty: the file has no box).
        QTest::addColumn<QString>("cannotOpen");
        QTest::newRow("CalibrData.dat") << QStringLiteral("CalibrData.dat") << OneRecordFile(56)
                                        << QStringLiteral("Не удается открыть файл калибровки!");
        QTest::newRow("ktd.dat") << QStringLiteral("ktd.dat") << OneRecordFile(59)
                                 << QStringLiteral("Не удается открыть файл настройки каротажа!");
        QTest::newRow("NullLineData.dat")
            << QStringLiteral("NullLineData.dat") << OneRecordFile(17)
            << QStringLiteral("Не удается открыть файл нулевой линии!");
        QTest::newRow("Power.cfg") << QStringLiteral("Power.cfg")
                                   << QByteArray::fromHex("0100a0005000c80000002800e80388130100"
                                                          "64000000")
                                   << QString();
    }

    void keptThroughStartAndShutdown() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, cannotOpen);
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(fileName);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        ScopedMessageRecorder boxes;
        {
            const UnreadableForProgram unreadable(dir.path(), path);
            QVERIFY2(unreadable.Holds(path), "the file could not be made unreadable");
            TMainMidiForm window;
            window.show();
            QVERIFY(window.StartupDone());
            window.close();
            QVERIFY(window.ShutdownDone());
        }

        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);

        if (cannotOpen.isEmpty())
            return;
        QStringList texts;
        for (const RecordingMessageService::Box& box : boxes.recorder.boxes)
            texts << box.text;
        QVERIFY2(
            texts.contains(cannotOpen + QStringLiteral("\n Файл не будет перезаписан, пока таблица "
                                                       "не изменится.")),
            qPrintable(texts.join(u'|')));
        QVERIFY(!texts.contains(cannotOpen + QStringLiteral("\n Файл будет создан заново.")));
    }
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestUnreadableTableFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unreadable_table_files.moc"
