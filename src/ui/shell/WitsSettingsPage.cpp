/*
 * Builds the WITS settings page as a two-column grid of controls for network output, serial
 * output, the source-name frame item, the no-data value and the heartbeat. SetSettings fills the
 * controls from a TWitsSettings, and Settings reads them back. The Apply button checks the
 * address, the no-data value and the serial port, and emits Applied only when all three pass,
 * leaving the saving to whoever receives the signal.
 */
#include "ui/shell/WitsSettingsPage.h"

#include "core/message/MessageService.h"
#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>

#include <cmath>

namespace {

const QString kCaption = QStringLiteral("WITS");
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Reads the text in the system locale first and then in the C locale, so both "-999,25" and
// "-999.25" are read under a comma locale; a result that is not finite is refused.
bool ReadNumber(const QString& typed, double& value) {
    bool ok = false;
    value = QLocale().toDouble(typed.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(typed.trimmed(), &ok);
    return ok && std::isfinite(value);
}

} // namespace

TWitsSettingsPage::TWitsSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WitsSettingsPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    int row = 0;
    // field puts a caption in column 0 and the control in column 1; wide spans both columns. Both
    // attach the hint and advance the shared row counter.
    auto field = [&](const QString& caption, QWidget* control, const QString& hint) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(control, row++, 1);
        SetHint(control, hint);
    };
    auto wide = [&](QWidget* control, const QString& hint) {
        grid->addWidget(control, row++, 0, 1, 2);
        SetHint(control, hint);
    };

    WitsTcpOn = new QCheckBox(QStringLiteral("Передавать по сети"), this);
    WitsTcpOn->setObjectName(QStringLiteral("WitsTcpOn"));
    wide(WitsTcpOn, QStringLiteral("Приемники WITS подключаются к этому компьютеру по TCP."));
    WitsAddress = new QLineEdit(this);
    WitsAddress->setObjectName(QStringLiteral("WitsAddress"));
    field(QStringLiteral("Адрес"), WitsAddress,
          QStringLiteral("Адрес, на котором ждать приемники; 0.0.0.0 - все адреса компьютера."));
    WitsPort = new QSpinBox(this);
    WitsPort->setObjectName(QStringLiteral("WitsPort"));
    WitsPort->setRange(1, 65535);
    field(QStringLiteral("Порт"), WitsPort, QStringLiteral("Порт TCP для приемников WITS."));
    WitsMaxReceivers = new QSpinBox(this);
    WitsMaxReceivers->setObjectName(QStringLiteral("WitsMaxReceivers"));
    WitsMaxReceivers->setRange(1, TWitsSettings::kMaxReceiversLimit);
    field(QStringLiteral("Приемников"), WitsMaxReceivers,
          QStringLiteral("Сколько приемников могут быть подключены одновременно; следующим "
                         "отказывается."));

    WitsSerialOn = new QCheckBox(QStringLiteral("Передавать в COM порт"), this);
    WitsSerialOn->setObjectName(QStringLiteral("WitsSerialOn"));
    wide(WitsSerialOn, QStringLiteral("Передавать WITS в последовательный порт (8N1)."));
    WitsSerialPort = new QComboBox(this);
    WitsSerialPort->setObjectName(QStringLiteral("WitsSerialPort"));
    WitsSerialPort->setEditable(true);
    // The box is editable, so a port the system did not list when the page was built can still be
    // typed in.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        WitsSerialPort->addItem(info.portName());
    field(QStringLiteral("COM порт"), WitsSerialPort,
          QStringLiteral("Последовательный порт приемника WITS (не порт ДИРОН)."));
    WitsBaud = new QComboBox(this);
    WitsBaud->setObjectName(QStringLiteral("WitsBaud"));
    for (int baud : kBauds)
        WitsBaud->addItem(QString::number(baud), baud);
    field(QStringLiteral("Скорость"), WitsBaud, QStringLiteral("Скорость порта, бод."));

    WitsVendorOn = new QCheckBox(QStringLiteral("Код 1984"), this);
    WitsVendorOn->setObjectName(QStringLiteral("WitsVendorOn"));
    WitsVendorEdit = new QLineEdit(this);
    WitsVendorEdit->setObjectName(QStringLiteral("WitsVendorEdit"));
    WitsVendorEdit->setMaxLength(kWitsVendorTextLimit);
    grid->addWidget(WitsVendorOn, row, 0);
    grid->addWidget(WitsVendorEdit, row++, 1);
    SetHint(WitsVendorOn, QStringLiteral("Начинать каждый кадр с названия источника (код 1984)."));
    SetHint(WitsVendorEdit, QStringLiteral("Название источника: до 32 латинских символов."));

    WitsNull = new QLineEdit(this);
    WitsNull->setObjectName(QStringLiteral("WitsNull"));
    field(QStringLiteral("Нет данных"), WitsNull,
          QStringLiteral("Значение для газа ниже предела обнаружения или не измеренного."));
    WitsHeartbeat = new QSpinBox(this);
    WitsHeartbeat->setObjectName(QStringLiteral("WitsHeartbeat"));
    // The heartbeat is edited in whole seconds, from 1 up to the millisecond maximum divided by
    // 1000.
    WitsHeartbeat->setRange(1, TWitsSettings::kMaxHeartbeatMs / 1000);
    WitsHeartbeat->setSuffix(QStringLiteral(" с"));
    field(QStringLiteral("Пульс"), WitsHeartbeat,
          QStringLiteral("Через сколько секунд без данных посылать кадр \"на связи\" (не более "
                         "30)."));

    WitsApply = new QPushButton(QStringLiteral("Применить "), this);
    WitsApply->setObjectName(QStringLiteral("WitsApply"));
    wide(WitsApply, QStringLiteral("Сохранить настройки WITS и открыть порты заново."));
    connect(WitsApply, &QPushButton::clicked, this, &TWitsSettingsPage::Apply);
    grid->setRowStretch(row, 1);

    SetSettings(TWitsSettings());
}

