#pragma once

#include "core/files/RecordTableFile.h"
#include "core/files/WorkDir.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

// Guards a table's file that was there but could not be read (no permission, locked by another
// program, a bad sector): the table then holds less than the file, so saving leaves the file
// as it is until the operator has changed the table in this run.
class TTableFileKeeper {
public:
    void Loaded(TTableFileLoad result) { keep_ = result == TTableFileLoad::Unreadable; }
    void Changed() { keep_ = false; }
    void Cleared() { keep_ = false; }
    bool MayReplace() const { return !keep_; }

private:
    bool keep_ = false;
};

// One of the program's tables of ranges with its file in the working folder: the records, in the
// order of the grid and of the file, the keeper of a file that could not be read, and the file's
// name and texts. Each table has one, made on first use, and its own rules for what it inserts;
// the edits here are those the tables make alike, and each marks the file as changed (see
// TTableFileKeeper) when it changes the table.
template <typename T> class TKeptTable {
public:
    TKeptTable(QString fileName, TRecordFileTexts texts)
        : fileName_(std::move(fileName)), texts_(std::move(texts)) {}
    TKeptTable(const TKeptTable&) = delete;
    TKeptTable& operator=(const TKeptTable&) = delete;

    int Count() const { return static_cast<int>(records_.size()); }
    bool Names(int i) const { return IsRecordIndex(records_, i); }
    // The record at i; i must name a record.
    const T& At(int i) const {
        Q_ASSERT(Names(i));
        return records_[static_cast<size_t>(i)];
    }
    // One field of the record at i; its zero value for an index that names no record.
    template <typename V> V Field(int i, V (T::*field)() const) const {
        return Names(i) ? (At(i).*field)() : V{};
    }

    // The records themselves, for the edits a table makes its own way; such an edit that changes
    // the table calls MarkChanged().
    std::vector<T>& Records() { return records_; }
    void MarkChanged() { keeper_.Changed(); }

    // Inserts record before index, which names a record or is the count. It may throw as the
    // vector does; the caller shows its box.
    void Insert(int index, const T& record) {
        records_.insert(records_.begin() + index, record);
        keeper_.Changed();
    }

    // Removes the record at index (EraseRecord).
    bool Delete(int index, const QString& caption) {
        if (Names(index))
            keeper_.Changed();
        return EraseRecord(records_, index, caption);
    }

    // Moves the record at index one place up or down (SwapRecords).
    bool Move(int index, bool up, int* selectRow) {
        const bool moved = SwapRecords(records_, index, up ? index - 1 : index + 1, selectRow);
        if (moved)
            keeper_.Changed();
        return moved;
    }

    void Clear() {
        records_.clear();
        keeper_.Cleared();
    }

    // Changes the record at index (the first one for an index below 0) through write, which
    // gives false when a setter refused a value. True, changing nothing, when index names no
    // record; false after the error box (caption) of an unexpected failure.
    template <typename Write> bool Change(int index, const QString& caption, Write write) {
        if (index < 0)
            index = 0;
        if (!Names(index))
            return true;
        keeper_.Changed();
        try {
            return write(records_[static_cast<size_t>(index)]);
        } catch (const std::exception&) {
            ShowError(caption, kRecordChangeError);
            return false;
        }
    }

    // Loads the file through insert and tells the keeper how the file was found. False when
    // there was no file (the next save makes it).
    bool Load(const std::function<void(const T&)>& insert) {
        const TTableFileLoad loaded = LoadRecordTable<T>(WorkFilePath(fileName_), texts_, insert);
        keeper_.Loaded(loaded);
        return loaded != TTableFileLoad::NotCreated;
    }

    // Saves the table, unless the keeper keeps a file that could not be read (true then).
    bool Save() const {
        if (!keeper_.MayReplace())
            return true;
        return SaveRecordTable(WorkFilePath(fileName_), records_, texts_);
    }

    // A file's bytes without the file: their records go through insert as loading's do.
    void Parse(const QByteArray& bytes, const std::function<void(const T&)>& insert) const {
        ParseRecordTable<T>(bytes, texts_, insert);
    }

    // The bytes a save writes.
    QByteArray Bytes() const { return RecordTableContent(records_); }

private:
    std::vector<T> records_;
    TTableFileKeeper keeper_;
    QString fileName_;
    TRecordFileTexts texts_;
};
