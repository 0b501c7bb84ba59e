// Report composition: what each chart variant puts into the chart (only scanned points, each in
// its range's colour; the pie of the logging percentages in 3D; nothing without a variant), the
// date line, and the table sections built from the grids' texts.
#include "GasValues.h"
#include "core/link/CodePackage.h"
#include "core/report/ReportComposer.h"

#include <QtTest>

#include <memory>

namespace {

// Three distinct colour values, one per range in Sources, so the tests can tell which range a
// point or slice came from.
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kBlue = 0xFF0000;
constexpr quint32 kGreen = 0x008000;

// Codes 100 ... 104 scanned, with intensities 10 ... 14; code 102 has an intensity but is not
// scanned. Codes 200 and 201 scanned with 50 and 60.
std::unique_ptr<TCodePackage> Package() {
    auto package = std::make_unique<TCodePackage>();
    for (int code : {100, 101, 102, 103, 104, 200, 201}) {
        TSpectrPoint& p = package->ScanPoint(code);
        // Code 102 gets scan flag 0, which makes it the only code left out of the spectra.
        p.SetScanFlag(code == 102 ? 0 : 1);
        p.SetMassFactor(1.0f);
        // Intensity is code - 90 below 200 and code - 150 from 200 up: 103 gives 13, and 201 gives
        // 51.
        p.SetIntensity(code < 200 ? float(code - 90) : float(code - 150));
    }
    return package;
}

TReportSources Sources() {
    TReportSources sources;
    // A range holds its row texts, its first and last code, a colour, a label and a percentage.
    // The calibration range needs no label or share, because only the spectrum uses it.
    sources.CalibrRanges = {{{}, 100, 104, kRed, {}, 0.0}};
    // The logging ranges are listed out of code order, 200-201 before 100-101, so
    // loggingSpectrumInRangeColours can show that points follow the range order.
    sources.KarotRanges = {
        {{}, 200, 201, kBlue, QStringLiteral("Метан"), 75.0},
        {{}, 100, 101, kGreen, QStringLiteral("Этан"), 25.0},
    };
    return sources;
}

TReportContent Compose(ReportVariant variant, TCodePackage& package) {
    TReportChoices choices;
    choices.Variant = variant;
    // The current time does here, since only dateLine checks the date line.
    return ComposeReport(choices, Sources(), package, QDateTime::currentDateTime());
}

QList<double> Masses(const TReportContent& report) {
    QList<double> masses;
    for (const TReportChartPoint& p : report.Points)
        masses.append(p.Mass);
    return masses;
}

double Mass(int code) {
    // Code × 200 / 4096; for example, Mass(100) = 4.8828125.
    return code * 200.0 / 4096.0;
}

} // namespace

class TestReportComposer : public QObject {
    Q_OBJECT
private slots:
    void calibrationSpectrumDrawsOnlyScannedPoints();
    void loggingSpectrumInRangeColours();
    void pieOfLoggingPercentagesThenBackTo2D();
    void noVariantGivesAnEmptyFlatChart();
    void dateLine();
    void sectionsFromGridTexts();
    void emptyTablesGiveHeadingsOnly();
    void gasSectionsFromTheLastCycle();
};

void TestReportComposer::calibrationSpectrumDrawsOnlyScannedPoints() {
    auto package = Package();
    const TReportContent report = Compose(ReportVariant::CalibrSpectrum, *package);
    QVERIFY(report.Series1Visible);
    QVERIFY(!report.Series2Visible);
    QVERIFY(!report.Chart3D);
    // Code 102 has an intensity but is not scanned: it is not drawn.
    QCOMPARE(Masses(report), (QList<double>{Mass(100), Mass(101), Mass(103), Mass(104)}));
    // Points[2] is code 103, because 102 was skipped: 103 - 90 = 13.
    QCOMPARE(report.Points[2].Intensity, 13.0);
    // Every point takes the calibration range's colour.
    for (const TReportChartPoint& p : report.Points)
        QCOMPARE(p.Color, kRed);
}

