#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>

// One record of a logging data file (.gaz): 80 bytes, little-endian float32, no file header.
//   offset 0: date, (year - 2000) * 10000 + month * 100 + day (60305 for 5 March 2006)
//   offset 4: time, hour + minute / 100 + second / 10000 (9.0703 for 09:07:03)
//   offset 8 + 4n: percentage of logging range n (n = 0 ... 17), cut to 5 decimals; 0 when the
//   table has no range n.
// A logging run appends one record per cycle to the file named after the run's start.
inline constexpr int kGazRecordSize = 80;
inline constexpr int kGazPercentSlots = 18;

struct TGazRecord {
    float Date = 0.0F;
    float Time = 0.0F;
    std::array<float, kGazPercentSlots> Percent{};
};

// The date and time fields of a moment (local time).
float GazDateField(const QDate& date);
float GazTimeField(const QTime& time);

// The record of a moment: the percentages of table positions 0 ... 17 (fewer given: the rest
// are 0; more given: the rest are not recorded), each cut as floor(percent * 100000) * 0.00001.
TGazRecord MakeGazRecord(const QDateTime& at, const float* percents, int count);

QByteArray EncodeGazRecord(const TGazRecord& record);
// The fields of 80 bytes as stored (no check of their sense).
TGazRecord DecodeGazRecord(const char* bytes);

// The name of a run's data file: day-month-(year-2000)_hour_minute_second.gaz, decimal numbers
// without leading zeros (5 March 2006, 09:07:03 gives "5-3-6_9_7_3.gaz").
QString GazFileName(const QDateTime& at);
