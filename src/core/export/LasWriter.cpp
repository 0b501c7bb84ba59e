/*
 * Writes LAS 2.0 text from a TLasHeader and rows of doubles. The text rules (LasMnemonic,
 * LasValueText, LasDescriptionText) make names and texts fit the line form, TLasIndexSpan follows
 * the index as rows are added, and TLasWriter holds the header. The writer's constructor makes
 * curve mnemonics unique and clamps each curve's Decimals to 0...9, the range WriteFixed indexes
 * its scale table by. Header() builds each header line with AppendLine, which pads the fields and
 * encodes them as UTF-8 straight into the output. AppendRow formats the cells of one ~A line with
 * WriteFixed in a stack buffer and flushes it to the caller's QByteArray.
 */
#include "core/export/LasWriter.h"

#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kColumnWidth = 12; // every ~A value is right-aligned in this many characters
// The longest number text: a sign, the 309 digits of the largest double, the point and nine
// decimals.
constexpr int kLongestNumber = 1 + 309 + 1 + 9;

// The same text as kLasNull; NumberText writes it for a non-finite header number, and AppendRow
// copies the same seven characters for a non-finite cell.
const QString kNullText = QStringLiteral("-999.25");

// `value` with `decimals` digits after the point (0 ... 9), rounded half away from zero.
// Values that fit 15 digits go through integer arithmetic (a 30-day run has tens of millions of
// them); larger ones through the library.
char* WriteFixed(char* at, char* end, double value, int decimals) {
    // Indexed by `decimals`, so a count outside 0...9 would read past the table; TLasWriter clamps
    // curve decimals to that range.
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // std::round rounds halves away from zero: 0.125 at 2 decimals gives 12.5 and then 13, and
    // -0.125 gives -13, so the digits below are those of 0.13 and -0.13.
    const double scaled = std::round(value * kScale[decimals]);
    // Past 15 digits the scaled value may not fit exactly in a long long; such values are
    // formatted by std::to_chars at the same precision.
    if (!(std::fabs(scaled) < 1e15))
        return std::to_chars(at, end, value, std::chars_format::fixed, decimals).ptr;
    long long whole = static_cast<long long>(scaled);
    // A value that rounds to zero, such as -0.001 at 2 decimals, has a scaled value of zero and so
    // gets no sign: "0.00".
    if (whole < 0) {
        *at++ = '-';
        whole = -whole;
    }
    char digits[24];
    int n = 0;
    // Digits are collected from the lowest up, and at least decimals + 1 of them, so a leading
    // zero is kept: 0.05 at 2 decimals collects 5, 0, 0 and is written as "0.05".
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0 || n <= decimals);
    // The digits above the last `decimals` are the whole part, written from the highest down; the
    // remaining ones follow the point.
    while (n > decimals)
        *at++ = digits[--n];
    if (decimals > 0) {
        *at++ = '.';
        while (n > 0)
            *at++ = digits[--n];
    }
    return at;
}

QString NumberText(double value, int decimals) {
    if (!std::isfinite(value))
        return kNullText;
    char text[kLongestNumber];
    char* const end = WriteFixed(text, text + sizeof text, value == 0.0 ? 0.0 : value, decimals);
    return QString::fromLatin1(text, end - text);
}

// Readers end the unit at the first space after the dot, so spaces inside a unit become '_', as in
// "PPM_V".
QString UnitText(const QString& unit) {
    QString text = LasValueText(unit);
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    return text;
}

void AppendLine(QByteArray& out, const QString& mnemonic, const QString& unit, const QString& value,
                const QString& description) {
    // " MNEM.UNIT      VALUE                    : DESCRIPTION", the mnemonic and unit padded to 14
    // characters and the value to 24; built in one string kept from line to line, as a header
    // has many lines, and encoded straight into the output.
    thread_local QString line;
    line.resize(0);
    line.reserve(48 + mnemonic.size() + unit.size() + value.size() + description.size());
    line += QLatin1Char(' ');
    line += LasMnemonic(mnemonic);
    line += QLatin1Char('.');
    line += UnitText(unit);
    // The leading space and MNEM.UNIT fill 15 characters; a longer mnemonic and unit push the
    // value to the right instead of being cut.
    if (line.size() < 15)
        line.resize(15, QLatin1Char(' '));
    line += QLatin1Char(' ');
    // The value column is 24 characters wide, measured from where the value starts; a longer value
    // moves the colon along.
    const qsizetype valueEnd = line.size() + 24;
    line += LasValueText(value);
    if (line.size() < valueEnd)
        line.resize(valueEnd, QLatin1Char(' '));
    line += QLatin1String(" : ");
    line += LasDescriptionText(description);
    // Trailing spaces are dropped, so a line with an empty description ends in " :".
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype at = out.size();
    // requiredSpace gives the most bytes the UTF-8 text can take, plus one for the line end; the
    // array is cut back to the bytes actually written.
    out.resize(at + utf8.requiredSpace(line.size()) + 1);
    char* const end = utf8.appendToBuffer(out.data() + at, line);
    *end = '\n';
    out.truncate(end + 1 - out.constData());
}