void TestReportComposer::loggingSpectrumInRangeColours() {
    auto package = Package();
    const TReportContent report = Compose(ReportVariant::KarotSpectrum, *package);
    QVERIFY(report.Series1Visible);
    // Points follow the order of KarotRanges, not the order of the codes.
    QCOMPARE(Masses(report), (QList<double>{Mass(200), Mass(201), Mass(100), Mass(101)}));
    // Code 201: 201 - 150 = 51.
    QCOMPARE(report.Points[1].Intensity, 51.0);
    // The first point comes from the 200-201 range and the last from the 100-101 range, each in
    // its own range's colour.
    QCOMPARE((QList<quint32>{report.Points[0].Color, report.Points[3].Color}),
             (QList<quint32>{kBlue, kGreen}));
}

void TestReportComposer::pieOfLoggingPercentagesThenBackTo2D() {
    auto package = Package();
    const TReportContent pie = Compose(ReportVariant::KarotPie, *package);
    QVERIFY(pie.Chart3D);
    QVERIFY(pie.Series2Visible);
    QVERIFY(!pie.Series1Visible);
    // A pie draws slices from the percentages and no spectrum points.
    QVERIFY(pie.Points.isEmpty());
    // One slice per logging range, in range order, carrying its label, share and colour.
    QCOMPARE(pie.Slices.size(), 2);
    QCOMPARE(pie.Slices[0].Label, u"Метан"_qs);
    QCOMPARE(pie.Slices[0].Value, 75.0);
    QCOMPARE(pie.Slices[1].Color, kGreen);

    // Composing again from the same package must not keep the pie's 3D view or its slices.
    const TReportContent spectrum = Compose(ReportVariant::CalibrSpectrum, *package);
    QVERIFY(!spectrum.Chart3D);
    QVERIFY(!spectrum.Series2Visible);
    QVERIFY(spectrum.Slices.isEmpty());
}

void TestReportComposer::noVariantGivesAnEmptyFlatChart() {
    auto package = Package();
    // KarotChart behaves like None here: no series, no points and no slices.
    for (ReportVariant variant : {ReportVariant::None, ReportVariant::KarotChart}) {
        const TReportContent report = Compose(variant, *package);
        QVERIFY(!report.Series1Visible);
        QVERIFY(!report.Series2Visible);
        QVERIFY(!report.Chart3D);
        QVERIFY(report.Points.isEmpty());
        QVERIFY(report.Slices.isEmpty());
    }
}

void TestReportComposer::dateLine() {
    // The system locale is Russian (main below): short date and long time without the zone.
    auto package = Package();
    // Default choices are enough, as only the date line is checked.
    TReportChoices choices;
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const TReportContent report = ComposeReport(choices, Sources(), *package, when);
    QCOMPARE(report.DateLine, u"отчет составлен : 05.03.2024 14:07:09"_qs);
}

