// A port the operator has no right to: the link indicator says so and names the group of the
// serial devices, while a port that is merely missing keeps the plain text.
#include "PseudoTerminal.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/power/PowerCommands.h"
#include "core/power/PowerModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestPortRights : public QObject {
    Q_OBJECT

private slots:
    void indicatorNamesGroup_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("lastFailure");
        QTest::newRow("no rights")
            << int(TLinkFailure::PortDenied)
            << QStringLiteral("Порт ttyUSB0 недоступен: нет прав (группа dialout)")
            << QStringLiteral("нет прав на порт: добавьте пользователя в группу dialout "
                              "(sudo adduser $USER dialout) и войдите в систему заново");
        QTest::newRow("missing") << int(TLinkFailure::PortUnavailable)
                                 << QStringLiteral("Порт ttyUSB0 недоступен")
                                 << QStringLiteral("порт не открывается");
    }

    void indicatorNamesGroup() {
        QFETCH(int, cause);
        QFETCH(QString, indicator);
        QFETCH(QString, lastFailure);
        TLinkHealth health;
        health.ExchangeEnded(false, static_cast<TLinkFailure>(cause), QDateTime::currentDateTime());
        QCOMPARE(health.Condition(), TLinkHealth::TCondition::PortMissing);
        QCOMPARE(health.Text(QStringLiteral("ttyUSB0")), indicator);
        QCOMPARE(LinkFailureText(health.LastFailure()), lastFailure);
        health.ExchangeEnded(true, TLinkFailure::None, QDateTime::currentDateTime());
        QCOMPARE(health.Text(QStringLiteral("ttyUSB0")), QStringLiteral("Связь с ДИРОН"));
    }

    // The link tells a device file without rights from one that is gone or busy. Root may open
    // any file, so this runs under an ordinary user only.
    void linkTellsMissingRights() {
        if (geteuid() == 0)
            QSKIP("root has the right to every port");
        TCodePackage package;
        TPower power;
        TDeviceLink link(package, power);
        PseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        QTemporaryDir dir;
        const QString path = dir.filePath("board");
        QVERIFY(QFile::link(pty.SlavePath(), path));

        QVERIFY(QFile::setPermissions(pty.SlavePath(), QFileDevice::ReadOwner));
        link.SetPortName(path);
        QVERIFY(!SendPowerCommand(link, 17));
        QCOMPARE(link.Health().LastFailure(), TLinkFailure::PortDenied);
        QCOMPARE(link.HealthText(),
                 QStringLiteral("Порт %1 недоступен: нет прав (группа dialout)").arg(path));

        link.SetPortName(dir.filePath("gone"));
        QVERIFY(!SendPowerCommand(link, 17));
        QCOMPARE(link.Health().LastFailure(), TLinkFailure::PortUnavailable);
    }
};

QTEST_GUILESS_MAIN(TestPortRights)
#include "tst_port_rights.moc"
