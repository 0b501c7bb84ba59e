/*
 * Lays out and paints the printed report in millimetres onto any paged device and saves it as a
 * PDF. PaintReport opens a QCPPainter and wraps the device in a PageFlow, which holds a downward
 * cursor, converts millimetres to device pixels and turns pages. It then runs the bands in a fixed
 * order: the title band with the chart, the five table bands, and the footer. Each band asks
 * PageFlow.Need for room before it draws and moves the cursor past what it drew. Every table band
 * is described by a BandLook of column boxes, header lines and heights.
 */
#include "ui/report/ReportLayout.h"

#include "ui/report/ReportChart.h"
#include "ui/spectrum/ChartColour.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <qcustomplot.h>

#include <algorithm>

namespace {

constexpr double kPageMarginMm = 10.0;
// Resolution for the PDF writer in dots per inch, which sets how finely the millimetre layout maps
// to device pixels.
constexpr double kPdfResolution = 600.0;

// ---- Fonts ----

QFont ReportFont(const QString& family, double points, bool bold, bool italic) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont Arial(double points, bool bold = false, bool italic = false) {
    return ReportFont(QStringLiteral("Arial"), points, bold, italic);
}

QFont Times(double points, bool bold = false, bool italic = false) {
    return ReportFont(QStringLiteral("Times New Roman"), points, bold, italic);
}

// ---- Bands ----

struct BandColumn {
    // Left and Width are millimetres from the printable area's left edge. Header holds one entry
    // per header line.
    double Left;
    double Width;
    QStringList Header;
};

struct BandLook {
    QString Heading;
    QList<BandColumn> Columns;
    // HeaderHeight is the height of the framed header row. MinimumHeight is the least height in
    // millimetres a band takes on the page when it stays on one page. CentredData centres every
    // data column; otherwise only the first column is left-aligned.
    double HeaderHeight;
    double MinimumHeight;
    QFont DataFont;
    bool CentredData;
};

BandLook PowerLook() {
    return {QStringLiteral("Конфигурация блока питания."),
            {{0.8, 56.4, {QStringLiteral("Наименования блоков")}},
             {57.7, 17.7, {QStringLiteral("СИ")}},
             {75.9, 25.7, {QStringLiteral("Задано")}},
             {102.1, 26.2, {QStringLiteral("Считано")}}},
            5.5,
            16.9,
            Arial(9),
            false};
}

const QStringList kStartMass = {QStringLiteral("Начальная"), QStringLiteral("масса"),
                                QStringLiteral("(а.е.м.)")};
const QStringList kEndMass = {QStringLiteral("Конечная"), QStringLiteral("масса"),
                              QStringLiteral("(а.е.м.)")};
const QStringList kVisual = {QStringLiteral("Визуальное"), QStringLiteral("разрешение"),
                             QStringLiteral("(отн.ед.)")};
const QStringList kColour = {QStringLiteral("Цвет"), QStringLiteral("диапазона"),
                             QStringLiteral("на графике")};

BandLook CalibrLook() {
    return {
        QStringLiteral("Калибровочные массовые диапазоны."),
        {{0.8, 10.6, {QStringLiteral("№")}},
         {11.9, 17.2, kStartMass},
         {29.6,
          17.2,
          {QStringLiteral("Начальная"), QStringLiteral("амплитуда"), QStringLiteral("ВЧ, Вольт")}},
         {47.4, 17.2, kEndMass},
         {65.1,
          17.2,
          {QStringLiteral("Конечная"), QStringLiteral("амплитуда"), QStringLiteral("ВЧ, Вольт")}},
         {82.8, 17.2, {QStringLiteral("Лямбда"), QStringLiteral("(отн.ед.)")}},
         {100.5,
          17.2,
          {QStringLiteral("Время"), QStringLiteral("задержки"), QStringLiteral("(мс)")}},
         {118.3,
          17.2,
          {QStringLiteral("Время"), QStringLiteral("регистр."), QStringLiteral("(мс)")}},
         {136.3, 17.2, kVisual},
         {153.7,
          17.2,
          {QStringLiteral("Подставка"), QStringLiteral("амплитуды"), QStringLiteral("(отн.ед.)")}},
         {171.2, 17.2, kColour}},
        13.8,
        24.9,
        Arial(9),
        true};
}

BandLook KarotLook() {
    return {
        QStringLiteral("Каротажные массовые диапазоны."),
        {{0.8, 10.6, {QStringLiteral("№")}},
         {11.9, 17.2, kStartMass},
         {29.6, 17.2, kEndMass},
         {47.4, 17.2, kVisual},
         {65.1, 34.7, {QStringLiteral("Название диапазона ")}},
         {100.5, 17.2, kColour},
         {118.3,
          17.2,
          {QStringLiteral("Степень"), QStringLiteral("вложения"), QStringLiteral("в спектр")}},
         {136.3,
          17.2,
          {QStringLiteral("Процент"), QStringLiteral("в среде"), QStringLiteral("(%)")}},
         {153.7,
          17.2,
          {QStringLiteral("Показать"), QStringLiteral("на графике"), QStringLiteral("каротажа")}},
         {171.2,
          17.2,
          {QStringLiteral("Включать в"), QStringLiteral("суммарный"), QStringLiteral("процент")}}},
        13.8,
        25.4,
        Times(9, true, true),
        true};
}

BandLook GasLook() {
    return {QStringLiteral("Состав газа."),
            {{0.8, 56.4, {QStringLiteral("Газ")}},
             {57.7, 30.0, {QStringLiteral("Концентрация"), QStringLiteral("(ppm)")}},
             {88.2,
              30.0,
              {QStringLiteral("Предел"), QStringLiteral("обнаружения"), QStringLiteral("(ppm)")}},
             {118.7, 70.0, {QStringLiteral("Примечание")}}},
            13.8,
            16.9,
            Arial(9),
            false};
}

BandLook RatioLook() {
    return {QStringLiteral("Отношения газов."),
            {{0.8, 30.0, {QStringLiteral("Отношение")}},
             {31.3, 30.0, {QStringLiteral("Значение")}},
             {61.8, 56.4, {QStringLiteral("Зона")}}},
            5.5,
            16.9,
            Arial(9),
            false};
}

// ---- Pages ----

// Draws onto the pages of the device in millimetres from the top-left corner of the printable
// area, and turns to a new page where a piece does not fit.
class PageFlow {
public:
    PageFlow(QPagedPaintDevice& device, QCPPainter& painter) : device_(device), painter_(painter) {
        const QRectF paper = device.pageLayout().paintRect(QPageLayout::Millimeter);
        width_ = paper.width();
        height_ = paper.height();
        // Device pixels per millimetre: the device's pixel width divided by the printable width in
        // millimetres. For example, 190 mm at 600 dpi comes to about 23.6 px per millimetre.
        unit_ = double(device.width()) / width_;
    }

