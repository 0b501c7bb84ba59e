// The report set-up dialog and the printed report: the variant boxes as one choice, the
// sections taken from the calibration grid and the power window's grid, the report window
// freed after its preview (also when the operator closed it first), the chart variants in the
// report window, and the PDF export read back with pdftotext and pdfinfo: title, date line,
// sections in the order power, calibration, logging, thirty logging ranges spilling onto a
// second page under their header, A4 pages, and a failed export that leaves no file.
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/link/CodePackage.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrGrid.h"
#include "ui/power/PowerWindow.h"
#include "ui/report/ReportChart.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/report/ReportWindow.h"
#include "ui/shell/DironApplication.h"

#include "FakeStatusPanels.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include <qcustomplot.h>

#include <QtTest>

#include <memory>
#include <optional>
#include <tuple>

namespace {

// Colour words carried by the ranges. The three values differ, so each range's colour can be
// recognised in a band's colour list.
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kGreen = 0x00FF00;
constexpr quint32 kBlue = 0xFF0000;

// Runs a poppler tool on a file and returns what it printed.
QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    // If the tool cannot start, runs past 60 seconds or exits non-zero, a marked failure text is
    // returned instead of output. Any contains check then fails and prints that text.
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.errorString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& path, int page = 0) {
    // -layout keeps the table columns side by side. A page above 0 limits the output to that one
    // page (-f and -l both set to it), and "-" sends the text to standard output.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return Poppler(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
}

// Thirty logging ranges as their grid rows would show them.
QList<TReportRange> ThirtyKarotRanges() {
    QList<TReportRange> ranges;
    // The start codes are 200, 220, …, 780, each range spanning 10 codes. Colours alternate green
    // (even i) and blue (odd i), and thirty times 100/30 adds up to 100 %.
    for (int i = 0; i < 30; ++i) {
        TReportRange range;
        range.Cells = {QString::number(10 + i),
                       QString::number(11 + i),
                       u"4096"_qs,
                       QStringLiteral("Газ-%1").arg(i + 1),
                       QString(),
                       u"1"_qs,
                       QString(),
                       u"3,3"_qs,
                       u"Да"_qs,
                       u"Нет"_qs,
                       u"0"_qs};
        range.StartCode = 200 + 20 * unsigned(i);
        range.EndCode = range.StartCode + 10;
        range.Color = i % 2 ? kBlue : kGreen;
        range.Name = QStringLiteral("Газ-%1").arg(i + 1);
        range.Percent = 100.0 / 30.0;
        ranges.append(range);
    }
    return ranges;
}

