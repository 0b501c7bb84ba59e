#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What an export to LAS came to. The LAS is written only when the whole input makes sense: a
// record that makes no sense, a line cut short or a time that goes back ends the export before
// the first byte of the LAS, and Error names the file and the record (or line). One fault is
// no reason to refuse: the last record or line torn by a stop of the program writing it (a
// power loss) is left out, the rest written, and a note says so.
struct TLasExport {
    qint64 Rows = 0;       // ~A lines written
    QString Error;         // empty when the whole LAS was written
    qint64 BadRecord = 0;  // the record (.gaz) or line (.ppm.csv) at fault; 0 when none
    QStringList Notes;     // what was left out of a LAS written, each naming the file and where
    qint64 TornRecord = 0; // the torn last record or line left out; 0 when none
    // The input makes sense but holds nothing the LAS takes (a depth log of a run that drilled
    // no new hole); Error says so.
    bool NothingToWrite = false;

    bool Done() const { return Error.isEmpty(); }
};

// Told the work done so far and the whole of it (the input is read twice: once to check it and
// find the first and last time, once to write).
using TLasProgress = std::function<void(qint64 done, qint64 total)>;
