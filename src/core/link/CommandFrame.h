#pragma once

#include <QtGlobal>

#include <array>

// Units of the board and the commands of the frame protocol.
constexpr quint8 ScanUnitAddress = 65;
constexpr quint8 PowerUnitAddress = 6;

constexpr quint8 CmdInitBoard = 49;
constexpr quint8 CmdLoadPoints = 50;
constexpr quint8 CmdStartScan = 51;
constexpr quint8 CmdReadSpectrum = 52;
constexpr quint8 CmdStopScan = 53;
constexpr quint8 CmdRepeat = 57;

// Power supply commands: the read queries of the polling, the writes of a channel's set code
// (16-bit payload) and the switches. Which reply answers a read query is in ReplyTypes.h.
constexpr quint8 CmdReadAmissi = 17;
constexpr quint8 CmdReadIoniz = 19;
constexpr quint8 CmdReadAnod = 21;
constexpr quint8 CmdReadLinza = 23;
constexpr quint8 CmdReadDiafr = 25;
constexpr quint8 CmdReadVau = 27;
constexpr quint8 CmdReadKonvers = 29;
constexpr quint8 CmdReadLambda = 33;
constexpr quint8 CmdReadInakala = 204;
constexpr quint8 CmdWriteAmissi = 16;
constexpr quint8 CmdWriteIoniz = 18;
constexpr quint8 CmdWriteAnod = 20;
constexpr quint8 CmdWriteLinza = 22;
constexpr quint8 CmdWriteDiafr = 24;
constexpr quint8 CmdWriteVau = 26;
constexpr quint8 CmdWriteKonvers = 28;
constexpr quint8 CmdWriteLambda = 32;
constexpr quint8 CmdWriteStepInakala = 36;
constexpr quint8 CmdWriteTauINakala = 37;
constexpr quint8 CmdWriteInakala = 38;
constexpr quint8 CmdPowerOn = 34;
constexpr quint8 CmdPowerOff = 35;
constexpr quint8 CmdNakalOn = 39;
constexpr quint8 CmdNakalOff = 40;

// The frame, the same for commands and replies: 7F 7F 7F, unit, command or reply type, 16-bit
// little-endian payload length n, n bytes of payload, 16-bit checksum of everything before it.
constexpr unsigned char kFrameSync = 0x7F;
constexpr int kFrameHeaderSize = 7;
constexpr int kFrameOverhead = 9; // header and checksum
constexpr int kFrameBufferSize = 512;
constexpr int kMaxCommandPayload = 255;

// Sum of the bytes as unsigned 8-bit values, modulo 65536.
quint16 FrameChecksum(const unsigned char* bytes, int count);

// The command frame being sent and its retries.
class TCommandFrame {
public:
    using TBytes = std::array<unsigned char, kFrameBufferSize>;

    // Builds the frame; its length, or -1 for a payload longer than 255 bytes (header filled,
    // nothing to send).
    int Build(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
              bool withChecksum);
    // Turns the frame into its retry: CmdRepeat with the same length and payload, the checksum
    // over the header only.
    void MakeRetry();

    const TBytes& Bytes() const { return bytes_; }
    int Length() const { return length_; }

private:
    TBytes bytes_{};
    int length_ = 0;
    unsigned payloadSize_ = 0;
};