    double Top() const { return top_; }
    void Advance(double height) { top_ += height; }
    // The cursor only ever moves down, so a reserved minimum height never pulls back over what is
    // already drawn.
    void MoveTo(double top) { top_ = std::max(top_, top); }
    double Width() const { return width_; }
    double Unit() const { return unit_; }
    int Pages() const { return pages_; }
    QCPPainter& Painter() { return painter_; }

    // The small tolerance lets a piece that ends exactly at the page bottom count as fitting,
    // despite rounding.
    bool Fits(double height) const { return top_ + height <= height_ + 1e-6; }
    // Turns to a new page unless the height fits here (or the page is still empty).
    bool Need(double height) {
        // On a fresh page a piece taller than the page is drawn as it is, and no further page is
        // turned. This keeps an oversize piece from turning pages forever.
        if (Fits(height) || top_ <= 0.0)
            return false;
        NewPage();
        return true;
    }
    void NewPage() {
        device_.newPage();
        top_ = 0.0;
        ++pages_;
    }

    QRectF Rect(double left, double top, double width, double height) const {
        return QRectF(left * unit_, top * unit_, width * unit_, height * unit_);
    }
    double TextWidth(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, &device_).horizontalAdvance(text) / unit_;
    }
    double LineHeight(const QFont& font) const {
        return QFontMetricsF(font, &device_).lineSpacing() / unit_;
    }

