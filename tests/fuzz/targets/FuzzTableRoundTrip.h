#pragma once

// The save and load round trip of the record tables (calibration, logging ranges, null line):
// each file is a count and the records, and a table that has been saved and loaded once is
// settled, so saving and loading it again changes nothing.

#include "FuzzTarget.h"

#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QByteArray>

#include <vector>

// One table of the program: its size, its records as a save stores them, the bytes a save
// writes, and emptying and loading it from a file's bytes.
template <typename Record> struct FuzzRecordTable {
    int (*count)();
    Record (*record)(int i);
    QByteArray (*bytes)();
    void (*clear)();
    void (*parse)(const QByteArray& bytes);
};

template <typename Record>
std::vector<Record> FuzzTableRecords(const FuzzRecordTable<Record>& table) {
    std::vector<Record> records;
    for (int i = 0; i < table.count(); ++i)
        records.push_back(table.record(i));
    return records;
}

// The bytes a save writes, checked to be the count and the records.
template <typename Record>
QByteArray FuzzSaveAndCheckBytes(const FuzzRecordTable<Record>& table,
                                 const std::vector<Record>& records) {
    const QByteArray saved = table.bytes();
    QByteArray want;
    AppendLE<qint32>(want, qint32(records.size()));
    for (const auto& r : records)
        want.append(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
    FuzzCheck(saved == want, "the saved file is not the count and the records");
    return saved;
}

// The table emptied and loaded from the bytes; the number of boxes the loading showed.
template <typename Record>
qsizetype FuzzReloadTable(const FuzzRecordTable<Record>& table, const QByteArray& bytes) {
    table.clear();
    ScopedMessageRecorder boxes;
    table.parse(bytes);
    return boxes.recorder.boxes.size();
}

// The settled table saves to its count and records and loads back the same records. With
// `quiet`, that load shows no box but the empty file's warning of an empty table.
template <typename Record>
void FuzzCheckSettledTable(const FuzzRecordTable<Record>& table, bool quiet) {
    const std::vector<Record> settled = FuzzTableRecords(table);
    const qsizetype boxes = FuzzReloadTable(table, FuzzSaveAndCheckBytes(table, settled));
    if (quiet)
        FuzzCheck(boxes == (settled.empty() ? 1 : 0), "loading a settled table showed a box");
    FuzzCheck(FuzzTableRecords(table) == settled, "a settled table loads back different");
}
