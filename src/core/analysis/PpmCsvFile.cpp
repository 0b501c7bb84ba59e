/*
 * Appends one line to a run's concentration file so that every line in it stays whole. The tail
 * search finds the last line end, anything after it is cut off, a header goes first when nothing
 * whole is left, and the write is pushed to the disk. The file name comes from the run's data file
 * name.
 */
#include "core/analysis/PpmCsvFile.h"

#include "core/files/FileSync.h"

#include <QFile>

namespace {

// Size of each backward read. For example, a 150 KiB tail with no line end takes reads of 64, 64
// and 22 KiB.
constexpr qint64 kTailChunk = 64 * 1024;

// The size of the file's whole lines: up to and including its last line end (0 when it has none).
qint64 WholeLinesSize(QFile& file) {
    qint64 end = file.size();
    // Usually the file ends with its last line's end: one byte tells.
    if (end > 0) {
        char last = 0;
        if (!file.seek(end - 1) || !file.getChar(&last))
            return -1;
        if (last == '\n')
            return end;
    }
    // For example, the 5-byte file "h\nabc" gives start 0 and the newline at 1, so 2 bytes are
    // whole and "abc" is cut.
    while (end > 0) {
        const qint64 start = end > kTailChunk ? end - kTailChunk : 0;
        if (!file.seek(start))
            return -1;
        const QByteArray chunk = file.read(end - start);
        if (chunk.size() != end - start)
            return -1;
        const qsizetype newline = chunk.lastIndexOf('\n');
        if (newline >= 0)
            return start + newline + 1;
        end = start;
    }
    return 0;
}

} // namespace

TPpmAppendResult AppendPpmCsvLine(const QString& path, const QByteArray& header,
                                  const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return TPpmAppendResult::CannotOpen;
    qint64 whole = WholeLinesSize(file);
    if (whole < 0)
        return TPpmAppendResult::Failed;
    if (whole != file.size() && !file.resize(whole))
        return TPpmAppendResult::Failed;
    if (!file.seek(whole))
        return TPpmAppendResult::Failed;

    QByteArray text;
    if (whole == 0)
        text = header + '\n';
    text += line + '\n';
    // A short write is cut back to the whole lines, so the file is left as before.
    if (file.write(text) != text.size()) {
        file.resize(whole);
        return TPpmAppendResult::Failed;
    }
    return SyncFileToDisk(file) ? TPpmAppendResult::Written : TPpmAppendResult::NotSynced;
}

QString PpmCsvFileName(const QString& gazFileName) {
    QString base = gazFileName;
    // Only a trailing ".gaz" in any case is dropped: "run.dat" gives "run.dat.ppm.csv".
    if (base.endsWith(QStringLiteral(".gaz"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".ppm.csv");
}
