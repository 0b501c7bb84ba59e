#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the gas concentration records of a run (.ppm.csv): UTF-8, comma-separated, a header
// line of column names, then one line per cycle whose first field is the local time with its
// offset, 2026-12-16T20:50:27+03:00. Columns are found by name; a reader ignores those it does
// not know. Errors name the file and the line (the header is line 1).
//
// A last line without its line end is torn: the program writing the file stopped in the middle
// of it (a power loss). It is not read; the reading ends there as at the end of the file, and
// TornLine() says which line was left out.
class TPpmCsvReader {
public:
    TPpmCsvReader(QIODevice& in, QString fileName);

    // False when the first line is not the header of such a file (no "time" column first).
    bool ReadHeader();
    const QStringList& Columns() const { return columns_; }
    // The notes before the header ("# calibration: ...", "# depth unit: ft"), as they stand.
    const QList<QByteArray>& HeaderNotes() const { return headerNotes_; }
    // The position of a column; -1 when the file has none of that name.
    int Column(const QString& name) const { return int(columns_.indexOf(name)); }

    // The next record: its time (seconds since 1970 UTC, and the time's text) and its fields,
    // as many as the header has. False at the end (AtEnd()) or when the line is torn or its time
    // is not a time (ErrorText()). The fields stay valid until the next call.
    bool ReadRow();
    bool AtEnd() const { return atEnd_; }
    qint64 LineNumber() const { return line_; }
    qint64 Seconds() const { return seconds_; }
    QByteArrayView TimeText() const { return fields_.value(0); }
    QByteArrayView Field(int column) const { return fields_[column]; }
    const QList<QByteArrayView>& Fields() const { return fields_; }

    // The torn last line left out (0 when there is none) and what to tell about it:
    // "FILE, line N: no line end (the writing stopped in it); left out".
    qint64 TornLine() const { return tornLine_; }
    QString TornLineText() const;

    const QString& ErrorText() const { return error_; }
    // Sets ErrorText() to "FILE, line N: what", for a caller's check of a field.
    void Fail(const QString& what);

private:
    // The longest line read, its end of line included.
    static constexpr qint64 kLongestLine = 64 * 1024;
    // The next line into lineBuffer_, its end of line included, at most kLongestLine - 1 bytes;
    // its length, or -1 after a read error.
    qint64 ReadLine();

    QIODevice& in_;
    QString fileName_;
    QStringList columns_;
    QList<QByteArray> headerNotes_;
    QByteArray lineBuffer_;
    QList<QByteArrayView> fields_;
    qint64 line_ = 0;
    qint64 seconds_ = 0;
    bool atEnd_ = false;
    qint64 tornLine_ = 0;
    QString error_;
};

// A concentration cell: a number, or missing (empty: not measured; "<3.2": below the detection
// limit); false when it is neither.
bool PpmCellValue(QByteArrayView cell, double& value);

// "2026-12-16T20:50:27+03:00" (or "...Z") as seconds since 1970 UTC; false when it is not such a
// time.
bool PpmTimeSeconds(QByteArrayView text, qint64& seconds);