    // The text broken into the lines that fit the width (its own line breaks kept).
    QStringList Wrap(const QString& text, const QFont& font, double width) const {
        QStringList lines;
        for (const QString& paragraph : text.split(u'\n')) {
            // The layout is measured against the device, so the widths it breaks at are in device
            // pixels. That is why the width is multiplied by unit_.
            QTextLayout layout(paragraph, font, &device_);
            QTextOption option;
            // A word wider than the column is broken inside the word rather than overflowing the
            // column.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width * unit_);
                // Trimming drops the spaces left at a break.
                lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
                any = true;
            }
            layout.endLayout();
            // An empty paragraph still yields one empty line, so blank lines in the text keep
            // their height.
            if (!any)
                lines.append(QString());
        }
        return lines;
    }

    void Text(const QFont& font, const QRectF& mm, int flags, const QString& text,
              const QColor& colour = Qt::black) {
        painter_.setFont(font);
        painter_.setPen(colour);
        painter_.drawText(Rect(mm.left(), mm.top(), mm.width(), mm.height()), flags, text);
    }

    // The lines of a text one under another from the cursor, page by page.
    void FlowingText(const QFont& font, double left, double width, const QString& text, int align) {
        const double line = LineHeight(font);
        for (const QString& piece : Wrap(text, font, width)) {
            // Each line asks for room on its own, so a long note breaks between lines across
            // pages.
            Need(line);
            Text(font, QRectF(left, top_, width, line), align | Qt::AlignVCenter, piece);
            top_ += line;
        }
    }

private:
    QPagedPaintDevice& device_;
    QCPPainter& painter_;
    double width_ = 0.0;
    double height_ = 0.0;
    double unit_ = 1.0;
    double top_ = 0.0;
    int pages_ = 1;
};

// The chart in its box, drawn by the chart itself at its own size and scaled into the box.
void DrawChart(PageFlow& flow, QCustomPlot& chart, const QRectF& box) {
    QCPPainter& painter = flow.Painter();
    const QRectF target = flow.Rect(box.left(), box.top(), box.width(), box.height());
    painter.save();
    painter.setClipRect(target);
    painter.translate(target.topLeft());
    // The chart renders at its own pixel size, and this scale maps that size onto the box. Fonts
    // and the pie therefore keep their proportions at any device resolution.
    painter.scale(target.width() / kReportChartWidth, target.height() / kReportChartHeight);
    chart.toPainter(&painter, kReportChartWidth, kReportChartHeight);
    painter.restore();
}

