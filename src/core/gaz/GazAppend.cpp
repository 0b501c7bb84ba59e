/*
 * Appends one fixed-size record to a .gaz file, first cutting off any partial record at the end so
 * that every record stays at a multiple of kGazRecordSize.
 */
#include "core/gaz/GazAppend.h"

#include "core/gaz/GazRecord.h"

#include <QFile>

TGazAppendResult AppendGazRecord(const QString& path, const QByteArray& record, TGazFileSync sync) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return TGazAppendResult::CannotOpen;
    const qint64 size = file.size();
    // E.g. with 80-byte records a 170-byte file has 160 whole bytes and is cut to 160.
    const qint64 whole = size - size % kGazRecordSize;
    if (whole != size && !(file.resize(whole) && file.seek(whole)))
        return TGazAppendResult::Failed;
    if (file.write(record) == record.size())
        return sync(file) ? TGazAppendResult::Written : TGazAppendResult::NotSynced;
    // A short write is cut back so the file again ends on a whole record.
    if (file.size() != whole)
        file.resize(whole);
    return TGazAppendResult::Failed;
}