bool InsertRange(float startMass, float endMass, quint32 colour) {
    // Appends at index CalibrCount(), so each call adds a row after the previous one. Only the
    // masses and the colour change; the other arguments are fixed.
    return InsertCalibr(int(CalibrCount()), startMass, 100.0f, endMass, 200.0f, 1.0f, 1.0f, 0,
                        10.0f, 1.0f, 4096, 0, colour);
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    // The dialog keeps raw pointers to the package and the calibration grid, so cleanup resets the
    // dialog first.
    std::unique_ptr<TCodePackage> package_;
    std::unique_ptr<QTableWidget> gridKalibr_;
    std::unique_ptr<TSetupReportForm> dialog_;
    // What the last preview showed, and how many previews there were.
    TReportContent previewed_;
    bool previewed3D_ = false;
    bool previewedPie_ = false;
    int previewedAreas_ = -1;
    int previews_ = 0;

    // A dialog reading the package, the calibration grid and the given logging ranges, whose
    // preview notes what it was shown.
    void MakeDialog(QList<TReportRange> karot = {}) {
        dialog_ = std::make_unique<TSetupReportForm>();
        TSetupReportForm::Sources sources;
        sources.Package = package_.get();
        sources.GridKalibr = gridKalibr_.get();
        // The list is captured by value, so the source still returns it after MakeDialog has
        // returned.
        sources.KarotRanges = [karot] { return karot; };
        dialog_->SetSources(sources);
        dialog_->PreviewReport = [this](TReportMidiChildForm& form) {
            ++previews_;
            QVERIFY(form.isVisible());
            // ReportMidiChildForm must point at the window being previewed. Its content and chart
            // state are copied here because the window is freed after the preview.
            QCOMPARE(ReportMidiChildForm.data(), &form);
            previewed_ = form.Content();
            previewed3D_ = form.Series2()->Is3D();
            previewedPie_ = form.Series2()->visible();
            previewedAreas_ = form.QRChart1()->graphCount();
        };
    }
    void Check(int box, bool on = true) { dialog_->JvXPCheckbox(box)->setChecked(on); }
    QString SavePdf(const QString& name) {
        // The file-name prompt is replaced by a fixed path in the work folder. The path is
        // returned whether or not the export succeeded.
        const QString path = QDir(dir_->path()).filePath(name);
        dialog_->AskPdfFileName = [path](const QString&) { return path; };
        dialog_->SavePdfClick();
        return path;
    }

private slots:
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        // The calibration table persists across tests, so it is cleared both before and after each
        // one to keep ranges from leaking between tests.
        ClearCalibrTable();
        package_ = std::make_unique<TCodePackage>();
        gridKalibr_ = std::make_unique<QTableWidget>();
        SetupCalibrGrid(*gridKalibr_);
        previews_ = 0;
    }
    void cleanup() {
        dialog_.reset();
        gridKalibr_.reset();
        package_.reset();
        ClearCalibrTable();
        dir_.reset();
    }

    void dialogDefaults();
    void variantBoxesAreOneChoice();
    void calibrationSectionFromTheGrid();
    void powerSectionFromThePowerWindow();
    void reportWindowFreedAfterPreview();
    void reportWindowClosedDuringPreviewIsFreedOnce();
    void chartVariantsInTheReportWindow();
    void pdfWithThirtyLoggingRanges();
    void pdfOfThePie();
    void pdfWithTheGasOfTheLastCycle();
    void failedPdfLeavesNoFile();
};

void TestReport::dialogDefaults() {
    MakeDialog();
    QCOMPARE(dialog_->windowTitle(), u"Формирование отчета."_qs);
    // The design's size, wider only where a text needs the room (tst_texts_fit).
    QVERIFY(dialog_->width() >= 333 && dialog_->width() < 333 + 40);
    QCOMPARE(dialog_->height(), 435);
    QCOMPARE(dialog_->Edit1()->text(), u"Введите  название отчета."_qs);
    QCOMPARE(dialog_->Edit1()->maxLength(), 40);
    QCOMPARE(dialog_->RichEdit1()->toPlainText(), u"отсутствует."_qs);
    for (int box = 1; box <= 7; ++box)
        QVERIFY(!dialog_->JvXPCheckbox(box)->isChecked());
    // Box 5 stays disabled in every test here, and the one-choice test confirms that it ignores
    // clicks.
    QVERIFY(!dialog_->JvXPCheckbox(5)->isEnabled());
    QCOMPARE(dialog_->BitBtn1()->text(), u"Создать отчет"_qs);
    QCOMPARE(dialog_->BitBtn2()->text(), u"Отмена"_qs);
}

void TestReport::variantBoxesAreOneChoice() {
    MakeDialog();
    auto checked = [this] {
        QList<int> boxes;
        for (int box = 3; box <= 6; ++box)
            if (dialog_->JvXPCheckbox(box)->isChecked())
                boxes << box;
        return boxes;
    };
    // Logging spectrum, then calibration: only calibration stays.
    QTest::mouseClick(dialog_->JvXPCheckbox(4), Qt::LeftButton);
    QCOMPARE(checked(), QList<int>{4});
    QTest::mouseClick(dialog_->JvXPCheckbox(3), Qt::LeftButton);
    QCOMPARE(checked(), QList<int>{3});
    // Clicking the checked one keeps it.
    QTest::mouseClick(dialog_->JvXPCheckbox(3), Qt::LeftButton);
    QCOMPARE(checked(), QList<int>{3});
    QTest::mouseClick(dialog_->JvXPCheckbox(6), Qt::LeftButton);
    QCOMPARE(checked(), QList<int>{6});
    // Box 6 selects the logging pie variant.
    QCOMPARE(dialog_->Choices().Variant, ReportVariant::KarotPie);
    // The disabled box takes no click.
    QTest::mouseClick(dialog_->JvXPCheckbox(5), Qt::LeftButton);
    QCOMPARE(checked(), QList<int>{6});
}

