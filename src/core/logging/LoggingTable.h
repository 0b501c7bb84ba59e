#pragma once

#include "core/logging/LoggingRange.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

// The program's one table of logging ranges (KarotTable), at most 30, in the order of the ranges
// grid's rows. A range's position is also its series on the logging chart, its slot in the .gaz
// record and its sample window in the logging run. Used only from the user-interface thread.
//
// Masses become codes through the calibration: MassToCode(mass, FindMassScale(mass)), asked with
// the mass as given, before the mass setters hold it to their limits. A mass that no calibration
// range covers keeps the range out of the table (after the lookup's own error box).

constexpr int kKarotTableLimit = 30;

// ktd.dat in the working folder: int32 count, then the raw 59-byte records. Loading appends the
// file's records through InsertKarotRecord (codes are recomputed, refused records are skipped); a
// missing file is created empty. False only when the file can neither be opened nor created.
// A file that is there but cannot be read is kept: saving leaves it as it is (and succeeds)
// until an insert, change, delete or move has changed the table.
bool LoadKarotTable();
// Replaces ktd.dat with the whole table. The new content replaces the file only when every byte
// is written: a failed save (after its box) returns false and leaves the previous file whole.
bool SaveKarotTable();

// The file's bytes without the file: appends their ranges as loading does (the same rules and
// boxes), and the bytes a save writes.
void ParseKarotTable(const QByteArray& bytes);
QByteArray KarotTableBytes();

// Inserts a range before position (a position past the end appends). False when the table is
// full (after the box "Превышен лимит записей!"), when a mass is not calibrated, or when the
// percent (0 <= p < 101) or the intensity (>= 0) is refused; nothing is inserted then.
bool InsertKarotRecord(int position, float startMass, float endMass, qint32 resolution,
                       const QString& name, float embedding, qint32 color, float percent,
                       float intensity, quint8 inKarot, quint8 inSum, quint8 reserved);
// Rewrites the range at index in place; Percent, Intensity and Reserved stay. False when index
// names no range or a mass is not calibrated. An embedding not above 0 keeps the old one.
bool ChangeKarotRecord(int index, float startMass, float endMass, qint32 resolution,
                       const QString& name, qint32 color, float embedding, quint8 inKarot,
                       quint8 inSum);
// Removes the range at index; the later ranges move up. An index that names no range changes
// nothing (true).
bool DeleteKarotRecord(int index);

enum class KarotMove { Down = 0, Up = 1 };
// Exchanges the range at index with its upper (direction 1) or lower (0) neighbour and gives the
// neighbour's index in *selectRow (the grid's row to select). Up on the first range, down on the
// last and any move in an empty table change nothing and succeed; any other direction, or an
// index that names no range, fails. Only the table in memory changes.
bool MoveKarotRecord(int index, int direction, int* selectRow = nullptr);

// Empties the table in memory (the file is not touched).
void ClearKarotTable();

int KarotCount();
// The range at i; i must name a range.
const TKarrotData& KarotAt(int i);

// One field of range i; 0 (or an empty name) for an index that names no range.
qint32 KarotColor(int i);
QString KarotName(int i);
float KarotEmbedding(int i);
float KarotPercent(int i);
float KarotIntensity(int i);
quint8 KarotInKarot(int i);
quint8 KarotInSum(int i);
quint32 KarotStartCode(int i);
quint32 KarotEndCode(int i);

// The field's setter on range i; false for an index that names no range.
bool SetKarotPercent(int i, float value);
bool SetKarotIntensity(int i, float value);

// The ranges grid (GridKarot). Row k shows range k.
enum KarotGridColumn {
    kKarotColStartMass = 0,
    kKarotColEndMass = 1,
    kKarotColResolution = 2,
    kKarotColName = 3,
    kKarotColColor = 4, // painted in the range's colour, no text
    kKarotColEmbedding = 5,
    kKarotColSeparator = 6, // painted separator, no text
    kKarotColPercent = 7,   // emptied by filling, written by the logging cycle
    kKarotColInKarot = 8,
    kKarotColInSum = 9,
    kKarotColIntensity = 10, // written by the logging cycle only
    kKarotGridColumns = 11,
};

// The texts that filling the grid writes into columns 0 ... 9 of row i: the masses and the
// embedding cut to 3 decimals (28.05 stored as 28.0499992 shows "28,049" under a Russian locale),
// the resolution, the name, empty texts in the colour, separator and percent columns, and "Да" /
// "Нет" for InKarot and InSum equal to 1. Column 10 (the intensity) is left as it is.
QStringList KarotGridTexts(int i, const QLocale& locale = QLocale());

// The values the ranges window's editors show for range i. A choice is item 0 ("Да") when its
// flag is not 0 and item 1 ("Нет") when it is 0.
struct TKarotEditorValues {
    float StartMass = 0.0f;
    float EndMass = 0.0f;
    qint32 Resolution = 0;
    QString Name;
    qint32 Color = 0;
    float Embedding = 0.0f;
    int InKarotChoice = 1;
    int InSumChoice = 1;
};
TKarotEditorValues KarotEditorValues(int i);
