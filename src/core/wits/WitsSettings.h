#pragma once

#include "core/wits/WitsFrame.h"

#include <QString>

#include <optional>

// What the WITS output does, as the settings page "WITS" edits it and SetupForm.cfg keeps it
// (section [Wits]).
struct TWitsSettings {
    static constexpr int kMaxHeartbeatMs = 30000; // receivers drop a source silent for 30 s
    static constexpr int kDefaultPort = 12000;
    static constexpr int kDefaultMaxReceivers = 16;
    static constexpr int kMaxReceiversLimit = 1000;

    bool TcpEnabled = false;
    QString Address = QStringLiteral("0.0.0.0"); // listening address; 0.0.0.0 for every one
    int Port = kDefaultPort;
    int MaxReceivers = kDefaultMaxReceivers; // connected at once; the next are refused
    TWitsFrameOptions Frame;                 // vendor item 1984 and the null value
    int HeartbeatMs = 20000;                 // a heartbeat after this long without another frame
    bool SerialEnabled = false;
    QString SerialPort;    // system name or full path
    int SerialBaud = 9600; // 8N1, no flow control

    // The heartbeat period as the output uses it: 1 ms ... 30 s.
    int EffectiveHeartbeatMs() const;
    bool operator==(const TWitsSettings& other) const;
};

// The listening address and port of "[ADDR:]PORT" ("12000", "127.0.0.1:12000", "[::1]:12000");
// nothing when the text is not one.
struct TWitsListen {
    QString Address;
    int Port = 0;
};
std::optional<TWitsListen> ParseWitsListen(const QString& text);

// Reads the [Wits] section of an INI file; what is missing or unreadable keeps its default.
TWitsSettings LoadWitsSettings(const QString& filePath);
// Writes the [Wits] section and flushes the file; false when it could not be written.
bool SaveWitsSettings(const QString& filePath, const TWitsSettings& settings);