void TestReport::calibrationSectionFromTheGrid() {
    QVERIFY(InsertRange(10.0f, 12.0f, kRed));
    QVERIFY(InsertRange(20.0f, 22.0f, kGreen));
    QVERIFY(InsertRange(30.0f, 32.0f, kBlue));
    FillCalibrGrid(*gridKalibr_);
    MakeDialog();
    // Box 1 puts the calibration section in the report.
    Check(1);
    dialog_->BitBtn1Click();
    QCOMPARE(previews_, 1);

    const TReportBand& band = previewed_.Calibr;
    QVERIFY(band.Enabled);
    // The band's column 0 numbers the rows, so grid column c appears as line column c + 1 below.
    QCOMPARE(band.Column(0), u"1\n2\n3"_qs);
    // Each line's colour column is drawn as a run of bars. The line's actual colour comes from
    // LineColors, in the order the ranges were inserted.
    QCOMPARE(band.Column(kCalibrBandColorColumn), u"|||||||||\n|||||||||\n|||||||||"_qs);
    QCOMPARE(band.LineColors, (QList<quint32>{kRed, kGreen, kBlue}));
    // K1 ... K9 are the grid's columns 0 ... 8 as shown.
    for (int column = 0; column <= 8; ++column)
        QCOMPARE(band.Lines[2][column + 1], gridKalibr_->item(2, column)->text());
    QVERIFY(band.Lines[0][1].startsWith(u"10"_qs));
    // Sections not chosen are not printed.
    QVERIFY(!previewed_.Power.Enabled);
    QVERIFY(!previewed_.Karot.Enabled);
}

void TestReport::powerSectionFromThePowerWindow() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    // A silent line keeps the readings at their initial values, so the power grid holds only
    // defaults.
    ScriptedPeer silent(pty, nullptr);
    TInstrument instrument;
    instrument.Link.SetPortName(pty.SlavePath());
    FakeStatusPanels panels;
    TPowerMidiChildForm power(instrument, panels);

    MakeDialog();
    // These sources replace MakeDialog's, so only the package and the power window's grid feed
    // this report.
    TSetupReportForm::Sources sources;
    sources.Package = &instrument.Package;
    sources.PowerGrid = power.Grid();
    dialog_->SetSources(sources);
    // Box 7 puts the power section in the report.
    Check(7);
    dialog_->BitBtn1Click();
    // The polling is stopped after the preview, before the window and the instrument are destroyed
    // at the end of the test.
    power.Shutdown();

    const TReportBand& band = previewed_.Power;
    QVERIFY(band.Enabled);
    // Eleven lines, one for each grid row 1 to 11; row 0 is the grid's header and is skipped.
    QCOMPARE(band.Lines.size(), 11);
    QCOMPARE(band.Lines[0][0], u"Ионизатор"_qs);
    QCOMPARE(band.Lines[9][0], u"Шаг накала"_qs);
    QCOMPARE(band.Lines[10][0], u"Период изм-ия"_qs);
    for (int line = 0; line < 11; ++line)
        QCOMPARE(band.Lines[line], GridRowTexts(*power.Grid(), line + 1));
    // No reading for the filament's step and period.
    QCOMPARE(band.Lines[9][3], QString());
    QCOMPARE(band.Lines[10][3], QString());
    // The ioniser's default set value, -10, as the power window shows it at start-up.
    QCOMPARE(band.Lines[0][2], u"-10"_qs);
}

