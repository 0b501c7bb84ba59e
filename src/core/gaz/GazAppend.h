#pragma once

#include "core/files/FileSync.h"

#include <QByteArray>
#include <QString>

enum class TGazAppendResult {
    Written,    // the record is in the file and on the disk
    NotSynced,  // the record is in the file, but the disk did not confirm it
    CannotOpen, // the file could not be opened: nothing written
    Failed,     // the write failed: the file keeps its whole records only
};

// Pushes a file's writes to the disk; false when that fails.
using TGazFileSync = bool (*)(QFile& file);

// Appends one record to the .gaz file at path (created when missing) and syncs it to the disk
// with `sync`. A file that ends in part of a
// record (a crash during an earlier write) is first cut back to its whole records, so that every
// record stays at its place; a write that fails is cut back off the same way. A whole record
// whose sync fails stays.
TGazAppendResult AppendGazRecord(const QString& path, const QByteArray& record,
                                 TGazFileSync sync = SyncFileToDisk);
