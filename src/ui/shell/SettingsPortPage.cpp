#include "ui/shell/SettingsWindow.h"

#include "core/files/WorkDir.h"
#include "core/link/DeviceLink.h"
#include "core/shell/PortChoice.h"
#include "core/shell/StartupOptions.h"
#include "core/spectrum/SpectrumAxes.h"
#include "ui/shell/SettingsPageParts.h"
#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSerialPortInfo>
#include <QSettings>
#include <QVBoxLayout>

#include <functional>

// The page "Настройка": the serial port, the scan's commands and the spectrum's smoothing.

namespace {

const QString kPortKey = QStringLiteral("ComComboBox2.Text");
// The port a device link names before anyone has chosen one.
const QString kLinkDefaultPort = QStringLiteral("COM1");

// The port list is read again whenever the operator opens it: ports come and go.
class PortComboBox : public QComboBox {
public:
    PortComboBox(std::function<void()> beforePopup, QWidget* parent)
        : QComboBox(parent), beforePopup_(std::move(beforePopup)) {}

protected:
    void showPopup() override {
        beforePopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforePopup_;
};

QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return names;
}

} // namespace

QWidget* TSetupMidiChildForm::BuildSetupPage() {
    auto* portGroup = new QGroupBox(QStringLiteral("Порт  связи"));
    auto* portLayout = new QVBoxLayout(portGroup);
    portLayout->setContentsMargins(4, 2, 4, 4);
    ComComboBox2 = new PortComboBox([this] { RefreshPorts(); }, portGroup);
    ComComboBox2->setObjectName(QStringLiteral("ComComboBox2"));
    SetHint(ComComboBox2, QStringLiteral("Позволяет выбрать COM порт для связи с ДИРОН."));
    connect(ComComboBox2, &QComboBox::activated, this,
            [this](int index) { ChoosePort(ComComboBox2->itemText(index)); });
    portLayout->addWidget(ComComboBox2);

    // Read by the spectrum chart's drawing.
    JvXPCheckbox2 = SettingsCheckBox("JvXPCheckbox2", QStringLiteral("Сглаживание спектра"), false,
                                     SettingsLogHint(), nullptr);
    connect(JvXPCheckbox2, &QCheckBox::toggled, this, [this](bool on) {
        if (spectrumChart_)
            spectrumChart_->SetSmoothing(on);
    });
    return SettingsPageOf(QList<QWidget*>{portGroup} + CommandGroups(kSetupPage) +
                          QList<QWidget*>{JvXPCheckbox2});
}

void TSetupMidiChildForm::ChooseStartPort() {
    // A link that names a port other than its own default was told one before (the command
    // line, or whoever owns the instrument): that port stays for this run.
    QString told = StartupPortName();
    if (told.isEmpty() && link_.PortName() != kLinkDefaultPort)
        told = link_.PortName();
    link_.SetPortName(StartPortName(told, StoredPortName(), SystemPortNames(), link_.PortName()));
    RefreshPorts();
}

QString TSetupMidiChildForm::StoredPortName() const {
    QSettings settings(WorkFilePath(FormFileName()), QSettings::IniFormat);
    return settings.value(FormSection() + u'/' + kPortKey).toString();
}

void TSetupMidiChildForm::RefreshPorts() {
    const QStringList names = OfferedPortNames(SystemPortNames(), link_.PortName());
    QSignalBlocker block(ComComboBox2);
    ComComboBox2->clear();
    ComComboBox2->addItems(names);
    ComComboBox2->setCurrentIndex(names.indexOf(link_.PortName()));
}

void TSetupMidiChildForm::ChoosePort(const QString& name) {
    if (name.isEmpty())
        return;
    // An open port is closed and opened again under the new name.
    link_.SetPortName(name);
    // Remembered for the next start at once.
    QSettings settings(WorkFilePath(FormFileName()), QSettings::IniFormat);
    settings.setValue(FormSection() + u'/' + kPortKey, name);
    settings.sync();
}