void TestReport::reportWindowFreedAfterPreview() {
    QMdiArea area;
    MakeDialog();
    TSetupReportForm::Sources sources;
    sources.Package = package_.get();
    sources.MdiArea = &area;
    dialog_->SetSources(sources);
    QString shownTitle;
    // This callback replaces MakeDialog's: during the preview the report must be the only MDI
    // subwindow and the active one.
    dialog_->PreviewReport = [&](TReportMidiChildForm& form) {
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(area.activeSubWindow()->widget(), &form);
        shownTitle = form.windowTitle();
    };
    dialog_->Edit1()->setText(u"Скважина 12"_qs);
    dialog_->BitBtn1Click();
    // The report window carries the fixed title "Отчет"; the typed name does not become the window
    // title.
    QCOMPARE(shownTitle, u"Отчет"_qs);
    // Nothing of the report remains.
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(ReportMidiChildForm.isNull());
    // The dialog keeps what was typed, and its button is enabled again.
    QCOMPARE(dialog_->Edit1()->text(), u"Скважина 12"_qs);
    QVERIFY(dialog_->BitBtn1()->isEnabled());
}

void TestReport::reportWindowClosedDuringPreviewIsFreedOnce() {
    // The report is closed first as a plain window and then as an MDI subwindow. In both cases the
    // dialog must not free a window that is already gone.
    for (bool inMdi : {false, true}) {
        QMdiArea area;
        MakeDialog();
        TSetupReportForm::Sources sources;
        sources.Package = package_.get();
        if (inMdi)
            sources.MdiArea = &area;
        dialog_->SetSources(sources);
        QPointer<QWidget> closed;
        dialog_->PreviewReport = [&](TReportMidiChildForm& form) {
            // The operator closes the report window while the preview is open.
            closed = inMdi ? static_cast<QWidget*>(area.subWindowList().value(0)) : &form;
            QVERIFY(closed);
            closed->close();
            // Deferred deletes are flushed so the closed window is actually destroyed while the
            // preview is still open.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        dialog_->BitBtn1Click();
        QVERIFY(closed.isNull());
        QVERIFY(ReportMidiChildForm.isNull());
        QVERIFY(area.subWindowList().isEmpty());
    }
}

void TestReport::chartVariantsInTheReportWindow() {
    // Codes 100 to 110 become eleven flagged scan points whose intensity equals the code. They are
    // the points the spectrum variant reports.
    for (int code = 100; code <= 110; ++code) {
        TSpectrPoint& p = package_->ScanPoint(code);
        p.SetScanFlag(1);
        p.SetMassFactor(1.0f);
        p.SetIntensity(float(code));
    }
    QVERIFY(InsertRange(4.0f, 6.0f, kRed));
    TReportRange karot;
    karot.StartCode = 100;
    karot.EndCode = 110;
    karot.Color = kBlue;
    karot.Name = u"Метан"_qs;
    karot.Percent = 100.0;
    MakeDialog({karot});

    // The pie, then a spectrum report in the same run: back to 2D.
    QTest::mouseClick(dialog_->JvXPCheckbox(6), Qt::LeftButton);
    dialog_->BitBtn1Click();
    QVERIFY(previewed3D_);
    QVERIFY(previewedPie_);
    QCOMPARE(previewedAreas_, 0);

    // The click clears the pie box, since the variant boxes are one choice. The same report window
    // then has to switch back to a flat chart with a single graph.
    QTest::mouseClick(dialog_->JvXPCheckbox(4), Qt::LeftButton);
    dialog_->BitBtn1Click();
    QVERIFY(!previewed3D_);
    QVERIFY(!previewedPie_);
    QCOMPARE(previewedAreas_, 1);
    QCOMPARE(previewed_.Points.size(), 11);

    // No variant: an empty, flat chart.
    dialog_->JvXPCheckbox(4)->setChecked(false);
    dialog_->BitBtn1Click();
    QVERIFY(!previewed3D_);
    QVERIFY(!previewedPie_);
    QCOMPARE(previewedAreas_, 0);
    QCOMPARE(previews_, 3);
}

void TestReport::pdfWithThirtyLoggingRanges() {
    QList<QStringList> power;
    for (int i = 1; i <= 11; ++i)
        power.append({QStringLiteral("Блок %1").arg(i), u"(B)"_qs, u"1"_qs, u"2"_qs});
    QVERIFY(InsertRange(10.0f, 12.0f, kRed));
    FillCalibrGrid(*gridKalibr_);
    MakeDialog(ThirtyKarotRanges());
    // Row 0 is left without items, like the power window's header row. Only rows 1 to 11 are
    // copied into the report.
    QTableWidget powerGrid(12, 4);
    for (int row = 1; row <= 11; ++row)
        for (int column = 0; column < 4; ++column)
            powerGrid.setItem(row, column, new QTableWidgetItem(power[row - 1][column]));
    TSetupReportForm::Sources sources;
    sources.Package = package_.get();
    sources.GridKalibr = gridKalibr_.get();
    sources.PowerGrid = &powerGrid;
    // These sources replace MakeDialog's. The logging ranges are rebuilt on each call, and boxes
    // 1, 2 and 7 plus variant 3 select the sections below.
    sources.KarotRanges = [] { return ThirtyKarotRanges(); };
    dialog_->SetSources(sources);
    dialog_->Edit1()->setText(u"Скважина 7, интервал 1200 м"_qs);
    dialog_->RichEdit1()->setPlainText(u"Проба после промывки."_qs);
    Check(1);
    Check(2);
    Check(7);
    QTest::mouseClick(dialog_->JvXPCheckbox(3), Qt::LeftButton);

    const QString path = SavePdf(u"отчет.pdf"_qs);
    QVERIFY(QFileInfo::exists(path));
    // Only the finished file is left in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{u"отчет.pdf"_qs});

    const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(u"(A4)"_qs), qPrintable(info));
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY(pages.hasMatch());
    QVERIFY(pages.captured(1).toInt() >= 2);

    const QString text = PdfText(path);
    QVERIFY2(text.contains(u"Скважина 7, интервал 1200 м"_qs), qPrintable(text));
    QVERIFY(text.contains(u"отчет составлен : "_qs));
    QVERIFY(text.contains(u"Примечания к спектру :"_qs));
    QVERIFY(text.contains(u"Проба после промывки."_qs));
    const qsizetype powerAt = text.indexOf(u"Конфигурация блока питания."_qs);
    const qsizetype calibrAt = text.indexOf(u"Калибровочные массовые диапазоны."_qs);
    const qsizetype karotAt = text.indexOf(u"Каротажные массовые диапазоны."_qs);
    QVERIFY(powerAt >= 0);
    // The sections must appear in the order power, calibration, logging, even though the boxes
    // were checked in a different order.
    QVERIFY(calibrAt > powerAt);
    QVERIFY(karotAt > calibrAt);
    QVERIFY(text.contains(u"Блок 11"_qs));
    QVERIFY(text.contains(u"Составил :"_qs));

    // The last logging range is on a later page, under the band's header drawn again.
    const int lastPage = pages.captured(1).toInt();
    // Thirty rows do not fit on the first page. The last page repeats the band's column header and
    // colour bars without the section title.
    const QString last = PdfText(path, lastPage);
    QVERIFY2(last.contains(u"Газ-30"_qs), qPrintable(last));
    QVERIFY(!last.contains(u"Каротажные массовые диапазоны."_qs));
    QVERIFY(last.contains(u"Название диапазона"_qs));
    QVERIFY(last.contains(u"|||||||||||"_qs));
    // Every range printed once, none cut off.
    for (int i = 1; i <= 30; ++i)
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("Газ-%1\\b").arg(i))), 1);
}

