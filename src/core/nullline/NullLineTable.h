#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

class TCodePackage;

// One mass range of the null-line table: the masses it covers, their mass codes and whether the
// null line is subtracted there (Subtract 1, "Да") or the spectrum is left as measured (0, "Нет").
// Masses outside every range are always subtracted.
//
// On file the record is 17 bytes without padding, little-endian: StartMass, EndMass, StartCode,
// EndCode as 32-bit floats (the codes are whole numbers), then the Subtract byte.
class TNullLine {
public:
    static constexpr int kRecordSize = 17;
    using Record = std::array<unsigned char, kRecordSize>;

    float StartMass() const { return startMass_; }
    float EndMass() const { return endMass_; }
    float StartCode() const { return startCode_; }
    float EndCode() const { return endCode_; }
    quint8 Subtract() const { return subtract_; }

    // Writes all five fields; never refuses, it corrects instead:
    //   StartMass  not above 0                                 -> 0.05
    //   EndMass    not above 0 or not above StartMass           -> StartMass + 0.05
    //   StartCode  not above 0 or not below 4096                -> 1
    //   EndCode    not above 0, above 4096 or not above StartCode -> StartCode + 1
    void Set(float startMass, float endMass, float startCode, float endCode, quint8 subtract);

    Record ToRecord() const;
    // The fields exactly as stored (loading takes only the masses and the flag from them).
    static TNullLine FromRecord(const unsigned char* bytes);

private:
    float startMass_ = 0.05f;
    float endMass_ = 0.1f;
    float startCode_ = 1.0f;
    float endCode_ = 2.0f;
    quint8 subtract_ = 1;
};

// The program's one table of null-line ranges, at most 60, in the order of the null-line grid
// and of NullLineData.dat. Used only from the user-interface thread.
//
// Index rules: insert takes an index below 0 as 0 and one above the count as the count; change
// takes an index below 0 as 0 and does nothing at or past the count; delete and move do nothing
// for an index that names no record.
//
// The codes of a range come from its masses through the calibration (FindMassScale and
// MassToCode, end mass first): a mass no calibrated range covers shows the coverage box and gets
// code 0, which the record's setter corrects.

constexpr int kNullLineTableLimit = 60;

// NullLineData.dat in the working folder: int32 count, then the raw 17-byte records. Loading
// appends the file's records through InsertNullLine (so the codes are recomputed and records
// past the sixtieth raise the limit box); false only when the file can neither be opened nor
// created. Saving replaces the file whole: a failed save leaves the previous file as it was and
// returns false after its warning.
// A file that is there but cannot be read is kept: saving leaves it as it is (and succeeds)
// until an insert, change, delete or move has changed the table.
bool LoadNullLineTable();
bool SaveNullLineTable();

// The file's bytes without the file: appends their ranges as loading does (the same rules and
// boxes), and the bytes a save writes.
void ParseNullLineTable(const QByteArray& bytes);
QByteArray NullLineTableBytes();

unsigned NullLineCount();
// The record at i; i must name a record.
const TNullLine& NullLineAt(int i);
// The codes truncated to whole numbers, and the flag; 0 for an index that names no record.
int NullLineStartCode(int i);
int NullLineEndCode(int i);
quint8 NullLineSubtract(int i);

// Inserts a range before position index. True when it was inserted; false when the table is full
// (after the limit box) or on an unexpected failure (after its error box).
bool InsertNullLine(int index, float startMass, float endMass, quint8 subtract);
// Rewrites the range at index. True also when index is past the count (nothing to change).
bool ChangeNullLine(int index, float startMass, float endMass, quint8 subtract);
// Removes the range at index. True also when nothing was removed.
bool DeleteNullLine(int index);
// Exchanges the range at index with the one above (up) or below it. True when exchanged; then
// *selectRow (if given) receives the neighbour's index, where the grid's selection follows the
// moved range. Only the table in memory changes; the file follows with the next save.
bool MoveNullLine(int index, bool up, int* selectRow = nullptr);

// Empties the table in memory (the file is not touched).
void ClearNullLineTable();

// "Установить": the current spectrum becomes the null line. The largest intensity of each code
// over the pass history becomes its baseline (under PackageLock); then every range marked "Нет"
// gets baseline 0 over its codes, so its spectrum stays as measured.
void SetNullLine(TCodePackage& package);
