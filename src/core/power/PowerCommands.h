#pragma once

#include "core/link/LinkCommand.h"
#include "core/power/PowerModel.h"

#include <QLocale>
#include <QString>

#include <array>
#include <functional>

class TDeviceLink;

// The power supply's commands as the power window sends them: every one goes to
// PowerUnitAddress with a time-out of 100 ms, one attempt and the checksum. A write carries the
// channel's set code as a 16-bit little-endian payload; the switches carry nothing. Success is a
// valid reply frame of any type.

// The channels in the order of the power window's grid rows 1 ... 11; "all on" restores the set
// codes in the same order before it switches the supplies on.
constexpr std::array<TPowerChannel, kPowerChannelCount> kPowerGridChannels = {
    pcIoniz,  pcAnod,   pcLinza,   pcKonvers,     pcVau,        pcDiafr,
    pcLambda, pcAmissi, pcInakala, pcStepInakala, pcTauINakala,
};

// The board reports every channel but the filament step and its period.
bool PowerChannelHasReading(TPowerChannel channel);

// The write command of a channel and the texts its write action shows.
struct TPowerWrite {
    quint8 Command;
    const char* ActionName; // ActionWriteIoniz, ...
    QString Success;
    QString Failure;
};
const TPowerWrite& PowerWriteOf(TPowerChannel channel);

// The four switches of the supplies and of the cathode filament.
enum class TPowerSwitch { AllOn, AllOff, NakalOn, NakalOff };
struct TPowerSwitchInfo {
    quint8 Command;
    QString Success;
    QString Failure;
    QString Hint; // what the switch does, as its action's hint says
};
const TPowerSwitchInfo& PowerSwitchOf(TPowerSwitch which);

// Shown before "all on" restores the set codes.
QString PowerRestoringText();

// One power command without payload, waited for (tools and tests); true when a reply came.
bool SendPowerCommand(TDeviceLink& link, quint8 command);
// The same without waiting: `done` gets the result when the exchange has ended. False when
// another exchange is under way (nothing is sent then). The polling's read queries.
bool BeginPowerCommand(TDeviceLink& link, quint8 command, std::function<void(bool)> done);

// The operator's power commands, queued on the link: each goes out when the link is free, and
// `report` gets the text of each frame's result as it comes (none when the command is
// cancelled); `done` the end of the whole command. False when the same command is still pending
// (nothing is queued then).
using TPowerReport = std::function<void(const QString& text)>;
using TPowerDone = std::function<void(const TCommandResult& result)>;

// Sends the channel's set code as it is now with the channel's write command.
bool QueuePowerWrite(TDeviceLink& link, const TPower& power, TPowerChannel channel,
                     TPowerReport report, TPowerDone done = {});
// One switch command.
bool QueuePowerSwitch(TDeviceLink& link, TPowerSwitch which, TPowerReport report,
                      TPowerDone done = {});
// Switches everything on, one sequence that nothing interleaves: reports PowerRestoringText()
// at once, writes the eleven set codes as they are now in grid order (a failed write does not
// stop the sequence), then sends the "all on" command. The outcome is that of the last command.
bool QueueSwitchAllPowerOn(TDeviceLink& link, const TPower& power, TPowerReport report,
                           TPowerDone done = {});

// What the result panel shows while a command goes out.
QString PowerWritePendingText(const TPower& power, TPowerChannel channel);
QString PowerSwitchPendingText(TPowerSwitch which);

// Where the main window mirrors the readings: panels 0 ... 4 of Status and 0 ... 3 of
// StatusBar2, each prefix + value + unit with no blank between value and unit.
enum class TStatusBar { Status, StatusBar2 };
struct TPowerReadingPanel {
    TPowerChannel Channel;
    TStatusBar Bar;
    int Panel;
    QString Prefix;
};
const std::array<TPowerReadingPanel, 9>& PowerReadingPanels();

// The physical value as the operator sees it (general form, the locale's decimal separator).
QString PowerValueText(long double value, const QLocale& locale = QLocale());
// "Uион=-10(B)" and the like.
QString PowerReadingText(const TPower& power, const TPowerReadingPanel& panel,
                         const QLocale& locale = QLocale());
