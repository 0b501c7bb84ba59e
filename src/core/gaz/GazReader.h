#pragma once

#include "core/gaz/GazRecord.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>

// One record of a .gaz file as a moment and its percentages.
struct TGazSample {
    qint64 Number = 0; // 1-based position of the record in its file
    QDate Date;        // local date and time of the moment the record was written
    QTime Time;
    std::array<float, kGazPercentSlots> Percent{};

    QDateTime At() const { return QDateTime(Date, Time); }
};

// The moments of many samples as seconds since the epoch. Asking the time zone for every record
// is slow (a 30-day run has 864,000); the offset from UTC is asked once per hour of the local
// clock and kept, as zones change their offset on the hour.
class TGazLocalClock {
public:
    qint64 SecondsSinceEpoch(const QDate& date, const QTime& time);

private:
    qint64 hourKey = -1;
    int offsetSeconds = 0;
};

// Why a record cannot be taken: the fields as stored make no sense.
struct TGazProblem {
    enum TKind { NotADate, NotATime, NotANumber, NotAPercentage };
    qint64 Number = 0; // 1-based record number
    TKind Kind = NotADate;
    int Slot = -1; // the percentage slot (0 ... 17) for NotANumber / NotAPercentage, else -1
    float Value = 0.0F;
};

// The sense of one record's fields: the sample, or what is wrong with it. The date must be a
// calendar date of 2000 ... 2099 in the (year - 2000) * 10000 + month * 100 + day form, the time
// a time of day in the hour + minute / 100 + second / 10000 form (to the float's precision), and
// every percentage a finite value of 0 ... 101.
bool DecodeGazSample(const TGazRecord& record, qint64 number, TGazSample& sample,
                     TGazProblem& problem);

// Reads a .gaz file in chunks of whole 80-byte records, so that a caller can show progress and
// keep only what it needs. Bytes after the last whole record (a record cut short, for example
// when the program was stopped while writing) are reported by TrailingBytes() and never read.
// A record whose fields make no sense is left out and reported; the records around it are read
// as usual. The record count is taken when the file is opened: a file that a running logging
// cycle keeps appending to is read up to that point.
class TGazReader {
public:
    explicit TGazReader(const QString& fileName);
    // Reads the bytes of a device already open for reading (a buffer in memory, for one), named
    // fileName in the texts. The device outlives the reader.
    TGazReader(QIODevice& device, const QString& fileName);

    // False when the file cannot be opened; ErrorText() then names it and the reason.
    bool Open();

    const QString& FileName() const { return fileName; }
    qint64 RecordCount() const { return recordCount; }
    qint64 TrailingBytes() const { return trailingBytes; }
    qint64 RecordsRead() const { return recordsRead; }
    bool AtEnd() const { return recordsRead >= recordCount; }

    // Reads up to `count` further records and appends the sensible ones to `samples`. False when
    // the file fails to read (ErrorText() says so); the samples appended before stay valid.
    bool ReadChunk(qint64 count, QList<TGazSample>& samples);

    // The records left out so far; the first kKeptProblems are kept in full.
    static constexpr int kKeptProblems = 100;
    qint64 BadRecordCount() const { return badRecordCount; }
    const QList<TGazProblem>& Problems() const { return problems; }

    // Every remark on the file so far as text: one line per kept problem, one for the problems
    // beyond those, one for an incomplete last record.
    QStringList NoteTexts() const;
    const QString& ErrorText() const { return errorText; }

private:
    QString fileName;
    QFile file;
    QIODevice* device; // the file, or the device given
    qint64 recordCount = 0;
    qint64 trailingBytes = 0;
    qint64 recordsRead = 0;
    qint64 badRecordCount = 0;
    QList<TGazProblem> problems;
    QByteArray buffer;
    QString errorText;
};
