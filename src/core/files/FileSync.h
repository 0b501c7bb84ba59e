#pragma once

class QFile;

// Pushes what was written to an open file through the operating system's cache to the disk, so
// that a power cut right after cannot lose it: the file's own buffer is flushed, then the
// system is asked to write the file's data (fsync on POSIX, FlushFileBuffers on Windows). False
// when either step fails.
bool SyncFileToDisk(QFile& file);