void TestReportComposer::sectionsFromGridTexts() {
    auto package = Package();
    TReportSources sources;
    QStringList calibrRow;
    // Ten calibration texts, k0 ... k9; only k0 ... k8 reach the table.
    for (int c = 0; c < 10; ++c)
        calibrRow.append(QStringLiteral("k%1").arg(c));
    // Two calibration ranges give two lines and two line colours.
    sources.CalibrRanges = {{calibrRow, 1, 2, kRed, {}, 0.0}, {calibrRow, 3, 4, kBlue, {}, 0.0}};
    QStringList karotRow;
    // Eleven logging texts, c0 ... c10; c4, c6 and c10 do not appear in the table.
    for (int c = 0; c < 11; ++c)
        karotRow.append(QStringLiteral("c%1").arg(c));
    sources.KarotRanges = {{karotRow, 1, 2, kGreen, {}, 0.0}};
    sources.PowerRows = {{u"Ионизатор"_qs, u"(B)"_qs, u"-10"_qs, u"0"_qs}};
    TReportChoices choices;
    choices.CalibrSection = choices.KarotSection = choices.PowerSection = true;
    const TReportContent report =
        ComposeReport(choices, sources, *package, QDateTime::currentDateTime());

    // K, K1 ... K9 (grid columns 0 ... 8), K10 the bars.
    QCOMPARE(report.Calibr.Lines[1],
             (QStringList{u"2"_qs, u"k0"_qs, u"k1"_qs, u"k2"_qs, u"k3"_qs, u"k4"_qs, u"k5"_qs,
                          u"k6"_qs, u"k7"_qs, u"k8"_qs, u"|||||||||"_qs}));
    // Rows are numbered from 1, as Lines[1] starts with 2, and each line takes the colour of its
    // range, in range order.
    QCOMPARE(report.Calibr.LineColors, (QList<quint32>{kRed, kBlue}));
    // C, C1 ... C4 (grid columns 0 ... 3), C5 the bars, C6 ... C9 (grid columns 5, 7, 8, 9).
    QCOMPARE(report.Karot.Lines[0],
             (QStringList{u"1"_qs, u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c3"_qs, u"|||||||||||"_qs,
                          u"c5"_qs, u"c7"_qs, u"c8"_qs, u"c9"_qs}));
    QCOMPARE(report.Karot.ColorColumn, kKarotBandColorColumn);
    QCOMPARE(report.Power.Column(0), u"Ионизатор"_qs);
    QVERIFY(report.Power.Enabled && report.Calibr.Enabled && report.Karot.Enabled);

    // Sections left out stay disabled.
    choices.CalibrSection = choices.PowerSection = false;
    const TReportContent some =
        ComposeReport(choices, sources, *package, QDateTime::currentDateTime());
    // Enabled follows each section's own choice, independent of the others.
    QVERIFY(!some.Calibr.Enabled && !some.Power.Enabled && some.Karot.Enabled);
}

void TestReportComposer::emptyTablesGiveHeadingsOnly() {
    auto package = Package();
    TReportChoices choices;
    choices.CalibrSection = choices.KarotSection = true;
    choices.Variant = ReportVariant::CalibrSpectrum;
    const TReportContent report =
        ComposeReport(choices, TReportSources{}, *package, QDateTime::currentDateTime());
    // A chosen section with no ranges still appears, with its heading but no lines.
    QVERIFY(report.Calibr.Enabled && report.Calibr.Lines.isEmpty());
    QVERIFY(report.Karot.Enabled && report.Karot.Lines.isEmpty());
    // The spectrum series stays visible even with no points to draw.
    QVERIFY(report.Series1Visible && report.Points.isEmpty());
}

namespace {

// A value as the analysis gives it: no ppm unless measured, a limit unless not measured.
TGasValue Gas(const char* shortName, const char* name, double ppm,
              TGasState state = TGasState::Measured) {
    // The ppm is kept only for a Measured gas, and the limit of 0.5 for every gas except a
    // NotMeasured one.
    return GasValue(shortName, state == TGasState::Measured ? ppm : 0.0, state,
                    state == TGasState::NotMeasured ? 0.0 : 0.5, 0, name);
}

TGasComposition Composition(double c2, double c3, double nc4, double nc5) {
    // A zero concentration counts as below detection; iC4 and iC5 are always zero here.
    auto at = [](double ppm) { return ppm > 0 ? TGasState::Measured : TGasState::BelowDetection; };
    TGasComposition c;
    c.Time = QDateTime(QDate(2026, 12, 16), QTime(20, 50, 27));
    // CO2 has an empty name, and its report line shows only the short name.
    c.Gases = {Gas("C1", "Метан", 900),
               Gas("C2", "Этан", c2, at(c2)),
               Gas("C3", "Пропан", c3, at(c3)),
               Gas("iC4", "Изобутан", 0, at(0)),
               Gas("nC4", "Бутан", nc4, at(nc4)),
               Gas("iC5", "Изопентан", 0, at(0)),
               Gas("nC5", "Пентан", nc5, at(nc5)),
               Gas("CO2", "", 0, TGasState::NotMeasured)};
    c.TotalGasValid = true;
    // Ppm to percent: (900 + 90 + 45 + 18 + 5) / 1e4 = 0.1058 for the first case, shown as 0,1058.
    c.TotalGasPercent = (900 + c2 + c3 + nc4 + nc5) / 1e4;
    return c;
}

} // namespace

