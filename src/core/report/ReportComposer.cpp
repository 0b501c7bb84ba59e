#include "core/report/ReportComposer.h"

#include "core/link/CodePackage.h"
#include "core/report/ReportGasBands.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumSeries.h"
#include "core/text/DateTimeText.h"

#include <QMutexLocker>

namespace {

// The cell of a grid row, empty where the row is shorter.
QString CellText(const TReportRange& range, int column) {
    return range.Cells.value(column);
}

QList<TReportChartPoint> SpectrumOfRanges(TCodePackage& package,
                                          const QList<TReportRange>& ranges) {
    QList<TReportChartPoint> points;
    QMutexLocker lock(&ChartLock());
    for (const TReportRange& range : ranges)
        points += ReportRangePoints(package, range.StartCode, range.EndCode, range.Color);
    return points;
}

// One line per range: its number, the texts of the grid columns `before`, the bars printed in
// the range's colour, the texts of the grid columns `after`.
TReportBand RangeBand(const QList<TReportRange>& ranges, const QList<int>& before,
                      const QString& swatch, const QList<int>& after) {
    TReportBand band;
    band.Enabled = true;
    band.ColorColumn = int(before.size()) + 1;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        QStringList line{QString::number(i + 1)};
        for (int column : before)
            line.append(CellText(ranges[i], column));
        line.append(swatch);
        for (int column : after)
            line.append(CellText(ranges[i], column));
        band.Lines.append(line);
        band.LineColors.append(ranges[i].Color);
    }
    return band;
}

// K: the range's number; K1 ... K9: grid columns 0 ... 8; K10: the bars.
TReportBand CalibrBand(const QList<TReportRange>& ranges) {
    return RangeBand(ranges, {0, 1, 2, 3, 4, 5, 6, 7, 8}, kCalibrSwatch, {});
}

// C: the range's number; C1 ... C4: grid columns 0 ... 3; C5: the bars; C6 ... C9: grid columns
// 5, 7, 8, 9. Grid columns 4 (the colour cell), 6 (a spacer) and 10 (the intensity) are not
// reported.
TReportBand KarotBand(const QList<TReportRange>& ranges) {
    return RangeBand(ranges, {0, 1, 2, 3}, kKarotSwatch, {5, 7, 8, 9});
}

// B1 ... B4: name, unit, set value, reading.
TReportBand PowerBand(const QList<QStringList>& rows) {
    TReportBand band;
    band.Enabled = true;
    for (const QStringList& row : rows) {
        QStringList line;
        for (int column = 0; column < kPowerBandColumns; ++column)
            line.append(row.value(column));
        band.Lines.append(line);
    }
    return band;
}

} // namespace

QString TReportBand::Column(int c) const {
    QStringList texts;
    for (const QStringList& line : Lines)
        texts.append(line.value(c));
    return texts.join(u'\n');
}

QString ReportDateLine(const QDateTime& when) {
    return QStringLiteral("отчет составлен : ") + ShortDateLongTimeText(when);
}

QList<TReportChartPoint> ReportRangePoints(TCodePackage& package, unsigned first, unsigned last,
                                           quint32 color) {
    const SpectrumPoints scanned = ScannedRangePoints(package, int(first), int(last), false);
    QList<TReportChartPoint> points;
    points.reserve(scanned.Mass.size());
    for (qsizetype k = 0; k < scanned.Mass.size(); ++k)
        points.append({scanned.Mass[k], scanned.Intensity[k], color});
    return points;
}

TReportContent ComposeReport(const TReportChoices& choices, const TReportSources& sources,
                             TCodePackage& package, const QDateTime& when) {
    QMutexLocker lock(&ChartLock());
    TReportContent report;
    report.Title = choices.Title;
    report.DateLine = ReportDateLine(when);
    report.Note = choices.Note;
    report.Variant = choices.Variant;
    report.LeftAxis = sources.LeftAxis;
    report.BottomAxis = sources.BottomAxis;

    switch (choices.Variant) {
    case ReportVariant::CalibrSpectrum:
        report.Series1Visible = true;
        report.Points = SpectrumOfRanges(package, sources.CalibrRanges);
        break;
    case ReportVariant::KarotSpectrum:
        report.Series1Visible = true;
        report.Points = SpectrumOfRanges(package, sources.KarotRanges);
        break;
    case ReportVariant::KarotPie:
        report.Series2Visible = true;
        report.Chart3D = true;
        for (const TReportRange& range : sources.KarotRanges)
            report.Slices.append({range.Percent, range.Name, range.Color});
        break;
    case ReportVariant::KarotChart:
    case ReportVariant::None:
        // Both series stay hidden: an empty, flat chart.
        break;
    }

    if (choices.CalibrSection)
        report.Calibr = CalibrBand(sources.CalibrRanges);
    if (choices.KarotSection)
        report.Karot = KarotBand(sources.KarotRanges);
    if (choices.PowerSection)
        report.Power = PowerBand(sources.PowerRows);
    if (choices.GasSection && sources.Gas) {
        report.Gas = GasCompositionBand(*sources.Gas);
        report.Ratios = GasRatioBand(*sources.Gas);
    }
    return report;
}

QString DefaultReportPdfName(const QDateTime& when) {
    return QStringLiteral("отчет_") + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
           QStringLiteral(".pdf");
}