void TitleBand(PageFlow& flow, const TReportContent& report, QCustomPlot& chart) {
    const double width = flow.Width();
    const QFont titleFont = Arial(18, true);
    const QStringList titleLines = flow.Wrap(report.Title, titleFont, width);
    const double titleHeight = titleLines.size() * flow.LineHeight(titleFont);
    // A title of more than one line pushes the rest of the band down.
    const double shift = std::max(0.0, 0.5 + titleHeight - 11.6);
    const double top = flow.Top();

    flow.Text(titleFont, QRectF(0.0, top + 0.5, width, titleHeight),
              Qt::AlignHCenter | Qt::AlignTop, titleLines.join(u'\n'));
    const QFont dateFont = Times(12, true, true);
    flow.Text(dateFont, QRectF(0.0, top + shift + 11.6, width, flow.LineHeight(dateFont)),
              Qt::AlignRight | Qt::AlignVCenter, report.DateLine);
    DrawChart(flow, chart, QRectF(0.7, top + shift + 19.1, 188.6, 101.9));
    const QFont labelFont = Times(10, true, true);
    flow.Text(labelFont, QRectF(0.0, top + shift + 120.7, width, flow.LineHeight(labelFont)),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Примечания к спектру :"));

    flow.MoveTo(top + shift + 124.9);
    const int page = flow.Pages();
    flow.FlowingText(Arial(10), 10.6, 178.2, report.Note, Qt::AlignLeft);
    // The band's full design height of 128.6 mm is reserved only when the note ended on the band's
    // first page. After a page turn, that offset belongs to the earlier page.
    if (flow.Pages() == page)
        flow.MoveTo(top + shift + 128.6);
}

// The band's header font: one size for all its boxes, made smaller until every header line
// fits its box.
QFont HeaderFont(const PageFlow& flow, const BandLook& look) {
    // This starts at 8 pt bold and drops in half-point steps, with 0.4 mm of padding per side. It
    // stops at 5 pt even if some line still does not fit, so there are at most six steps.
    QFont font = Arial(8, true);
    auto fits = [&] {
        for (const BandColumn& column : look.Columns)
            for (const QString& line : column.Header)
                if (flow.TextWidth(font, line) > column.Width - 0.8)
                    return false;
        return true;
    };
    while (font.pointSizeF() > 5.0 && !fits())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

void HeaderBoxes(PageFlow& flow, const BandLook& look) {
    QCPPainter& painter = flow.Painter();
    const QFont font = HeaderFont(flow, look);
    for (const BandColumn& column : look.Columns) {
        const QRectF box(column.Left, flow.Top(), column.Width, look.HeaderHeight);
        // The frame pen is 0.2 mm wide, converted to device pixels.
        painter.setPen(QPen(Qt::black, 0.2 * flow.Unit()));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(flow.Rect(box.left(), box.top(), box.width(), box.height()));
        flow.Text(font, box, Qt::AlignCenter, column.Header.join(u'\n'));
    }
    // A 0.8 mm gap separates the header boxes from the first data row.
    flow.Advance(look.HeaderHeight + 0.8);
}

void TableBand(PageFlow& flow, const BandLook& look, const TReportBand& band) {
    if (!band.Enabled)
        return;
    const QFont headingFont = Arial(10, true, true);
    const double headingHeight = flow.LineHeight(headingFont) + 1.0;
    const double line = flow.LineHeight(look.DataFont);

    // One row's lines per column, and the row's height: its tallest cell.
    auto cells = [&](const QStringList& texts) {
        QList<QStringList> wrapped;
        for (qsizetype c = 0; c < look.Columns.size(); ++c)
            wrapped.append(flow.Wrap(texts.value(c), look.DataFont, look.Columns[c].Width - 0.6));
        return wrapped;
    };
    auto height = [&](const QList<QStringList>& wrapped) {
        qsizetype most = 1;
        for (const QStringList& lines : wrapped)
            most = std::max(most, lines.size());
        // A row is as tall as its cell with the most lines, and never less than one line.
        return double(most) * line;
    };

    const double first = band.Lines.isEmpty() ? 0.0 : height(cells(band.Lines.first()));
    // The heading, the header boxes and the first row are asked for together, so a heading is
    // never left at a page bottom without its table.
    flow.Need(headingHeight + look.HeaderHeight + 0.8 + first);
    const double start = flow.Top();
    const int startPage = flow.Pages();
    flow.Text(headingFont, QRectF(0.0, flow.Top(), flow.Width(), headingHeight),
              Qt::AlignLeft | Qt::AlignVCenter,
              band.Heading.isEmpty() ? look.Heading : band.Heading);
    flow.Advance(headingHeight);
    HeaderBoxes(flow, look);

    for (qsizetype i = 0; i < band.Lines.size(); ++i) {
        const QList<QStringList> wrapped = cells(band.Lines[i]);
        const double rowHeight = height(wrapped);
        // A row that does not fit starts a new page and repeats the header boxes above it.
        if (flow.Need(rowHeight))
            HeaderBoxes(flow, look);
        for (qsizetype c = 0; c < look.Columns.size(); ++c) {
            const BandColumn& column = look.Columns[c];
            const bool swatch = c == band.ColorColumn;
            QFont font = look.DataFont;
            QColor colour = Qt::black;
            if (swatch) {
                font.setBold(true);
                colour = ColorFromTColor(band.LineColors.value(i));
            }
            // The first column is left-aligned unless the look centres all data. Every other
            // column is always centred.
            const int align = look.CentredData || c > 0 ? Qt::AlignHCenter : Qt::AlignLeft;
            flow.Text(font, QRectF(column.Left + 0.3, flow.Top(), column.Width - 0.6, rowHeight),
                      align | Qt::AlignTop, wrapped[c].join(u'\n'), colour);
        }
        flow.Advance(rowHeight);
    }
    // The minimum height counts from the band's top only when the band did not cross a page, for
    // the same reason as in the title band.
    if (flow.Pages() == startPage)
        flow.MoveTo(start + look.MinimumHeight);
    flow.Advance(1.0);
}

void FooterBand(PageFlow& flow) {
    const QFont signFont = Arial(10, true);
    const QFont lineFont = Arial(8, false, true);
    const double signHeight = flow.LineHeight(signFont);
    const double lineHeight = flow.LineHeight(lineFont);
    // Asking for at least 14.8 mm keeps the signature and the footer line together on one page.
    flow.Need(std::max(14.8, 2.0 + signHeight + 3.0 + lineHeight));
    flow.Advance(2.0);
    flow.Text(signFont, QRectF(0.0, flow.Top(), flow.Width(), signHeight),
              Qt::AlignRight | Qt::AlignVCenter,
              QStringLiteral("Составил :___________________________________"));
    flow.Advance(signHeight + 3.0);
    flow.Text(lineFont, QRectF(0.0, flow.Top(), flow.Width(), lineHeight),
              Qt::AlignHCenter | Qt::AlignVCenter, ReportFooterLine(QDate::currentDate().year()));
    flow.Advance(lineHeight);
}

} // namespace

QPageLayout ReportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                       QPageLayout::Millimeter);
}

