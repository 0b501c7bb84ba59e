/*
 * Parses .ppm.csv text into one reused buffer. ReadHeader must come first: it takes the '#' notes
 * and then the column names. Each ReadRow then reads the next record, splits it into views over
 * that buffer and converts its first field with PpmTimeSeconds. All reading goes through ReadLine,
 * and line_ counts every line it returns. The calendar helpers turn a date into days since 1970.
 */
#include "core/export/PpmCsvReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <QSet>

namespace {

// Exactly count ASCII digits; any other character, a sign included, fails, so a value is never
// negative.
bool Digits(const char* at, int count, int& value) {
    value = 0;
    for (int k = 0; k < count; ++k) {
        if (at[k] < '0' || at[k] > '9')
            return false;
        value = value * 10 + (at[k] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(int year, int month, int day) {
    // Starts the year in March, so February and its leap day come last. 1970-01-01 gives year
    // 1969, era 4, yoe 369, doy 306 and doe 135080; then 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = int(year - era * 400);
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

bool PpmTimeSeconds(QByteArrayView text, qint64& seconds) {
    // YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM
    const char* t = text.data();
    const qsizetype n = text.size();
    // 20 bytes must end in Z; 25 bytes must end in a signed HH:MM offset.
    if (n != 20 && n != 25)
        return false;
    int year, month, day, hour, minute, second;
    if (!Digits(t, 4, year) || t[4] != '-' || !Digits(t + 5, 2, month) || t[7] != '-' ||
        !Digits(t + 8, 2, day) || t[10] != 'T' || !Digits(t + 11, 2, hour) || t[13] != ':' ||
        !Digits(t + 14, 2, minute) || t[16] != ':' || !Digits(t + 17, 2, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    int offset = 0;
    if (n == 20) {
        if (t[19] != 'Z')
            return false;
    } else {
        int oh, om;
        if ((t[19] != '+' && t[19] != '-') || !Digits(t + 20, 2, oh) || t[22] != ':' ||
            !Digits(t + 23, 2, om) || oh > 18 || om > 59)
            return false;
        // +03:00 gives 10800, which is subtracted below, so 20:50:27+03:00 becomes 17:50:27 UTC.
        offset = (oh * 60 + om) * 60 * (t[19] == '-' ? -1 : 1);
    }
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return true;
}

bool PpmCellValue(QByteArrayView cell, double& value) {
    // An empty cell and a '<' limit both give NaN. The limit's number is checked but not kept, and
    // a bare '<' fails because no number follows it.
    if (cell.isEmpty() || cell.front() == '<') {
        value = std::numeric_limits<double>::quiet_NaN();
        if (cell.isEmpty())
            return true;
        double limit = 0.0;
        const auto [end, ec] = std::from_chars(cell.data() + 1, cell.data() + cell.size(), limit);
        return ec == std::errc() && end == cell.data() + cell.size();
    }
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The number must fill the whole cell; trailing text, inf and nan fail.
    return ec == std::errc() && end == cell.data() + cell.size() && std::isfinite(value);
}

TPpmCsvReader::TPpmCsvReader(QIODevice& in, QString fileName)
    : in_(in), fileName_(std::move(fileName)) {}

QString TPpmCsvReader::TornLineText() const {
    if (tornLine_ == 0)
        return {};
    return QStringLiteral("%1, line %2: no line end (the writing stopped in it); left out")
        .arg(fileName_)
        .arg(tornLine_);
}

void TPpmCsvReader::Fail(const QString& what) {
    error_ = QStringLiteral("%1, line %2: %3").arg(fileName_).arg(line_).arg(what);
}

// QIODevice::readLine stops after size - 1 bytes, so a read that fills them with no newline may be
// cut short. The buffer then doubles and reading goes on at length: a 3000-byte line in a
// 1024-byte buffer is read as 1023, then 2047, then 3000.
qint64 TPpmCsvReader::ReadLine() {
    // One buffer for every line (a run of a month has 1.7 million of them), grown to what the
    // longest line so far needs rather than taken at its full size for a file of a few lines.
    constexpr qint64 kFirstSize = 1024;
    qint64 length = 0;
    for (qint64 size = std::max<qint64>(lineBuffer_.size(), kFirstSize);;
         size = std::min(2 * size, kLongestLine)) {
        if (lineBuffer_.size() < size)
            lineBuffer_.resize(size);
        const qint64 read = in_.readLine(lineBuffer_.data() + length, size - length);
        if (read < 0)
            return read;
        length += read;
        // Room for more: the line ended, or the file did.
        if (length < size - 1 || lineBuffer_[length - 1] == '\n' || size == kLongestLine ||
            in_.atEnd())
            return length;
    }
}

bool TPpmCsvReader::ReadHeader() {
    qint64 length = ReadLine();
    // Notes count as lines, so the header's number is 1 plus the notes before it.
    line_ = 1;
    // Notes before the header (the calibration the file was fitted with, the unit of depths).
    headerNotes_.clear();
    // The atEnd test makes a last '#' line the header, so a file of notes only fails the time
    // check.
    while (length > 0 && lineBuffer_[0] == '#' && !in_.atEnd()) {
        QByteArray note(lineBuffer_.constData(), length);
        while (note.endsWith('\n') || note.endsWith('\r'))
            note.chop(1);
        headerNotes_.append(note);
        length = ReadLine();
        ++line_;
    }
    // After a read error length is -1; clamping it gives an empty header, which fails the time
    // check.
    QByteArrayView header(lineBuffer_.constData(), std::max<qint64>(length, 0));
    if (header.endsWith('\n'))
        header.chop(1);
    if (header.endsWith('\r'))
        header.chop(1);
    columns_ = QString::fromUtf8(header).split(QLatin1Char(','));
    // After UTF-8 decoding the three-byte prefix is one character, so one character is removed
    // from the first name.
    if (header.startsWith("\xEF\xBB\xBF"))
        columns_[0].remove(0, 1);
    if (columns_.first() != QLatin1String("time")) {
        Fail(QStringLiteral("not a gas concentration record (.ppm.csv): the first column is "
                            "not \"time\""));
        return false;
    }
    if (columns_.size() != QSet<QString>(columns_.begin(), columns_.end()).size()) {
        Fail(QStringLiteral("a column name comes twice"));
        return false;
    }
    return true;
}

bool TPpmCsvReader::ReadRow() {
    qint64 length = 0;
    for (;;) {
        if (in_.atEnd()) {
            atEnd_ = true;
            return false;
        }
        length = ReadLine();
        ++line_;
        if (length < 0) {
            Fail(QStringLiteral("read error (%1)").arg(in_.errorString()));
            return false;
        }
        // A buffer filled to kLongestLine - 1 bytes with no newline while the file goes on means
        // the line is over the limit.
        if (length == kLongestLine - 1 && lineBuffer_[length - 1] != '\n' && !in_.atEnd()) {
            Fail(QStringLiteral("longer than %1 bytes").arg(kLongestLine - 1));
            return false;
        }
        // A last line without '\n' ends the reading like the end of the file, with no error.
        if (length > 0 && lineBuffer_[length - 1] != '\n' && in_.atEnd()) {
            tornLine_ = line_;
            atEnd_ = true;
            return false;
        }
        if (length > 0 && lineBuffer_[length - 1] == '\n')
            --length;
        if (length > 0 && lineBuffer_[length - 1] == '\r')
            --length;
        if (length > 0 && lineBuffer_[0] != '#') // a note is no record
            break;
    }
    // Fields are views into lineBuffer_, so the next ReadLine overwrites them.
    fields_.clear();
    const QByteArrayView text(lineBuffer_.constData(), length);
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = text.indexOf(',', from);
        // Every comma ends a field, with no quoting: "t,,5" gives three fields, and a trailing
        // comma gives an empty last one.
        fields_.append(text.sliced(from, (comma < 0 ? text.size() : comma) - from));
        if (comma < 0)
            break;
        from = comma + 1;
    }
    if (fields_.size() != columns_.size()) {
        Fail(QStringLiteral("%1 fields where the header has %2 (a torn or foreign line)")
                 .arg(fields_.size())
                 .arg(columns_.size()));
        return false;
    }
    if (!PpmTimeSeconds(fields_[0], seconds_)) {
        Fail(QStringLiteral("\"%1\" is not a time with its offset (2026-12-16T20:50:27+03:00)")
                 .arg(QString::fromUtf8(
                     fields_[0].first(std::min<qsizetype>(fields_[0].size(), 40)))));
        return false;
    }
    return true;
}
