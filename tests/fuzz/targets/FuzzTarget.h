#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One hostile input of the program (a reply stream, a table file) and the checks that hold
// whatever the bytes are. The same entry points run under libFuzzer (tests/fuzz, clang) and in
// the corpus replay of the normal build (gcc), so every corpus file and every fixed reproducer is
// replayed on each test run.
//
// A target is one file in tests/fuzz/targets that ends with
//     DIRON_FUZZ_TARGET(name) { ...use data and size, check with FuzzCheck... }
// and whose seeds lie in tests/fuzz/corpus/<name>/.

// Thrown by FuzzCheck: an invariant of the program does not hold for this input.
struct FuzzInvariantBroken {
    std::string what;
};

// Throws FuzzInvariantBroken with the text unless the condition holds. Inline: the targets check
// every point of large tables.
inline void FuzzCheck(bool condition, const char* what) {
    if (!condition) [[unlikely]]
        throw FuzzInvariantBroken{what};
}
inline void FuzzCheck(bool condition, const QString& what) {
    if (!condition) [[unlikely]]
        throw FuzzInvariantBroken{what.toStdString()};
}

// The floats are the same to the bit (NaNs and the sign of zero included).
inline bool SameBits(float a, float b) {
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}

// A text file's fault: "<fileName>, строка N: what is wrong", N a line of the text.
void FuzzCheckFault(const QString& error, const QString& fileName, const QByteArray& text);

using FuzzEntry = void (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;
    FuzzEntry entry;
};

// Every target linked into the program, in no particular order.
const std::vector<FuzzTarget>& FuzzTargets();
// The target of that name; nullptr when none is linked.
const FuzzTarget* FindFuzzTarget(const char* name);

struct FuzzRegistration {
    FuzzRegistration(const char* name, FuzzEntry entry);
};

#define DIRON_FUZZ_TARGET(name)                                                                    \
    static void FuzzEntry_##name(const std::uint8_t* data, std::size_t size);                      \
    static const FuzzRegistration fuzzRegistration_##name(#name, FuzzEntry_##name);                \
    static void FuzzEntry_##name(const std::uint8_t* data, std::size_t size)
