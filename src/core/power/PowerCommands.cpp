/*
 * Maps each power channel and switch to its command code and texts, and builds the link commands
 * the power window sends. A write or switch becomes a one-frame command whose result passes the
 * success or failure text to `report`. "All on" is a single command whose `Next` callback hands
 * out the grid-order writes and then the switch, reporting each frame's text when the next call
 * brings its answer. `SendPowerCommand` and `BeginPowerCommand` send directly rather than
 * queueing: one waits for the reply, the other does not. The reading panels pair channels with
 * status-bar slots and prefixes for `PowerReadingText`.
 */
#include "core/power/PowerCommands.h"

#include "core/link/DeviceLink.h"
#include "core/link/ReplyTypes.h"
#include "core/text/FloatText.h"
#include "core/text/LittleEndian.h"

#include <utility>
#include <vector>

namespace {

// Indexed by TPowerChannel.
const std::array<TPowerWrite, kPowerChannelCount>& Writes() {
    // The rows must stay in `TPowerChannel` order because `PowerWriteOf` indexes by the enum
    // value; a moved row would send one channel's code under another channel's command.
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
    // A channel has a reading exactly when `ReadingReplyOf` returns a non-null reply for it.
    return ReadingReplyOf(channel) != nullptr;
}

const TPowerWrite& PowerWriteOf(TPowerChannel channel) {
    // There is no bounds test, so `channel` must be a valid `TPowerChannel` below
    // `kPowerChannelCount`.
    return Writes()[size_t(channel)];
}

const TPowerSwitchInfo& PowerSwitchOf(TPowerSwitch which) {
    // The rows follow `TPowerSwitch` order (AllOn, AllOff, NakalOn, NakalOff), since `which` is
    // used directly as the index.
    static const std::array<TPowerSwitchInfo, 4> switches = {{
        {CmdPowerOn, u"Блок включен!"_qs, u"Сбой включения!"_qs, u"Включить все блоки"_qs},
        {CmdPowerOff, u"Блок выключен!"_qs, u"Сбой выключения!"_qs, u"Выключить все блоки"_qs},
        {CmdNakalOn, u"Накал включен!"_qs, u"Сбой вкл. накала!"_qs, u"Включить накал катода"_qs},
        {CmdNakalOff, u"Накал выключен!"_qs, u"Сбой выкл. накала!"_qs,
         u"Отключить накал катода"_qs},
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

namespace {

// Every power frame shares the unit address, time-out and attempt count; the switches leave the
// payload empty.
TLinkFrame PowerFrame(quint8 command, QByteArray payload = {}) {
    return {PowerUnitAddress, command, std::move(payload), kPowerTimeoutMs, kPowerAttempts};
}

QByteArray SetCodePayload(const TPower& power, TPowerChannel channel) {
    QByteArray payload;
    // The set code goes out as two little-endian bytes, so code 160 becomes 0xA0 0x00.
    AppendLE<qint16>(payload, power.SetCode(channel));
    return payload;
}

// A command of one frame whose result is reported with its two texts.
TLinkCommand ReportedFrame(QString name, TLinkFrame frame, QString success, QString failure,
                           TPowerReport report, TPowerDone done) {
    return SingleFrameCommand(std::move(name), std::move(frame),
                              [success = std::move(success), failure = std::move(failure),
                               report = std::move(report),
                               done = std::move(done)](const TCommandResult& result) {
                                  // A cancelled command reports nothing, but `done` still gets its
                                  // result. Any other outcome reports the success text when
                                  // answered and the failure text otherwise.
                                  if (result.Outcome != TCommandOutcome::Cancelled && report)
                                      report(result.Answered() ? success : failure);
                                  if (done)
                                      done(result);
                              });
}

} // namespace

bool QueuePowerWrite(TDeviceLink& link, const TPower& power, TPowerChannel channel,
                     TPowerReport report, TPowerDone done) {
    const TPowerWrite& write = PowerWriteOf(channel);
    return link.QueueCommand(
        ReportedFrame(QString::fromLatin1(write.ActionName),
                      PowerFrame(write.Command, SetCodePayload(power, channel)), write.Success,
                      write.Failure, std::move(report), std::move(done)));
}

bool QueuePowerSwitch(TDeviceLink& link, TPowerSwitch which, TPowerReport report, TPowerDone done) {
    const TPowerSwitchInfo& info = PowerSwitchOf(which);
    // The command number is added to the name so that each switch command gets its own name.
    return link.QueueCommand(ReportedFrame(u"PowerSwitch"_qs + QString::number(info.Command),
                                           PowerFrame(info.Command), info.Success, info.Failure,
                                           std::move(report), std::move(done)));
}

bool QueueSwitchAllPowerOn(TDeviceLink& link, const TPower& power, TPowerReport report,
                           TPowerDone done) {
    // The codes as they are when the operator switches on; the frames go out in grid order, then
    // the switch. Each result is reported as it comes.
    std::vector<TLinkFrame> frames;
    // `texts[i]` holds the two result texts of `frames[i]`, so the two vectors must grow together.
    std::vector<std::pair<QString, QString>> texts;
    for (TPowerChannel channel : kPowerGridChannels) {
        const TPowerWrite& write = PowerWriteOf(channel);
        frames.push_back(PowerFrame(write.Command, SetCodePayload(power, channel)));
        texts.emplace_back(write.Success, write.Failure);
    }
    const TPowerSwitchInfo& on = PowerSwitchOf(TPowerSwitch::AllOn);
    frames.push_back(PowerFrame(on.Command));
    texts.emplace_back(on.Success, on.Failure);

    TLinkCommand command;
    command.Name = u"PowerAllOn"_qs;
    // `report` is copied rather than moved because it is used again below. With eleven writes and
    // the switch, the first call (no answer yet) returns frame 0 and sets `sent` to 1. The second
    // call reports `texts[0]` and returns frame 1. The thirteenth call reports the switch's text
    // and ends the sequence. `lastAnswered` must be empty on the first call, because `texts[sent -
    // 1]` would otherwise read before the start.
    command.Next = [frames = std::move(frames), texts = std::move(texts), report, sent = size_t(0)](
                       std::optional<bool> lastAnswered) mutable -> std::optional<TLinkFrame> {
        if (lastAnswered && report)
            report(*lastAnswered ? texts[sent - 1].first : texts[sent - 1].second);
        if (sent == frames.size())
            return std::nullopt;
        return frames[sent++];
    };
    command.Done = std::move(done);
    if (!link.QueueCommand(std::move(command)))
        return false;
    // The restoring text is shown only once the link has accepted the command; a refused queue
    // reports nothing.
    if (report)
        report(PowerRestoringText());
    return true;
}

QString PowerWritePendingText(const TPower& power, TPowerChannel channel) {
    // For the anode this gives "Запись: Анод ...".
    return u"Запись: "_qs + power.Name(channel) + u" ..."_qs;
}

QString PowerSwitchPendingText(TPowerSwitch which) {
    return PowerSwitchOf(which).Hint + u" ..."_qs;
}

const std::array<TPowerReadingPanel, 9>& PowerReadingPanels() {
    // The filament step and period have no reading, so they get no panel. The trailing blank in
    // the ВЭУ prefix is part of the text shown.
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
    // Prefix, value and unit are joined with no blank, e.g. "Uион=" + "-10" + "(B)".
    return panel.Prefix + PowerValueText(power.ReadValue(panel.Channel), locale) +
           power.Attr(panel.Channel).Unit;
}
