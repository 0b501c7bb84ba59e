#pragma once

#include "core/link/SupplyReadings.h"

#include <QByteArray>
#include <QString>

#include <array>

// The set code range offered to the operator with its captions.
struct TBPAttriutes {
    qint32 MinCode = 0;
    qint32 MaxCode = 0;
    QString MinLabel;
    QString MaxLabel;
    QString Unit;
};

// The model of the supplies: per channel the set code (written to the board, kept in
// Power.cfg), the last reading, the coefficients to physical values, the offered range and the
// captions. Touched on the main thread only.
class TPower : public TSupplyReadingSink {
public:
    TPower();

    // A reading from the link: StoreReadCode.
    void StoreReading(TPowerChannel channel, qint16 code) override { StoreReadCode(channel, code); }

    // Store a reading / a set code when it lies in the channel's own accepted range.
    bool StoreReadCode(TPowerChannel channel, qint16 code);
    bool StoreSetCode(TPowerChannel channel, qint16 code);

    // Physical values, floor-rounded to three decimals: floor(code * k * 1000) * 0.001.
    long double ReadValue(TPowerChannel channel) const;
    long double SetValue(TPowerChannel channel) const;

    qint16 ReadCode(TPowerChannel channel) const { return channels_[channel].ReadCode; }
    qint16 SetCode(TPowerChannel channel) const { return channels_[channel].SetCode; }
    float KRead(TPowerChannel channel) const { return channels_[channel].KRead; }
    float KSet(TPowerChannel channel) const { return channels_[channel].KSet; }
    const TBPAttriutes& Attr(TPowerChannel channel) const { return channels_[channel].Attr; }
    const QString& Name(TPowerChannel channel) const { return channels_[channel].Name; }

    // The set codes as Power.cfg holds them: eleven little-endian 16-bit codes in channel order,
    // each 0x0A byte stored as 0x0D 0x0A (the file is a Windows text stream).
    QByteArray SettingsFileBytes() const;

private:
    friend bool ParsePowerSettings(TPower& power, const QByteArray& stored);

    struct Channel {
        qint16 ReadCode = 0;
        qint16 SetCode = 0;
        float KRead = 0.0f;
        float KSet = 0.0f;
        TBPAttriutes Attr;
        QString Name;
    };
    std::array<Channel, kPowerChannelCount> channels_;
};

// Power.cfg lies in the working folder (files/WorkDir.h).
// Fills the set codes from Power.cfg; true when the file was read. A missing file is created
// with the current codes (false); one that is there but cannot be read is left as it is (false);
// a short file keeps the defaults past its end and is rewritten.
bool LoadPowerSettings(TPower& power);
// The file's bytes without the file: takes the set codes they hold as loading does (no range
// test; a channel past a short file's end, or a lone trailing byte, keeps its code). True when
// the bytes held all eleven codes; loading rewrites a file that did not.
bool ParsePowerSettings(TPower& power, const QByteArray& stored);
// Writes all set codes to Power.cfg; false when the file cannot be written.
bool SavePowerSettings(const TPower& power);
