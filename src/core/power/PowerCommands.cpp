#include "core/power/PowerCommands.h"

#include "core/link/DeviceLink.h"
#include "core/link/ReplyTypes.h"
#include "core/text/FloatText.h"
#include "core/text/LittleEndian.h"

namespace {

// Indexed by TPowerChannel.
const std::array<TPowerWrite, kPowerChannelCount>& Writes() {
    static const std::array<TPowerWrite, kPowerChannelCount> writes = {{
        {CmdWriteAmissi, "ActionWriteAmissi", u"Запись эмиссии!"_qs, u"Сбой записи эмиссии!"_qs},
        {CmdWriteIoniz, "ActionWriteIoniz", u"Запись ионизатора!"_qs,
         u"Сбой записи ионизатора!"_qs},
        {CmdWriteAnod, "ActionWriteAnod", u"Запись анода!"_qs, u"Сбой записи анода!"_qs},
        {CmdWriteLinza, "ActionWriteLinza", u"Запись линзы!"_qs, u"Сбой записи линзы!"_qs},
        {CmdWriteLambda, "ActionWriteLambda", u"Запись лямбды!"_qs, u"Сбой записи лямбды!"_qs},
        {CmdWriteDiafr, "ActionWriteDiafr", u"Запись диафрагмы!"_qs, u"Сбой записи диафрагмы!"_qs},
        {CmdWriteVau, "ActionWriteVAU", u"Запись ВЭУ!"_qs, u"Сбой записи ВЭУ!"_qs},
        {CmdWriteKonvers, "ActionWriteKonvers", u"Запись конв. эл.!"_qs,
         u"Сбой записи конв. эл.!"_qs},
        {CmdWriteStepInakala, "ActionWriteStepInakala", u"Запись шаг накала!"_qs,
         u"Сбой записи шаг накала!"_qs},
        {CmdWriteTauINakala, "ActionWriteTauINakala", u"Запись пер.накала!"_qs,
         u"Сбой записи пер.накала!"_qs},
        {CmdWriteInakala, "ActionWriteInakala", u"Запись I накала!"_qs,
         u"Сбой записи I накала!"_qs},
    }};
    return writes;
}

} // namespace

bool PowerChannelHasReading(TPowerChannel channel) {
    return ReadingReplyOf(channel) != nullptr;
}

const TPowerWrite& PowerWriteOf(TPowerChannel channel) {
    return Writes()[size_t(channel)];
}

const TPowerSwitchInfo& PowerSwitchOf(TPowerSwitch which) {
    static const std::array<TPowerSwitchInfo, 4> switches = {{
        {CmdPowerOn, u"Блок включен!"_qs, u"Сбой включения!"_qs},
        {CmdPowerOff, u"Блок выключен!"_qs, u"Сбой выключения!"_qs},
        {CmdNakalOn, u"Накал включен!"_qs, u"Сбой вкл. накала!"_qs},
        {CmdNakalOff, u"Накал выключен!"_qs, u"Сбой выкл. накала!"_qs},
    }};
    return switches[size_t(which)];
}

QString PowerRestoringText() {
    return u"Восстановление значений!"_qs;
}

bool SendPowerCommand(TDeviceLink& link, quint8 command) {
    return link.SendCommand(PowerUnitAddress, command, nullptr, 0, kPowerTimeoutMs, kPowerAttempts,
                            true);
}

bool BeginPowerCommand(TDeviceLink& link, quint8 command, std::function<void(bool)> done) {
    return link.BeginCommand(PowerUnitAddress, command, nullptr, 0, kPowerTimeoutMs, kPowerAttempts,
                             true, std::move(done));
}

bool WritePowerChannel(TDeviceLink& link, const TPower& power, TPowerChannel channel) {
    unsigned char payload[2];
    WriteLE<qint16>(payload, power.SetCode(channel));
    return link.SendCommand(PowerUnitAddress, PowerWriteOf(channel).Command, payload,
                            sizeof payload, kPowerTimeoutMs, kPowerAttempts, true);
}

QString WritePowerChannelReport(TDeviceLink& link, const TPower& power, TPowerChannel channel) {
    const TPowerWrite& write = PowerWriteOf(channel);
    return WritePowerChannel(link, power, channel) ? write.Success : write.Failure;
}

QString SwitchPowerReport(TDeviceLink& link, TPowerSwitch which, bool* ok) {
    const TPowerSwitchInfo& info = PowerSwitchOf(which);
    const bool sent = SendPowerCommand(link, info.Command);
    if (ok)
        *ok = sent;
    return sent ? info.Success : info.Failure;
}

bool SwitchAllPowerOn(TDeviceLink& link, const TPower& power,
                      const std::function<void(const QString&)>& report) {
    report(PowerRestoringText());
    for (TPowerChannel channel : kPowerGridChannels)
        report(WritePowerChannelReport(link, power, channel));
    bool ok = false;
    const QString result = SwitchPowerReport(link, TPowerSwitch::AllOn, &ok);
    report(result);
    return ok;
}

const std::array<TPowerReadingPanel, 9>& PowerReadingPanels() {
    static const std::array<TPowerReadingPanel, 9> panels = {{
        {pcAmissi, TStatusBar::Status, 0, u"Iэм="_qs},
        {pcIoniz, TStatusBar::Status, 1, u"Uион="_qs},
        {pcAnod, TStatusBar::Status, 2, u"Uан="_qs},
        {pcLinza, TStatusBar::Status, 3, u"Uлин="_qs},
        {pcDiafr, TStatusBar::Status, 4, u"Uдиаф="_qs},
        {pcVau, TStatusBar::StatusBar2, 0, u"Uвэу= "_qs},
        {pcKonvers, TStatusBar::StatusBar2, 1, u"Uкон="_qs},
        {pcLambda, TStatusBar::StatusBar2, 2, u"Uлям="_qs},
        {pcInakala, TStatusBar::StatusBar2, 3, u"Iнак="_qs},
    }};
    return panels;
}

QString PowerValueText(long double value, const QLocale& locale) {
    return FormatGeneral(value, locale);
}

QString PowerReadingText(const TPower& power, const TPowerReadingPanel& panel,
                         const QLocale& locale) {
    return panel.Prefix + PowerValueText(power.ReadValue(panel.Channel), locale) +
           power.Attr(panel.Channel).Unit;
}
