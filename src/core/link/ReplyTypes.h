#pragma once

#include "core/link/CommandFrame.h"
#include "core/link/SupplyReadings.h"

#include <array>
#include <cstddef>

constexpr quint8 ReplyCycleMark = 0;
constexpr quint8 ReplySpectrumData = 1;
// Supply readings: a read query is answered in the reply type of its own number, the filament
// current (CmdReadInakala) in a type of its own.
constexpr quint8 ReplyAmissiReading = CmdReadAmissi;
constexpr quint8 ReplyIonizReading = CmdReadIoniz;
constexpr quint8 ReplyAnodReading = CmdReadAnod;
constexpr quint8 ReplyLinzaReading = CmdReadLinza;
constexpr quint8 ReplyDiafrReading = CmdReadDiafr;
constexpr quint8 ReplyVauReading = CmdReadVau;
constexpr quint8 ReplyKonversReading = CmdReadKonvers;
constexpr quint8 ReplyLambdaReading = CmdReadLambda;
constexpr quint8 ReplyFilamentReading = 140;
constexpr quint8 ReplyStatusWord = 204;

// What a reply carries, and so what the link does with it.
enum class TReplyAction {
    CycleMark,    // the board has completed a pass over the points; the payload is not looked at
    SpectrumData, // records of 6 bytes (32-bit float value, 16-bit word); a shorter rest is ignored
    Reading,      // one 16-bit code read back from a supply channel
    StatusWord,   // one 16-bit word, accepted and not used
};

constexpr int kAnyPayload = -1;

struct TReplyType {
    quint8 Type;
    TReplyAction Action;
    int PayloadSize;                  // the payload length it must have, or kAnyPayload
    TPowerChannel Channel = pcAmissi; // a reading: the channel it is stored into
    quint8 Query = 0;                 // a reading: the read command it answers
};

constexpr TReplyType ReadingReply(quint8 type, TPowerChannel channel, quint8 query) {
    return {type, TReplyAction::Reading, 2, channel, query};
}

// Every reply the board may send; a frame of any other type is not a reply. The readings stand
// in the order the power polling asks for them; the filament step and its period have none.
inline constexpr std::array<TReplyType, 12> kReplyTypes = {{
    {ReplyCycleMark, TReplyAction::CycleMark, kAnyPayload},
    {ReplySpectrumData, TReplyAction::SpectrumData, kAnyPayload},
    ReadingReply(ReplyAmissiReading, pcAmissi, CmdReadAmissi),
    ReadingReply(ReplyIonizReading, pcIoniz, CmdReadIoniz),
    ReadingReply(ReplyAnodReading, pcAnod, CmdReadAnod),
    ReadingReply(ReplyLinzaReading, pcLinza, CmdReadLinza),
    ReadingReply(ReplyLambdaReading, pcLambda, CmdReadLambda),
    ReadingReply(ReplyDiafrReading, pcDiafr, CmdReadDiafr),
    ReadingReply(ReplyVauReading, pcVau, CmdReadVau),
    ReadingReply(ReplyKonversReading, pcKonvers, CmdReadKonvers),
    ReadingReply(ReplyFilamentReading, pcInakala, CmdReadInakala),
    {ReplyStatusWord, TReplyAction::StatusWord, 2},
}};

// The row of a reply type; nullptr when the type is not a reply.
constexpr const TReplyType* FindReplyType(quint8 type) {
    for (const TReplyType& reply : kReplyTypes) {
        if (reply.Type == type)
            return &reply;
    }
    return nullptr;
}

// A payload of n bytes is what the reply type needs.
constexpr bool PayloadFits(const TReplyType& reply, int n) {
    return reply.PayloadSize == kAnyPayload || n == reply.PayloadSize;
}

// The reading reply of a supply channel; nullptr for a channel the board does not report.
constexpr const TReplyType* ReadingReplyOf(TPowerChannel channel) {
    for (const TReplyType& reply : kReplyTypes) {
        if (reply.Action == TReplyAction::Reading && reply.Channel == channel)
            return &reply;
    }
    return nullptr;
}

constexpr std::size_t CountReadingReplies() {
    std::size_t count = 0;
    for (const TReplyType& reply : kReplyTypes)
        count += reply.Action == TReplyAction::Reading ? 1 : 0;
    return count;
}

// The read queries of the readings, in the table's order.
constexpr std::array<quint8, CountReadingReplies()> ReadingQueries() {
    std::array<quint8, CountReadingReplies()> queries{};
    std::size_t k = 0;
    for (const TReplyType& reply : kReplyTypes) {
        if (reply.Action == TReplyAction::Reading)
            queries[k++] = reply.Query;
    }
    return queries;
}
