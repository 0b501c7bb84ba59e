#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <initializer_list>
#include <utility>

// Logging data records written by hand, field by field, as the bit patterns of their
// little-endian float32 words: word 0 the date, word 1 the time, word 2 + n the percentage of
// slot n. Words not given are 0.
inline QByteArray GazRecordBytes(std::initializer_list<std::pair<int, quint32>> words) {
    QByteArray record(80, '\0');
    for (const auto& [index, bits] : words)
        qToLittleEndian(bits, record.data() + 4 * index);
    return record;
}

namespace gazbits {
constexpr quint32 kDate20091231 = 0x47b22f80; // 91231
constexpr quint32 kDate20100101 = 0x47c38280; // 100101
constexpr quint32 kTime235958 = 0x41bcc433;   // 23.5958
constexpr quint32 kTime000001 = 0x38d1b717;   // 0.0001
constexpr quint32 k12_34567 = 0x414587dd;
constexpr quint32 k87_65432 = 0x42af4f03;
constexpr quint32 k0_00001 = 0x3727c5ac;
constexpr quint32 k100_99999 = 0x42c9ffff;
constexpr quint32 kHalf = 0x3f000000;
} // namespace gazbits

// Two records of a run over the turn of the year: 31 December 2009 23:59:58 and 1 January 2010
// 00:00:01, the percentages cut to 5 decimals as the logging cycle writes them.
inline QByteArray TwoGazRecords() {
    using namespace gazbits;
    return GazRecordBytes({{0, kDate20091231}, {1, kTime235958}, {2, k12_34567}, {3, k87_65432}}) +
           GazRecordBytes(
               {{0, kDate20100101}, {1, kTime000001}, {2, k100_99999}, {4, kHalf}, {19, k0_00001}});
}

// The CSV of TwoGazRecords() without names: exactly these bytes.
inline QByteArray TwoGazRecordsCsv() {
    return "time,range1,range2,range3,range4,range5,range6,range7,range8,range9,range10,range11,"
           "range12,range13,range14,range15,range16,range17,range18\r\n"
           "2009-12-31T23:59:58,12.34567,87.65432,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
           "2010-01-01T00:00:01,100.99999,0,0.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.00001\r\n";
}

// ktd.dat of ranges with these names only (Windows-1251 bytes; every other field zero), as the
// converter reads the names of a run's ranges.
inline QByteArray NamedRangesKtd(std::initializer_list<const char*> names) {
    constexpr int kRecordSize = 59;
    constexpr int kNameOffset = 20;
    QByteArray file(4 + kRecordSize * static_cast<int>(names.size()), '\0');
    qToLittleEndian<qint32>(static_cast<qint32>(names.size()), file.data());
    int k = 0;
    for (const char* name : names)
        std::memcpy(file.data() + 4 + kRecordSize * k++ + kNameOffset, name, std::strlen(name));
    return file;
}