// The gas bands take the last cycle: its concentrations and total gas, its ratios with their
// bands (C1/C2 with Pixler's zone); a ratio without a value has empty cells. Without a cycle,
// or when the operator leaves the section out, there are no gas bands.
void TestReportComposer::gasSectionsFromTheLastCycle() {
    auto package = Package();
    TReportChoices choices;
    choices.GasSection = true;
    TReportSources sources;
    sources.Gas = Composition(90, 45, 18, 5);
    TReportContent report = ComposeReport(choices, sources, *package, QDateTime::currentDateTime());
    QVERIFY(report.Gas.Enabled && report.Ratios.Enabled);
    // The heading takes the cycle's time, not the report's.
    QCOMPARE(report.Gas.Heading, QStringLiteral("Состав газа. Цикл: 16.12.2026 20:50:27"));
    // Eight gases plus the total-gas line.
    QCOMPARE(report.Gas.Lines.size(), 9);
    // The name with the short name in brackets, the ppm with one decimal, the limit, and an empty
    // state cell for a measured gas.
    QCOMPARE(report.Gas.Lines[0], (QStringList{"Метан (C1)", "900,0", "0,5", ""}));
    QCOMPARE(report.Gas.Lines[5],
             (QStringList{"Изопентан (iC5)", "<0,5", "0,5", "ниже предела обнаружения"}));
    // A gas that is not measured has empty ppm and limit cells.
    QCOMPARE(report.Gas.Lines[7], (QStringList{"CO2", "", "", "не измеряется"}));
    QCOMPARE(report.Gas.Lines[8], (QStringList{"Суммарный газ, %", "0,1058", "", ""}));
    // The expected figures agree with sums of the ppm values: Wh 158 / 1058 × 100 = 14.93, Bh (900
    // + 90) / (45 + 18 + 5) = 14.56, Ch (18 + 5) / 45 = 0.51, and C1/C2 ... C1/C5 are 900 divided
    // by 90, 45, 18 and 5, with iC4 and iC5 at zero.
    QCOMPARE(report.Ratios.Lines, (QList<QStringList>{
                                      {"Wh", "14,93", "газ"},
                                      {"Bh", "14,56", "жирный газ, конденсат или нефть"},
                                      {"Ch", "0,51", "лёгкая нефть"},
                                      {"C1/C2", "10,00", "нефть"},
                                      {"C1/C3", "20,00", ""},
                                      {"C1/C4", "50,00", ""},
                                      {"C1/C5", "180,00", ""},
                                  }));

    // Nothing but methane above its limit: only the wetness has a value.
    sources.Gas = Composition(0, 0, 0, 0);
    // With C2 ... C5 at zero, Wh is 0, and every other ratio would divide by a zero sum, so its
    // cells stay empty.
    report = ComposeReport(choices, sources, *package, QDateTime::currentDateTime());
    QCOMPARE(report.Ratios.Lines, (QList<QStringList>{
                                      {"Wh", "0,00", "очень сухой газ"},
                                      {"Bh", "", ""},
                                      {"Ch", "", ""},
                                      {"C1/C2", "", ""},
                                      {"C1/C3", "", ""},
                                      {"C1/C4", "", ""},
                                      {"C1/C5", "", ""},
                                  }));

    // Leaving the section out disables both gas tables, even when a cycle is present.
    choices.GasSection = false;
    report = ComposeReport(choices, sources, *package, QDateTime::currentDateTime());
    QVERIFY(!report.Gas.Enabled && !report.Ratios.Enabled);
    choices.GasSection = true;
    // Empty sources carry no cycle, so the chosen section still gives no gas tables.
    report = ComposeReport(choices, TReportSources{}, *package, QDateTime::currentDateTime());
    QVERIFY(!report.Gas.Enabled && !report.Ratios.Enabled);
}

int main(int argc, char* argv[]) {
    // The date line follows the system's formats: a Russian system, as at a well site.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    // Created after LC_ALL is set, so the locale Qt takes from the environment is already Russian.
    QCoreApplication app(argc, argv);
    TestReportComposer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_report_composer.moc"
