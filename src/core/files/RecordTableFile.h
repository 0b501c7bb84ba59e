#pragma once

#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

// The program's tables of ranges (calibration, logging, null line) keep their files alike: an
// int32 count (little-endian), then the raw fixed-size records, in the table's order. Each table
// holds its records in a TKeptTable (core/files/KeptTable.h) with its own texts and captions for
// the boxes of its file.

struct TRecordFileTexts {
    // The warning that the file cannot be opened for reading.
    QString OpenCaption;
    QString CannotOpen;
    // The boxes of creating a missing file, of an empty file and of a read error.
    QString ReadCaption;
    QString CannotCreate;
    QString FileEmpty;
    QString ReadError;
    // A missing file that was created anew is also reported empty.
    bool EmptyBoxWhenCreated = false;
    // Saving: the warning (CannotCreate) when the file cannot be opened for writing.
    QString WriteCaption;
    // Saving: when the bytes could not all be written, an error box with these texts; with an
    // empty caption the same warning as a file that cannot be opened.
    QString SaveFailCaption{};
    QString SaveFail{};
};

// The texts of calibration and null-line files, named by what they hold in the genitive
// ("калибровки"): "Чтение файла калибровки", "Не удается открыть файл калибровки!", ...
TRecordFileTexts RecordFileTexts(const QString& ofWhat);

// What loading found of a table's file.
enum class TTableFileLoad {
    Read,       // read, also when empty or shorter than its count
    Created,    // it was missing and has been created empty
    Unreadable, // it is there but could not be opened, or reading it failed part way
    NotCreated, // it was missing and could not be created either
};

// Reads the table file at path and hands each whole record, in order, to insert (which applies
// the table's own rules and boxes). A missing file is created empty; one that exists but cannot
// be opened is left for the operator to look into, and its box says so instead of promising a
// new file. A count below 1 is an empty file; a file that ends before the count (or within a
// record) ends the reading silently; a read error shows its box and ends it.
TTableFileLoad LoadRecordTableFile(const QString& path, int recordSize,
                                   const TRecordFileTexts& texts,
                                   const std::function<void(const unsigned char* record)>& insert);

// A table file's bytes as loading reads them: fewer than four bytes or a count below 1 is an
// empty file (its box); otherwise the whole records up to the count go to insert, in order, and a
// short last record or bytes past the count are ignored. No file is touched.
void ParseRecordTableBytes(const QByteArray& bytes, int recordSize, const TRecordFileTexts& texts,
                           const std::function<void(const unsigned char* record)>& insert);

// Replaces the file at path with content as one step (see SaveWholeFile). False after its box
// when the file could not be written; the previous file then stays as it was.
bool SaveRecordTableFile(const QString& path, const QByteArray& content,
                         const TRecordFileTexts& texts);

// The records' image: the count, then each record's ToRecord() bytes.
template <typename T> QByteArray RecordTableContent(const std::vector<T>& records) {
    QByteArray content;
    content.reserve(4 + T::kRecordSize * static_cast<int>(records.size()));
    AppendLE<qint32>(content, static_cast<qint32>(records.size()));
    for (const T& d : records) {
        const typename T::Record r = d.ToRecord();
        content.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    return content;
}

template <typename T>
TTableFileLoad LoadRecordTable(const QString& path, const TRecordFileTexts& texts,
                               const std::function<void(const T&)>& insert) {
    return LoadRecordTableFile(path, T::kRecordSize, texts, [&insert](const unsigned char* record) {
        insert(T::FromRecord(record));
    });
}

template <typename T>
void ParseRecordTable(const QByteArray& bytes, const TRecordFileTexts& texts,
                      const std::function<void(const T&)>& insert) {
    ParseRecordTableBytes(bytes, T::kRecordSize, texts, [&insert](const unsigned char* record) {
        insert(T::FromRecord(record));
    });
}

template <typename T>
bool SaveRecordTable(const QString& path, const std::vector<T>& records,
                     const TRecordFileTexts& texts) {
    return SaveRecordTableFile(path, RecordTableContent(records), texts);
}

// The boxes of the tables' edits, alike in every table (each with the table's own caption).
inline const QString kRecordLimitText = QStringLiteral("Превышен лимит записей!");
inline const QString kRecordInsertError = QStringLiteral("Ошибка вставки записи");
inline const QString kRecordDeleteError = QStringLiteral("Ошибка удаления записи");
inline const QString kRecordChangeError = QStringLiteral("Ошибка изменения записи");

// The index rules the tables share.

template <typename T> bool IsRecordIndex(const std::vector<T>& table, int i) {
    return i >= 0 && i < static_cast<int>(table.size());
}

// Exchanges the records at index and neighbour and gives neighbour in *selectRow (if given): the
// row the grid's selection moves to so that it follows the moved record. False, changing
// nothing, when either index names no record.
template <typename T>
bool SwapRecords(std::vector<T>& table, int index, int neighbour, int* selectRow) {
    if (!IsRecordIndex(table, index) || !IsRecordIndex(table, neighbour))
        return false;
    std::swap(table[static_cast<size_t>(index)], table[static_cast<size_t>(neighbour)]);
    if (selectRow)
        *selectRow = neighbour;
    return true;
}

// Removes the record at index; the later records move up. True also when index names no record;
// false only after the error box (the table's caption) of an unexpected failure.
template <typename T> bool EraseRecord(std::vector<T>& table, int index, const QString& caption) {
    if (!IsRecordIndex(table, index))
        return true;
    try {
        table.erase(table.begin() + index);
        return true;
    } catch (const std::exception&) {
        ShowError(caption, kRecordDeleteError);
        return false;
    }
}