void TWitsSettingsPage::SetSettings(const TWitsSettings& s) {
    WitsTcpOn->setChecked(s.TcpEnabled);
    WitsAddress->setText(s.Address);
    WitsPort->setValue(s.Port);
    WitsMaxReceivers->setValue(s.MaxReceivers);
    WitsSerialOn->setChecked(s.SerialEnabled);
    WitsSerialPort->setCurrentText(s.SerialPort);
    // A stored baud missing from the list is appended first (14400, for example, becomes a ninth
    // item), so the lookup that follows finds it.
    const int baud = WitsBaud->findData(s.SerialBaud);
    if (baud < 0)
        WitsBaud->addItem(QString::number(s.SerialBaud), s.SerialBaud);
    WitsBaud->setCurrentIndex(WitsBaud->findData(s.SerialBaud));
    WitsVendorOn->setChecked(s.Frame.VendorItem);
    WitsVendorEdit->setText(s.Frame.VendorText);
    // Shown with up to 10 significant digits in the same locale that ReadNumber tries first.
    WitsNull->setText(QLocale().toString(s.Frame.NullValue, 'g', 10));
    // Rounds down to whole seconds and never goes below 1: 2500 ms shows as 2, and 500 ms as 1.
    WitsHeartbeat->setValue(std::max(1, s.EffectiveHeartbeatMs() / 1000));
}

TWitsSettings TWitsSettingsPage::Settings() const {
    TWitsSettings s;
    s.TcpEnabled = WitsTcpOn->isChecked();
    s.Address = WitsAddress->text().trimmed();
    s.Port = WitsPort->value();
    s.MaxReceivers = WitsMaxReceivers->value();
    s.SerialEnabled = WitsSerialOn->isChecked();
    s.SerialPort = WitsSerialPort->currentText().trimmed();
    s.SerialBaud = WitsBaud->currentData().toInt();
    s.Frame.VendorItem = WitsVendorOn->isChecked();
    s.Frame.VendorText = ::WitsVendorText(WitsVendorEdit->text());
    // Unreadable no-data text keeps the default value here; Apply refuses such text before
    // anything is emitted.
    double null = s.Frame.NullValue;
    if (ReadNumber(WitsNull->text(), null))
        s.Frame.NullValue = null;
    // Converts seconds back to milliseconds, so a stored 2500 ms comes back as 2000 after a round
    // trip through the page.
    s.HeartbeatMs = WitsHeartbeat->value() * 1000;
    return s;
}

void TWitsSettingsPage::Apply() {
    const TWitsSettings s = Settings();
    // An address containing a colon is put in brackets so the host:port text stays unambiguous:
    // "::1" with port 4000 gives "[::1]:4000".
    const QString host = s.Address.contains(u':') ? u'[' + s.Address + u']' : s.Address;
    const auto listen = ParseWitsListen(QStringLiteral("%1:%2").arg(host).arg(s.Port));
    // The parsed address must equal the text as typed; an address the parser rejects or rewrites
    // brings a warning, and nothing is emitted.
    if (!listen || listen->Address != s.Address) {
        ShowWarning(kCaption, QStringLiteral("Адрес \"%1\" не подходит: введите адрес IP этого "
                                             "компьютера или 0.0.0.0.")
                                  .arg(s.Address));
        return;
    }
    double null = 0;
    if (!ReadNumber(WitsNull->text(), null)) {
        ShowWarning(kCaption, QStringLiteral("Значение \"нет данных\" должно быть числом."));
        return;
    }
    // A port is required only while serial output is on; an empty port with serial output off
    // passes.
    if (s.SerialEnabled && s.SerialPort.isEmpty()) {
        ShowWarning(kCaption, QStringLiteral("Выберите COM порт для WITS."));
        return;
    }
    emit Applied(s);
}