QString ReportFooterLine(int year) {
    return QStringLiteral("Газоанализатор ДИРОН, станция геолого-технологических исследований, ") +
           QString::number(year) + QStringLiteral(" г.");
}

int PaintReport(const TReportContent& report, QCustomPlot& chart, QPagedPaintDevice& device) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return 0;
    // Both modes are turned on, so the chart is painted as vector graphics and not through a
    // cached pixmap.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    PageFlow flow(device, painter);
    TitleBand(flow, report, chart);
    TableBand(flow, PowerLook(), report.Power);
    TableBand(flow, CalibrLook(), report.Calibr);
    TableBand(flow, KarotLook(), report.Karot);
    TableBand(flow, GasLook(), report.Gas);
    TableBand(flow, RatioLook(), report.Ratios);
    FooterBand(flow);
    // A failed end means the output cannot be relied on, so it is reported as zero pages.
    if (!painter.end())
        return 0;
    return flow.Pages();
}

bool SaveReportPdf(const TReportContent& report, QCustomPlot& chart, const QString& path) {
    // QSaveFile writes to a temporary file that replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportPageLayout());
        writer.setResolution(int(kPdfResolution));
        writer.setTitle(report.Title);
        writer.setCreator(QStringLiteral("diron"));
        pages = PaintReport(report, chart, writer);
    }
    if (pages == 0) {
        // Cancelling discards the temporary file, so any existing file at the path stays as it
        // was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
