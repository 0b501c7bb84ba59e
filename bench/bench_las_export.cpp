// Exporting a 30-day logging run to LAS: 1,728,000 records (one every 1.5 s; the .gaz keeps
// whole seconds, so the index steps by 1 and 2 s), five gases in the logging table of 18 slots.
// Prints the time of the .gaz export (two passes: check, then write) and of the export of the
// same run's gas concentration records (.ppm.csv), the sizes and the rates. The inputs are
// written first, so they are read from the page cache; the LAS goes to a file beside them.
#include "DriftingGazRun.h"
#include "core/export/GazLas.h"
#include "core/export/PpmCsvLas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr qint64 kRecords = 1728000;

const QDateTime kStart(QDate(2010, 1, 1), QTime(0, 0, 0));

bool WritePpmCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "time,C1,C2,C3,iC4,nC4,iC5,nC5,CO2,H2S,N2,O2,Ar,H2O,TG,resid,Wh,Bh,Ch,"
                       "h15,h16,h29,h30,h43,h44\n";
    for (qint64 k = 0; k < kRecords; ++k) {
        const QDateTime at = kStart.addSecs(k * 3 / 2);
        const double wave = static_cast<double>(k % 1000) / 1000.0;
        chunk += at.toOffsetFromUtc(3 * 3600).toString(Qt::ISODateWithMs).left(19).toLatin1() +
                 "+03:00," + QByteArray::number(10000.0 + 500.0 * wave, 'f', 1) + ',' +
                 QByteArray::number(800.0 + 50.0 * wave, 'f', 1) +
                 ",95.5,<2.1,12.4,,,400.0,<1.0,780000.0,209000.0,9300.0,1200.0,1.0912,"
                 "0.00123,7.35,12.6,,1200.5,1400,23.5,21.5,9.25,40.5\n";
        if (chunk.size() >= (1 << 20) || k + 1 == kRecords) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.flush();
}

template <typename Export>
void Measure(const char* what, const QString& input, const QString& output, Export exportTo) {
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        std::printf("%s: cannot write %s\n", what, qPrintable(output));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    const TLasExport result = exportTo(out);
    const bool written = result.Done() && out.commit();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double processor = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    if (!written) {
        std::printf("%s: failed: %s\n", what, qPrintable(result.Error));
        return;
    }
    const double inMb = QFileInfo(input).size() / 1e6;
    const double outMb = QFileInfo(output).size() / 1e6;
    std::printf("%-22s %lld rows  %7.1f MB in  %7.1f MB out  %6.2f s (%5.2f s processor)  "
                "%6.1f MB/s out\n",
                what, static_cast<long long>(result.Rows), inMb, outMb, seconds, processor,
                outMb / seconds);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString gaz = dir.filePath(QStringLiteral("run.gaz"));
    const QString csv = dir.filePath(QStringLiteral("run.ppm.csv"));
    if (!WriteDriftingGazRun(gaz, kRecords, kStart, 1500) || !WritePpmCsv(csv)) {
        std::printf("cannot write the run in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("30-day run, %lld records\n", static_cast<long long>(kRecords));
    TGazLasOptions options;
    options.RangeNames = {QStringLiteral("Метан"), QStringLiteral("Этан"), QStringLiteral("Пропан"),
                          QStringLiteral("Изобутан"), QStringLiteral("Бутан")};
    options.FromTable = true;
    Measure(".gaz, 5 ranges", gaz, dir.filePath(QStringLiteral("run5.las")),
            [&](QIODevice& out) { return ExportGazToLas(gaz, out, options); });
    Measure(".gaz, 18 slots", gaz, dir.filePath(QStringLiteral("run18.las")),
            [&](QIODevice& out) { return ExportGazToLas(gaz, out, TGazLasOptions{}); });
    Measure(".ppm.csv, 16 curves", csv, dir.filePath(QStringLiteral("ppm.las")),
            [&](QIODevice& out) { return ExportPpmCsvToLas(csv, out, TLasWell{}); });
    return 0;
}
