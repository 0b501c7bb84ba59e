// Converting a 30-day logging run to CSV: 864,000 records (one every 3 s), about 69 MB of .gaz.
// Prints the time and rate of reading alone and of the whole conversion (read, decode, format,
// write), in MB of input per second. The run is written first, so it is read from the page
// cache: the figures are what the conversion itself costs, not the disk.
#include "DriftingGazRun.h"
#include "core/gaz/GazCsv.h"
#include "core/gaz/GazReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr qint64 kRecords = 864000;
constexpr qint64 kMsPerRecord = 3000;
const QDateTime kStart(QDate(2010, 1, 1), QTime(0, 0, 0), Qt::UTC); // no zone lookups

// Wall time and the rate it gives, and the processor time of this process (the machine may be
// shared).
void Report(const char* what, qint64 inputBytes, double seconds, std::clock_t cpuStart) {
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%-36s %8.2f s %10.1f MB/s %8.2f s processor\n", what, seconds,
                inputBytes / 1e6 / seconds, cpu);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString gaz = dir.filePath(QStringLiteral("run.gaz"));
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    if (!dir.isValid() || !WriteDriftingGazRun(gaz, kRecords, kStart, kMsPerRecord)) {
        std::fprintf(stderr, "cannot write the run in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const qint64 inputBytes = QFile(gaz).size();
    std::printf("%lld records, %.1f MB of .gaz in %s\n", static_cast<long long>(kRecords),
                inputBytes / 1e6, qPrintable(dir.path()));

    QElapsedTimer clock;
    std::clock_t cpuStart = std::clock();
    clock.start();
    TGazReader reader(gaz);
    QList<TGazSample> samples;
    qint64 read = 0;
    if (reader.Open()) {
        while (!reader.AtEnd() && reader.ReadChunk(8192, samples)) {
            read += samples.size();
            samples.clear();
        }
    }
    Report("read and decode", inputBytes, clock.nsecsElapsed() / 1e9, cpuStart);

    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    cpuStart = std::clock();
    clock.restart();
    const TGazConversion result = ConvertGazToCsv(gaz, out, GazDefaultSlotNames());
    out.close();
    const double seconds = clock.nsecsElapsed() / 1e9;
    Report("convert to CSV (target under 5 s)", inputBytes, seconds, cpuStart);
    std::printf("%lld rows, %.1f MB of CSV%s\n", static_cast<long long>(result.Rows),
                QFile(csv).size() / 1e6,
                result.Complete() && read == kRecords ? "" : ", INCOMPLETE");
    return result.Complete() ? 0 : 1;
}
