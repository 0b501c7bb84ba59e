#pragma once

#include <QtGlobal>

// Power commands: time-out 100 ms, one attempt. Scan commands: 1000 ms, five attempts.
constexpr int kPowerTimeoutMs = 100;
constexpr int kPowerAttempts = 1;
constexpr int kScanTimeoutMs = 1000;
constexpr int kScanAttempts = 5;

// The time of n bytes of 10 bits at 115200 baud, in whole milliseconds: floor(n * 0.0868).
int ByteTimeMs(int n);
// The reply size the time-out allows for: 6 bytes for 49, 50, 51, 53, 55, 56; 300 for 52.
int ExpectedReplySize(quint8 command);
// How long one attempt waits: the command frame on the line, the caller's time-out and the
// expected reply on the line.
int AttemptTimeMs(int frameLength, int timeoutMs, quint8 command);
