#pragma once

#include "core/gaz/GazReader.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

// CSV of logging data for spreadsheets and other programs: RFC 4180 (CRLF line ends, fields
// quoted where they hold a comma, a quote or a line break), UTF-8, a comma between fields and a
// decimal point. One header row; then one row per record: the local time as
// YYYY-MM-DDTHH:MM:SS, then the percentage of every named slot with up to 5 decimals.

// Column names of the 18 percentage slots, one per slot; an empty name leaves the slot out.
// Without a logging table every slot is written as range1 ... range18.
QStringList GazDefaultSlotNames();
// The slots named after the logging ranges in table order (position n fills slot n): a range
// without a name is called rangeN after its slot, slots beyond the table stay empty.
QStringList GazSlotNames(const QStringList& rangeNames);

// "2009-12-31T23:59:58"
QString GazMomentText(const QDate& date, const QTime& time);

class TGazCsv {
public:
    // slotNames: 18 entries (fewer: the rest are empty), empty = no column for that slot.
    explicit TGazCsv(const QStringList& slotNames);

    QByteArray Header() const;
    void AppendRow(QByteArray& out, const TGazSample& sample) const;

private:
    QStringList names;
    QList<int> columns; // the slot of every column after the time
};

struct TGazConversion {
    qint64 Rows = 0;             // records written
    qint64 BadRecords = 0;       // records left out because they make no sense
    qint64 TrailingBytes = 0;    // bytes of an incomplete last record, not read
    QStringList Notes;           // texts of the above, each naming the file
    QList<TGazProblem> Problems; // the first of the records left out, in full
    QString Error;               // the input or the output failed; empty when all was written

    bool Complete() const { return Error.isEmpty() && BadRecords == 0; }
};

// Writes the CSV of a whole .gaz file to `out`, chunk by chunk; `progress` (optional) is told
// the records read so far and the record count after every chunk.
TGazConversion ConvertGazToCsv(const QString& gazFileName, QIODevice& out,
                               const QStringList& slotNames,
                               const std::function<void(qint64, qint64)>& progress = {});