void TestReport::pdfOfThePie() {
    // Two ranges with 75 % and 25 % give the pie two slices with their percentages in the labels.
    QList<TReportRange> ranges = ThirtyKarotRanges().mid(0, 2);
    ranges[0].Name = u"Метан"_qs;
    ranges[0].Percent = 75.0;
    ranges[1].Name = u"Этан"_qs;
    ranges[1].Percent = 25.0;
    MakeDialog(ranges);
    QTest::mouseClick(dialog_->JvXPCheckbox(6), Qt::LeftButton);
    const QString path = SavePdf(u"pie.pdf"_qs);
    // The chart is drawn as vector graphics: its marks are text in the file.
    const QString text = PdfText(path);
    QVERIFY2(text.contains(u"Метан 75 %"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Этан 25 %"_qs));
}

// After a logging run with concentrations the report lists the last cycle's gases and ratios
// (the section's box is checked at first), after the logging ranges.
void TestReport::pdfWithTheGasOfTheLastCycle() {
    MakeDialog(ThirtyKarotRanges().mid(0, 1));
    TGasComposition gas;
    gas.Time = QDateTime(QDate(2026, 12, 16), QTime(20, 50, 27));
    for (const auto& [shortName, name, ppm] : {std::tuple{"C1", "Метан", 9000.0},
                                               {"C2", "Этан", 900.0},
                                               {"C3", "Пропан", 450.0},
                                               {"iC4", "Изобутан", 100.0},
                                               {"nC4", "Бутан", 80.0},
                                               {"iC5", "Изопентан", 30.0},
                                               {"nC5", "Пентан", 20.0}}) {
        TGasValue value;
        value.ShortName = QString::fromUtf8(shortName);
        value.Name = QString::fromUtf8(name);
        value.Ppm = ppm;
        value.DetectionLimit = 2.0;
        value.State = TGasState::Measured;
        gas.Gases.push_back(value);
    }
    gas.TotalGasValid = true;
    gas.TotalGasPercent = 1.058;
    TSetupReportForm::Sources sources;
    sources.Package = package_.get();
    sources.KarotRanges = [] { return ThirtyKarotRanges().mid(0, 1); };
    // A gas composition from the source checks the gas-section box when the sources are set. Box 2
    // then adds the logging section, which the gas bands follow.
    sources.Gas = [gas] { return std::optional<TGasComposition>(gas); };
    dialog_->SetSources(sources);
    QVERIFY(dialog_->GasSectionBox()->isChecked());
    Check(2);
    const QString text = PdfText(SavePdf(u"газ.pdf"_qs));
    const qsizetype karotAt = text.indexOf(u"Каротажные массовые диапазоны."_qs);
    const qsizetype gasAt = text.indexOf(u"Состав газа. Цикл: 16.12.2026 20:50:27"_qs);
    const qsizetype ratiosAt = text.indexOf(u"Отношения газов."_qs);
    QVERIFY2(karotAt >= 0 && gasAt > karotAt && ratiosAt > gasAt, qPrintable(text));
    QVERIFY(text.contains(u"Изопентан (iC5)"_qs));
    // [,.] accepts either decimal sign. The total 1.058 is printed with four decimals as "1,0580".
    QVERIFY(text.contains(QRegularExpression(u"Суммарный газ, %\\s+1[,.]0580"_qs)));
    // The C1/C2 ratio is 9000 / 900 = 10, printed as "10,00" beside its verdict.
    QVERIFY(text.contains(QRegularExpression(u"C1/C2\\s+10[,.]00\\s+нефть"_qs)));

    // Left out by the operator: no gas bands.
    dialog_->GasSectionBox()->setChecked(false);
    QVERIFY(!PdfText(SavePdf(u"без газа.pdf"_qs)).contains(u"Состав газа."_qs));
}

void TestReport::failedPdfLeavesNoFile() {
    ScopedMessageRecorder messages;
    MakeDialog();
    // The subfolder "нет" does not exist, so writing fails. Exactly one error box appears, naming
    // the path, and no file is created.
    const QString path = SavePdf(u"нет/отчет.pdf"_qs);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(messages.recorder.boxes.size(), 1);
    QCOMPARE(messages.recorder.boxes[0].kind, MessageKind::Error);
    QVERIFY(messages.recorder.boxes[0].text.contains(path));
    // Cancelling the file name writes nothing and says nothing.
    dialog_->AskPdfFileName = [](const QString&) { return QString(); };
    dialog_->SavePdfClick();
    QCOMPARE(messages.recorder.boxes.size(), 1);
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
}

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv); // the program's font, which the dialog's size is for
    // The application object is built before the test, so the dialog is measured with the
    // program's font.
    TestReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_report.moc"