void AppendItem(QByteArray& out, const TLasItem& item) {
    AppendLine(out, item.Mnemonic, item.Unit, item.Value, item.Description);
}

bool PlainMnemonicChar(QChar c) {
    const char16_t u = c.unicode();
    // Printable ASCII only; the space (0x20) is left out by the lower bound, and '.', ':', '~' and
    // '#' because readers give them a meaning in a header line.
    return u > 0x20 && u < 0x7f && u != '.' && u != ':' && u != '~' && u != '#';
}

bool ValueBreakingChar(QChar c) {
    // C0 control characters, DEL and the Unicode line and paragraph separators; each would break a
    // header line in two or put an unreadable byte in it.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

bool TLasIndexSpan::Add(double index) {
    // Equal indexes are accepted; only a decrease is refused, and then count, first, last and step
    // are left unchanged.
    if (count_ > 0 && index < last_)
        return false;
    if (count_ == 0) {
        first_ = index;
    } else if (count_ == 1) {
        // The first gap sets the step; each later gap must match it to within a relative 1e-9.
        // With 0, 0.1, 0.2 the step is 0.1 and stays regular, while a later 0.35 turns Step() to 0
        // for good.
        step_ = index - last_;
    } else if (regular_ && std::fabs((index - last_) - step_) > 1e-9 * std::fabs(step_)) {
        regular_ = false;
    }
    last_ = index;
    ++count_;
    return true;
}

// Both text rules return the text itself, without a copy, when it already keeps them, as the
// header's fixed texts and most names do.
QString LasMnemonic(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("CURVE");
    if (std::all_of(trimmed.begin(), trimmed.end(), PlainMnemonicChar))
        return trimmed;
    QString mnemonic;
    mnemonic.reserve(trimmed.size());
    for (const QChar c : trimmed)
        mnemonic += PlainMnemonicChar(c) ? c : QLatin1Char('_');
    return mnemonic;
}

QString LasValueText(const QString& text) {
    if (std::none_of(text.begin(), text.end(), ValueBreakingChar))
        return text.trimmed();
    QString value = text;
    for (QChar& c : value) {
        if (ValueBreakingChar(c))
            c = QLatin1Char(' ');
    }
    return value.trimmed();
}

QString LasDescriptionText(const QString& text) {
    QString description = LasValueText(text);
    description.replace(QLatin1Char(':'), QLatin1Char(';'));
    return description;
}

TLasWriter::TLasWriter(TLasHeader header) : header_(std::move(header)) {
    QList<QString> taken;
    for (TLasCurve& curve : header_.Curves) {
        const QString base = LasMnemonic(curve.Mnemonic);
        QString mnemonic = base;
        // Names are compared without case, as "CH4" and "ch4" would be the same to a reader: "ch4"
        // then "CH4" give "ch4" and "CH4_2". Any suffixed name is checked against all names taken
        // so far.
        for (int n = 2; taken.contains(mnemonic, Qt::CaseInsensitive); ++n)
            mnemonic = base + QStringLiteral("_%1").arg(n);
        taken.append(mnemonic);
        curve.Mnemonic = mnemonic;
        // Keeps WriteFixed's scale table index in range for every ~A cell and for the STRT, STOP
        // and STEP numbers.
        curve.Decimals = std::clamp(curve.Decimals, 0, 9);
    }
}

QByteArray TLasWriter::Header() const {
    // value(0) gives a default curve (empty unit, 4 decimals) when there are no curves, so STRT,
    // STOP and STEP can still be written.
    const TLasCurve index = header_.Curves.value(0);
    const TLasIndexSpan& span = header_.Span;
    const TLasWell& well = header_.Well;
    QByteArray out;
    out.reserve(4096); // a header of short texts, written without growing
    out += "~Version information\n";
    AppendLine(out, QStringLiteral("VERS"), {}, QStringLiteral("2.0"),
               QStringLiteral("LAS версии 2.0"));
    AppendLine(out, QStringLiteral("WRAP"), {}, QStringLiteral("NO"),
               QStringLiteral("Одна строка на значение индекса"));
    out += "~Well information\n";
    AppendLine(out, QStringLiteral("STRT"), index.Unit, NumberText(span.First(), index.Decimals),
               QStringLiteral("Первое значение индекса"));
    AppendLine(out, QStringLiteral("STOP"), index.Unit, NumberText(span.Last(), index.Decimals),
               QStringLiteral("Последнее значение индекса"));
    // Step() is 0 for fewer than two rows or for an irregular index, which this line then writes
    // as 0 to that curve's decimals.
    AppendLine(out, QStringLiteral("STEP"), index.Unit, NumberText(span.Step(), index.Decimals),
               QStringLiteral("Шаг индекса (0: неравномерный)"));
    AppendLine(out, QStringLiteral("NULL"), {}, kNullText, QStringLiteral("Нет значения"));
    AppendLine(out, QStringLiteral("COMP"), {}, well.Company, QStringLiteral("Компания"));
    AppendLine(out, QStringLiteral("WELL"), {}, well.Well, QStringLiteral("Скважина"));
    AppendLine(out, QStringLiteral("FLD"), {}, well.Field, QStringLiteral("Месторождение"));
    AppendLine(out, QStringLiteral("LOC"), {}, well.Location, QStringLiteral("Местоположение"));
    AppendLine(out, QStringLiteral("SRVC"), {}, well.Service, QStringLiteral("Сервисная компания"));
    AppendLine(out, QStringLiteral("DATE"), {}, header_.Date, QStringLiteral("Дата"));
    AppendLine(out, QStringLiteral("UWI"), {}, well.Uwi,
               QStringLiteral("Уникальный идентификатор скважины"));
    AppendLine(out, QStringLiteral("CTRY"), {}, well.Country, QStringLiteral("Страна"));
    out += "~Curve information\n";
    for (const TLasCurve& curve : header_.Curves)
        AppendLine(out, curve.Mnemonic, curve.Unit, {}, curve.Description);
    if (!header_.Parameters.isEmpty()) {
        out += "~Parameter information\n";
        for (const TLasItem& item : header_.Parameters)
            AppendItem(out, item);
    }
    if (!header_.Other.isEmpty()) {
        out += "~Other information\n";
        // Each line of the free text starts with a space and is cleaned of control characters; it
        // does not go through the MNEM.UNIT form.
        for (const QString& line : header_.Other.split(QLatin1Char('\n')))
            out += (QLatin1Char(' ') + LasValueText(line)).toUtf8() + '\n';
    }
    out += "~ASCII\n";
    return out;
}

void TLasWriter::AppendRow(QByteArray& out, const double* values) const {
    const qsizetype count = header_.Curves.size();
    // The line goes out in parts when it is long: a part is flushed once it passes `limit`,
    // which leaves room for one more cell, its padding and the line end.
    char line[1024];
    // Once the buffer passes `limit` it is flushed, so the next cell (a number of at most
    // kLongestNumber characters plus its padding) and the final line end still fit.
    char* const limit = line + sizeof line - (kLongestNumber + kColumnWidth + 1);
    char* at = line;
    for (qsizetype k = 0; k < count; ++k) {
        char cell[kLongestNumber];
        const double value = values[k];
        const char* end;
        if (std::isfinite(value)) {
            end = WriteFixed(cell, cell + sizeof cell, value == 0.0 ? 0.0 : value,
                             header_.Curves[k].Decimals);
        } else {
            std::memcpy(cell, "-999.25", 7);
            end = cell + 7;
        }
        const int length = static_cast<int>(end - cell);
        // The index column has no leading separator and is right-aligned to 10 characters; every
        // other cell gets at least one space and is right-aligned to 12. An index of "12.5" gets 6
        // spaces, a value of "0.0031" gets 6, and a 15-character value gets 1.
        const int pad = k == 0 ? 0 : std::max(1, kColumnWidth - length);
        if (k == 0 && length < kColumnWidth - 2) {
            // The index starts the line; right-aligned to a narrower column.
            for (int p = length; p < kColumnWidth - 2; ++p)
                *at++ = ' ';
        }
        for (int p = 0; p < pad; ++p)
            *at++ = ' ';
        std::memcpy(at, cell, length);
        at += length;
        if (at > limit) {
            out.append(line, at - line);
            at = line;
        }
    }
    *at++ = '\n';
    out.append(line, at - line);
}
