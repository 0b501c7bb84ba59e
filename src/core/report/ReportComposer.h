#pragma once

#include "core/analysis/GasComposition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class TCodePackage;

// What a printed report holds, worked out from the tables, the code package and the texts of
// the grids as the operator sees them. No widgets: the set-up dialog gathers the inputs, the
// report layout draws the result.

// The chart variants of the set-up dialog, by the tag of their box. KarotChart is offered but
// cannot be chosen and adds nothing.
enum class ReportVariant {
    None = -1,
    CalibrSpectrum = 0,
    KarotSpectrum = 1,
    KarotChart = 2,
    KarotPie = 3
};

// One calibration or logging range as the report takes it.
struct TReportRange {
    QStringList Cells;      // the texts of its grid row as shown, column 0 first
    unsigned StartCode = 0; // its first and last code
    unsigned EndCode = 0;
    quint32 Color = 0;    // red in the low byte
    QString Name;         // logging ranges: the pie slice's label
    double Percent = 0.0; // logging ranges: the pie slice's value
};

// The settings of one axis of the spectrum chart; the report chart takes them over.
struct TReportAxis {
    bool Automatic = false;
    bool AutomaticMaximum = false;
    bool AutomaticMinimum = false;
    double Minimum = 0.0;
    double Maximum = 0.0;
};

// Everything a report reads from the rest of the program at the moment of the click.
struct TReportSources {
    QList<TReportRange> CalibrRanges; // in table order
    QList<TReportRange> KarotRanges;  // in table order
    QList<QStringList> PowerRows;     // rows 1 ... 11 of the power grid: name, unit, set, read
    TReportAxis LeftAxis;             // intensity
    TReportAxis BottomAxis;           // mass
    // The composition of the logging run's last cycle, when a run has made one.
    std::optional<TGasComposition> Gas;
};

// What the operator chose in the set-up dialog.
struct TReportChoices {
    QString Title;
    QString Note;
    ReportVariant Variant = ReportVariant::None;
    bool KarotSection = false;
    bool CalibrSection = false;
    bool PowerSection = false;
    bool GasSection = false; // the gas composition and ratios, when the sources have them
};

struct TReportChartPoint {
    double Mass = 0.0;
    double Intensity = 0.0;
    quint32 Color = 0;
};

struct TReportPieSlice {
    double Value = 0.0;
    QString Label;
    quint32 Color = 0;
};

// A table band: one line per range (or power channel), one text per column. Column(c) is the
// column's multi-line text as it prints. The colour column, where a band has one, holds a line
// of bars per range, printed in that range's colour.
struct TReportBand {
    bool Enabled = false;
    QString Heading; // in place of the band's own heading when not empty
    QList<QStringList> Lines;
    QList<quint32> LineColors; // one per line where the band has a colour column
    int ColorColumn = -1;

    QString Column(int c) const;
};

// The columns of each band.
constexpr int kPowerBandColumns = 4;   // B1 ... B4
constexpr int kCalibrBandColumns = 11; // K ... K10, the colours in K10
constexpr int kCalibrBandColorColumn = 10;
constexpr int kKarotBandColumns = 10; // C ... C9, the colours in C5
constexpr int kKarotBandColorColumn = 5;
constexpr int kGasBandColumns = 4;   // gas, ppm, detection limit, note
constexpr int kRatioBandColumns = 3; // ratio, value, band
// The bars each colour column prints per range.
inline const QString kCalibrSwatch = QStringLiteral("|||||||||");
inline const QString kKarotSwatch = QStringLiteral("|||||||||||");

struct TReportContent {
    QString Title;
    QString DateLine;
    QString Note;

    // The chart: Series1 the spectrum points, each in its range's colour, Series2 the pie.
    ReportVariant Variant = ReportVariant::None;
    bool Series1Visible = false;
    bool Series2Visible = false;
    bool Chart3D = false;
    QList<TReportChartPoint> Points;
    QList<TReportPieSlice> Slices;
    TReportAxis LeftAxis;
    TReportAxis BottomAxis;

    // Printed in this order.
    TReportBand Power;
    TReportBand Calibr;
    TReportBand Karot;
    TReportBand Gas;    // the last cycle's concentrations and total gas
    TReportBand Ratios; // its ratios with their bands
};

// "отчет составлен : " followed by the date and time in the system's short date and long time.
QString ReportDateLine(const QDateTime& when);

// The scanned points of codes first ... last (within 1 ... 4095), each in the given colour.
// Reads the package under its lock; the caller holds the chart lock.
QList<TReportChartPoint> ReportRangePoints(TCodePackage& package, unsigned first, unsigned last,
                                           quint32 color);

// Composes a report. Takes the chart lock for the whole composition (it is recursive, so a
// caller that gathered the sources under it keeps it).
TReportContent ComposeReport(const TReportChoices& choices, const TReportSources& sources,
                             TCodePackage& package, const QDateTime& when);

// The file name a PDF export proposes: "отчет_<yyyy-MM-dd>_<HH-mm-ss>.pdf".
QString DefaultReportPdfName(const QDateTime& when);
