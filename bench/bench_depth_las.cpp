// The depth log of a 30-day run: 1,728,000 cycles of a .ppm.csv (one every 1.5 s) with the
// rig's columns, drilling 3,000 m with a connection every 9.5 m (pumps off 40 cycles), made into
// a LAS of 3,000 m at 0.1 m. Prints the time of the export, the sizes and the rows. The input is
// written first, so it is read from the page cache; the LAS goes to a file beside it.
#include "core/depth/PpmCsvDepthCells.h"
#include "core/export/PpmCsvDepthLas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

namespace {

constexpr qint64 kCycles = 1728000;
constexpr double kDrilled = 3000.0;
constexpr int kConnectionCycles = 40;
constexpr double kLagMetres = 25.0;

bool WriteRun(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "time,C1,C2,C3,iC4,nC4,iC5,nC5,CO2,H2S,N2,O2,Ar,H2O,TG,resid,Wh,Bh,Ch,"
                       "h15,h16,h29,h30,h43,h44" +
                       PpmCsvDepthHeaderCells() + '\n';
    const QDateTime start(QDate(2026, 11, 1), QTime(0, 0), QTimeZone(3 * 3600));
    // Drilling cycles share the 3,000 m; a connection stops everything for 40 cycles.
    const qint64 connections = qint64(kDrilled / 9.5);
    const double perCycle = kDrilled / double(kCycles - connections * kConnectionCycles);
    double hole = 100.0;
    double nextConnection = hole + 9.5;
    int pumpsOff = 0;
    for (qint64 k = 0; k < kCycles; ++k) {
        if (pumpsOff == 0 && hole >= nextConnection) {
            pumpsOff = kConnectionCycles;
            nextConnection += 9.5;
        }
        const bool drilling = pumpsOff == 0;
        if (pumpsOff > 0)
            --pumpsOff;
        else
            hole += perCycle;
        const double wave = static_cast<double>(k % 1000) / 1000.0;
        chunk += start.addMSecs(k * 1500).toString(Qt::ISODate).toLatin1() + ',' +
                 QByteArray::number(10000.0 + 500.0 * wave, 'f', 1) + ',' +
                 QByteArray::number(800.0 + 50.0 * wave, 'f', 1) +
                 ",95.5,<2.1,12.4,,,400.0,<1.0,780000.0,209000.0,9300.0,1200.0,1.0912,"
                 "0.00123,7.35,12.6,,1200.5,1400,23.5,21.5,9.25,40.5";
        TPpmDepthCells cells;
        cells.LaggedDepth = hole - kLagMetres;
        cells.HoleDepth = hole;
        cells.BitDepth = drilling ? hole : hole - 9.5;
        cells.Activity = drilling ? 2 : 3;
        cells.Rop = drilling ? perCycle * 2400.0 : 0.0;
        AppendPpmCsvDepthCells(chunk, cells);
        chunk += '\n';
        if (chunk.size() >= (1 << 20) || k + 1 == kCycles) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("run.ppm.csv"));
    const QString las = dir.filePath(QStringLiteral("run.depth.las"));
    if (!WriteRun(csv)) {
        std::printf("cannot write the run in %s\n", qPrintable(dir.path()));
        return 1;
    }
    QSaveFile out(las);
    if (!out.open(QIODevice::WriteOnly)) {
        std::printf("cannot write %s\n", qPrintable(las));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    const TLasExport result = ExportPpmCsvToDepthLas(csv, out, {});
    const bool written = result.Done() && out.commit();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double processor = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    if (!written) {
        std::printf("depth LAS failed: %s\n", qPrintable(result.Error));
        return 1;
    }
    std::printf("30-day .ppm.csv, %lld lines, %.1f MB -> depth LAS of %lld rows at 0.1 m, %.1f MB: "
                "%.2f s (%.2f s processor)\n",
                static_cast<long long>(kCycles), QFileInfo(csv).size() / 1e6,
                static_cast<long long>(result.Rows), QFileInfo(las).size() / 1e6, seconds,
                processor);
    return 0;
}
