#pragma once

#include <QString>

#include <array>
#include <optional>

// The rig's quantities read from the drilling recorder's WITS level 0 feed (record 1, time based).
enum class TRigQuantity : int {
    Date = 0,     // 0105 YYMMDD (YYYYMMDD is understood too)
    Time,         // 0106 HHMMSS
    Activity,     // 0107: 2 drilling, 3 connection, 4 reaming, 7 circulating, 8/9 trip in/out
    BitDepth,     // 0108 bit depth, measured
    HoleDepth,    // 0110 hole depth, measured
    Rop,          // 0113 rate of penetration, average
    Spm1,         // 0123 pump 1 strokes per minute
    Spm2,         // 0124
    Spm3,         // 0125
    FlowIn,       // 0130 mud flow in
    CumStrokes,   // 0137 cumulative pump strokes
    LagStrokes,   // 0138 lag strokes, as the rig computes them
    ReturnsDepth, // 0139 depth of the returns (the lagged depth, as the rig computes it)
};
inline constexpr int kRigQuantityCount = 13;

// The item number (RRII: record and item, e.g. 108 for 0108) of every quantity as a recorder sends
// it by default.
std::array<int, kRigQuantityCount> DefaultRigItems();
// "Глубина забоя" and so on, for the settings page.
QString RigQuantityName(TRigQuantity quantity);

// The unit system of the feed: WITS level 0 carries no units, so the source's system is a setting.
enum class TRigUnits : int {
    Metric = 0, // m, m/h, L/min
    Feet = 1,   // ft, ft/h, gal/min
};

// What the WITS input does, as the settings page "Буровая" edits it and SetupForm.cfg keeps it
// (section [WitsIn]).
struct TWitsInputSettings {
    static constexpr int kDefaultPort = 10021;

    bool TcpEnabled = false;
    QString Host = QStringLiteral("127.0.0.1"); // the recorder: a name or an address
    int Port = kDefaultPort;
    bool SerialEnabled = false;
    QString SerialPort;
    int SerialBaud = 9600;
    TRigUnits Units = TRigUnits::Metric;
    // A value equal to it means "no data". -9999 and -999.25, the two nulls seen in the field, are
    // taken as no data whatever this is.
    double NullValue = -9999.0;
    std::array<int, kRigQuantityCount> Items = DefaultRigItems();
    int SilenceSeconds = 60; // a feed silent this long leaves the depth unknown

    bool operator==(const TWitsInputSettings& other) const;
};

// The recorder of "HOST:PORT" ("10.0.0.5:10021", "edr.local:10021", "[fe80::1]:10021");
// nothing when the text is not one.
struct TWitsSource {
    QString Host;
    int Port = 0;
};
std::optional<TWitsSource> ParseWitsSource(const QString& text);

// Reads the [WitsIn] section of an INI file; what is missing or unreadable keeps its default.
TWitsInputSettings LoadWitsInputSettings(const QString& filePath);
// Writes the [WitsIn] section and flushes the file; false when it could not be written.
bool SaveWitsInputSettings(const QString& filePath, const TWitsInputSettings& settings);
