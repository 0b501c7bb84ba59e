/*
 * Builds a grid of labelled controls for the WITS feed settings, fills them from the form file,
 * and reads them back into a TWitsInputSettings. shown_ holds the settings last shown or applied.
 * Settings starts from shown_, so any entry that cannot be read keeps its previous value. Apply
 * checks the host, the null value, the item numbers and the serial port in that order and stops at
 * the first failure with a warning box. Otherwise it saves to the form file and emits Applied,
 * even when the save failed.
 */
#include "ui/shell/RigFeedSettingsPage.h"

#include "core/message/MessageService.h"
#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>

namespace {

const QString kCaption = QStringLiteral("Буровая");
// This is the column of the editable item number; column 0 holds the quantity's name.
constexpr int kItemColumn = 1;
// These are the baud rates on offer; SetSettings appends a saved rate that is not in this list.
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The user's locale is tried first, then the C locale, so a number typed with a point still reads
// where the locale uses a comma; infinities and NaN are refused.
bool ReadNumber(const QString& typed, double& value) {
    bool ok = false;
    value = QLocale().toDouble(typed.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(typed.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// "0110" → 110; nothing for what is not an item number.
std::optional<int> ReadItem(const QString& text) {
    bool ok = false;
    const int item = text.trimmed().toInt(&ok);
    // After trimming, only 1..9999 is accepted: "0000", "12345", letters or an empty cell give
    // nothing.
    if (!ok || item < 1 || item > 9999)
        return std::nullopt;
    return item;
}

QString ItemText(int item) {
    // Pads to four digits: 110 gives "0110" and 7 gives "0007"; a number above 9999 would print in
    // full.
    return QStringLiteral("%1").arg(item, 4, 10, QLatin1Char('0'));
}

} // namespace

TRigFeedSettingsPage::TRigFeedSettingsPage(QString formFile, QWidget* parent)
    : QWidget(parent), formFile_(std::move(formFile)) {
    setObjectName(QStringLiteral("RigFeedSettingsPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    int row = 0;
    // field puts a caption in column 0 and the control in column 1; wide spans both columns. Each
    // one advances row and attaches the hint.
    auto field = [&](const QString& caption, QWidget* control, const QString& hint) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(control, row++, 1);
        SetHint(control, hint);
    };
    auto wide = [&](QWidget* control, const QString& hint) {
        grid->addWidget(control, row++, 0, 1, 2);
        SetHint(control, hint);
    };

    RigTcpOn = new QCheckBox(QStringLiteral("Принимать по сети"), this);
    RigTcpOn->setObjectName(QStringLiteral("RigTcpOn"));
    wide(RigTcpOn, QStringLiteral("Подключаться к станции ГТИ (WITS по TCP)."));
    RigHost = new QLineEdit(this);
    RigHost->setObjectName(QStringLiteral("RigHost"));
    field(QStringLiteral("Адрес"), RigHost, QStringLiteral("Имя или адрес IP станции ГТИ."));
    RigPort = new QSpinBox(this);
    RigPort->setObjectName(QStringLiteral("RigPort"));
    // With 0 excluded, a port read from the file is clamped into 1..65535 by setValue.
    RigPort->setRange(1, 65535);
    field(QStringLiteral("Порт"), RigPort, QStringLiteral("Порт TCP станции ГТИ."));

    RigSerialOn = new QCheckBox(QStringLiteral("Принимать из COM порта"), this);
    RigSerialOn->setObjectName(QStringLiteral("RigSerialOn"));
    wide(RigSerialOn, QStringLiteral("Принимать WITS из последовательного порта (8N1)."));
    RigSerialPort = new QComboBox(this);
    RigSerialPort->setObjectName(QStringLiteral("RigSerialPort"));
    // Editable, so a saved port that is not present now can still be shown and kept. The list
    // holds the ports found when the page is built.
    RigSerialPort->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        RigSerialPort->addItem(info.portName());
    field(QStringLiteral("COM порт"), RigSerialPort,
          QStringLiteral("Последовательный порт станции ГТИ (не порт ДИРОН)."));
    RigBaud = new QComboBox(this);
    RigBaud->setObjectName(QStringLiteral("RigBaud"));
    for (int baud : kBauds)
        RigBaud->addItem(QString::number(baud), baud);
    field(QStringLiteral("Скорость"), RigBaud, QStringLiteral("Скорость порта, бод."));

    RigUnits = new QComboBox(this);
    RigUnits->setObjectName(QStringLiteral("RigUnits"));
    // The item data is the enum's integer, so Settings can cast it back.
    RigUnits->addItem(QStringLiteral("м"), int(TRigUnits::Metric));
    RigUnits->addItem(QStringLiteral("футы"), int(TRigUnits::Feet));
    field(QStringLiteral("Единицы"), RigUnits,
          QStringLiteral("Единицы станции: м, м/ч, л/мин или футы, фут/ч, гал/мин."));
    RigNull = new QLineEdit(this);
    RigNull->setObjectName(QStringLiteral("RigNull"));
    field(QStringLiteral("Нет данных"), RigNull,
          QStringLiteral("Значение \"нет данных\" станции (-9999 и -999.25 понимаются всегда)."));
    RigSilence = new QSpinBox(this);
    RigSilence->setObjectName(QStringLiteral("RigSilence"));
    RigSilence->setRange(1, 3600);
    RigSilence->setSuffix(QStringLiteral(" с"));
    field(QStringLiteral("Молчание"), RigSilence,
          QStringLiteral("Через сколько секунд без кадров глубина считается неизвестной."));

    // There is one row per quantity, and row i is TRigQuantity(i).
    RigItems = new QTableWidget(kRigQuantityCount, 2, this);
    RigItems->setObjectName(QStringLiteral("RigItems"));
    RigItems->setHorizontalHeaderLabels({QStringLiteral("Величина"), QStringLiteral("Код")});
    for (int i = 0; i < kRigQuantityCount; ++i) {
        auto* name = new QTableWidgetItem(RigQuantityName(TRigQuantity(i)));
        // Name cells are enabled but not editable or selectable, so only the code column takes
        // input.
        name->setFlags(Qt::ItemIsEnabled);
        RigItems->setItem(i, 0, name);
        RigItems->setItem(i, kItemColumn, new QTableWidgetItem);
    }
    RigItems->verticalHeader()->hide();
    // This 18 must match the 4 * 18 in the fixed height below, or rows get cut or leave a gap.
    RigItems->verticalHeader()->setDefaultSectionSize(18);
    RigItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    RigItems->horizontalHeader()->setSectionResizeMode(kItemColumn, QHeaderView::Fixed);
    RigItems->horizontalHeader()->resizeSection(kItemColumn, 44);
    RigItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Four rows in view: the page keeps the settings window's height.
    RigItems->setFixedHeight(RigItems->horizontalHeader()->sizeHint().height() + 4 * 18 + 4);
    wide(RigItems, QStringLiteral("Коды WITS, из которых берется каждая величина (запись 01)."));

    RigApply = new QPushButton(QStringLiteral("Применить "), this);
    RigApply->setObjectName(QStringLiteral("RigApply"));
    wide(RigApply, QStringLiteral("Сохранить настройки приема и подключиться заново."));
    connect(RigApply, &QPushButton::clicked, this, &TRigFeedSettingsPage::Apply);
    // row - 2 is the table's row, since the button took the last one, so spare height goes there.
    grid->setRowStretch(row - 2, 1);

    // Loaded last, once every control exists, because SetSettings writes to all of them.
    SetSettings(LoadWitsInputSettings(formFile_));
}

void TRigFeedSettingsPage::SetSettings(const TWitsInputSettings& s) {
    // Remembered as the fallback for Settings.
    shown_ = s;
    RigTcpOn->setChecked(s.TcpEnabled);
    RigHost->setText(s.Host);
    RigPort->setValue(s.Port);
    RigSerialOn->setChecked(s.SerialEnabled);
    RigSerialPort->setCurrentText(s.SerialPort);
    // A saved rate not in the list, say 230400, is appended rather than lost; the index is then
    // looked up again.
    if (RigBaud->findData(s.SerialBaud) < 0)
        RigBaud->addItem(QString::number(s.SerialBaud), s.SerialBaud);
    RigBaud->setCurrentIndex(RigBaud->findData(s.SerialBaud));
    // A units value with no matching item gives index -1 and leaves the box with no selection.
    RigUnits->setCurrentIndex(RigUnits->findData(int(s.Units)));
    QLocale locale;
    // With no group separators, -9999 shows as typed; 'g' with 10 significant digits keeps -999.25
    // exact.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    RigNull->setText(locale.toString(s.NullValue, 'g', 10));
    RigSilence->setValue(s.SilenceSeconds);
    for (int i = 0; i < kRigQuantityCount; ++i)
        RigItems->item(i, kItemColumn)->setText(ItemText(s.Items[size_t(i)]));
}

TWitsInputSettings TRigFeedSettingsPage::Settings() const {
    // Fields that have no control here, and entries that cannot be read, keep the last shown
    // values.
    TWitsInputSettings s = shown_;
    s.TcpEnabled = RigTcpOn->isChecked();
    s.Host = RigHost->text().trimmed();
    s.Port = RigPort->value();
    s.SerialEnabled = RigSerialOn->isChecked();
    s.SerialPort = RigSerialPort->currentText().trimmed();
    s.SerialBaud = RigBaud->currentData().toInt();
    s.Units = TRigUnits(RigUnits->currentData().toInt());
    double null = s.NullValue;
    // An unreadable null value keeps the previous one here; Apply reports it on its own.
    if (ReadNumber(RigNull->text(), null))
        s.NullValue = null;
    s.SilenceSeconds = RigSilence->value();
    for (int i = 0; i < kRigQuantityCount; ++i) {
        // A cell that does not read as 1..9999 keeps the previous item number.
        if (const std::optional<int> item = ReadItem(RigItems->item(i, kItemColumn)->text()))
            s.Items[size_t(i)] = *item;
    }
    return s;
}

void TRigFeedSettingsPage::Apply() {
    // Settings has already dropped bad entries silently, so the null value and the code cells are
    // checked again from their raw text.
    const TWitsInputSettings s = Settings();
    // The host is checked even when TCP is off; it is trimmed, so only an inner space or an empty
    // field fails.
    if (s.Host.isEmpty() || s.Host.contains(u' ')) {
        ShowWarning(kCaption, QStringLiteral("Адрес станции \"%1\" не подходит: введите имя или "
                                             "адрес IP.")
                                  .arg(s.Host));
        return;
    }
    double null = 0;
    if (!ReadNumber(RigNull->text(), null)) {
        ShowWarning(kCaption, QStringLiteral("Значение \"нет данных\" должно быть числом."));
        return;
    }
    for (int i = 0; i < kRigQuantityCount; ++i) {
        if (!ReadItem(RigItems->item(i, kItemColumn)->text())) {
            ShowWarning(kCaption, QStringLiteral("Код WITS \"%1\" величины \"%2\" не подходит: "
                                                 "введите четыре цифры, например 0110.")
                                      .arg(RigItems->item(i, kItemColumn)->text(),
                                           RigQuantityName(TRigQuantity(i))));
            return;
        }
    }
    // A serial port is required only while serial input is on.
    if (s.SerialEnabled && s.SerialPort.isEmpty()) {
        ShowWarning(kCaption, QStringLiteral("Выберите COM порт станции ГТИ."));
        return;
    }
    // shown_ takes the new values before the save, so the page keeps them even if the write fails.
    shown_ = s;
    if (!SaveWitsInputSettings(formFile_, s))
        ShowWarning(kCaption, QStringLiteral("Не удалось записать настройки в %1.").arg(formFile_));
    // Emitted whatever the save's result was.
    emit Applied(s);
}
