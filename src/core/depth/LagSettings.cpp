/*
 * Keeps the lag settings as text lines of key=value. There is one hole=, string= or pump= line per
 * section or pump, and rate= at most once. Diameters, liners and strokes are millimetres in the
 * text and metres in memory, and efficiency is a percentage in the text and a fraction in memory.
 * LagTableCells makes the grid's rows, LagTableLine makes one row into a line, and LagSettingsText
 * joins all lines. Parsing builds a fresh settings value and hands it over only when every line
 * passes. ComputeLagFigures feeds the settings to LagArithmetic.
 */
#include "core/depth/LagSettings.h"

#include "core/files/SaveWholeFile.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMillimetre = 0.001;

QByteArray Number(double value) {
    // Ten significant digits: 0.2159 m divided by kMillimetre prints as 215.9, without the
    // division's trailing rounding digits.
    return QByteArray::number(value, 'g', 10);
}

// The numbers after '=', each positive; false (and *error set) otherwise.
bool Numbers(const QByteArray& text, int least, int most, std::vector<double>* numbers,
             QString* error) {
    numbers->clear();
    // simplified collapses runs of whitespace, so the only empty word comes from an empty value.
    for (const QByteArray& word : text.simplified().split(' ')) {
        if (word.isEmpty())
            continue;
        bool ok = false;
        // A comma is taken as a decimal point: "215,9" reads as 215.9.
        const double value = QByteArray(word).replace(',', '.').toDouble(&ok);
        // Zero, negatives, infinities and NaN are all refused, so every later field is positive.
        if (!ok || !std::isfinite(value) || value <= 0.0) {
            *error = QStringLiteral("«%1» не положительное число").arg(QString::fromUtf8(word));
            return false;
        }
        numbers->push_back(value);
    }
    // The count is checked after all words, so a bad word is reported before a wrong count.
    if (int(numbers->size()) < least || int(numbers->size()) > most) {
        *error = least == most ? QStringLiteral("нужно чисел: %1").arg(least)
                               : QStringLiteral("нужно чисел: %1…%2").arg(least).arg(most);
        return false;
    }
    return true;
}

} // namespace

// Fields are compared exactly and in order. The four-iterator std::equal also needs the lists to
// be of equal length.
bool TLagSettings::operator==(const TLagSettings& other) const {
    auto sameHole = [](const THoleSection& a, const THoleSection& b) {
        return a.Diameter == b.Diameter && a.BottomDepth == b.BottomDepth;
    };
    auto sameString = [](const TStringSection& a, const TStringSection& b) {
        return a.OuterDiameter == b.OuterDiameter && a.Length == b.Length;
    };
    auto samePump = [](const TMudPump& a, const TMudPump& b) {
        return a.Liner == b.Liner && a.Stroke == b.Stroke && a.Efficiency == b.Efficiency &&
               a.Cylinders == b.Cylinders;
    };
    return std::equal(Hole.begin(), Hole.end(), other.Hole.begin(), other.Hole.end(), sameHole) &&
           std::equal(String.begin(), String.end(), other.String.begin(), other.String.end(),
                      sameString) &&
           std::equal(Pumps.begin(), Pumps.end(), other.Pumps.begin(), other.Pumps.end(),
                      samePump) &&
           StrokesPerMinute == other.StrokesPerMinute;
}

QList<QStringList> LagTableCells(const TLagSettings& settings, TLagTable table) {
    QList<QStringList> rows;
    auto text = [](double value) { return QString::fromLatin1(Number(value)); };
    switch (table) {
    case TLagTable::Hole:
        for (const THoleSection& section : settings.Hole)
            rows.append({text(section.Diameter / kMillimetre), text(section.BottomDepth)});
        break;
    case TLagTable::String:
        for (const TStringSection& section : settings.String)
            rows.append({text(section.OuterDiameter / kMillimetre), text(section.Length)});
        break;
    case TLagTable::Pumps:
        for (const TMudPump& pump : settings.Pumps) {
            rows.append({text(pump.Liner / kMillimetre), text(pump.Stroke / kMillimetre),
                         text(pump.Efficiency * 100.0)});
            // The cylinder cell is written only for non-triplex pumps, so a triplex row has three
            // cells and parses back to 3.
            if (pump.Cylinders != 3)
                rows.last().append(QString::number(pump.Cylinders));
        }
        break;
    }
    return rows;
}

QByteArray LagTableLine(TLagTable table, const QStringList& cells) {
    // Indexed by int(table): the keys must stay in the order of TLagTable's values.
    static const char* const kKeys[] = {"hole=", "string=", "pump="};
    return kKeys[int(table)] + cells.join(QLatin1Char(' ')).toUtf8();
}

QByteArray LagSettingsText(const TLagSettings& settings) {
    // The header line starts with '#', which the parser skips.
    QByteArray text = "# Отставание: ствол (диаметр мм, глубина низа м), колонна от долота вверх "
                      "(наружный диаметр мм, длина м), насосы (втулка мм, ход мм, КПД %, "
                      "цилиндров), ходов в минуту\n";
    for (const TLagTable table : {TLagTable::Hole, TLagTable::String, TLagTable::Pumps}) {
        for (const QStringList& cells : LagTableCells(settings, table))
            text += LagTableLine(table, cells) + '\n';
    }
    // A non-positive rate writes no rate= line, so parsing leaves StrokesPerMinute at its default.
    if (settings.StrokesPerMinute > 0.0)
        text += "rate=" + Number(settings.StrokesPerMinute) + '\n';
    return text;
}

bool ParseLagSettingsLine(const QByteArray& line, TLagSettings* settings, QString* what) {
    const qsizetype equals = line.indexOf('=');
    // Covers both a missing '=' (-1) and a line that starts with '=' (empty key).
    if (equals <= 0) {
        *what = QStringLiteral("нет знака «=»");
        return false;
    }
    const QByteArray key = line.left(equals).trimmed();
    const QByteArray value = line.mid(equals + 1);
    std::vector<double> numbers;
    if (key == "hole") {
        if (!Numbers(value, 2, 2, &numbers, what))
            return false;
        // The diameter is millimetres converted to metres; the bottom depth is already metres.
        settings->Hole.push_back({numbers[0] * kMillimetre, numbers[1]});
    } else if (key == "string") {
        if (!Numbers(value, 2, 2, &numbers, what))
            return false;
        settings->String.push_back({numbers[0] * kMillimetre, numbers[1]});
    } else if (key == "pump") {
        if (!Numbers(value, 3, 4, &numbers, what))
            return false;
        // Efficiency runs above 0 and up to 100 %, since Numbers already refused 0.
        if (numbers[2] > 100.0) {
            *what = QStringLiteral("КПД больше 100 %");
            return false;
        }
        const int cylinders = numbers.size() > 3 ? int(numbers[3]) : 3;
        // The fourth number must be a whole number up to 10. Being positive, 0.5 truncates to 0
        // and is refused, and 2 is taken as a duplex.
        if (numbers.size() > 3 && (numbers[3] != cylinders || cylinders > 10)) {
            *what = QStringLiteral("число цилиндров не целое от 1 до 10");
            return false;
        }
        settings->Pumps.push_back(
            {numbers[0] * kMillimetre, numbers[1] * kMillimetre, numbers[2] / 100.0, cylinders});
    } else if (key == "rate") {
        if (!Numbers(value, 1, 1, &numbers, what))
            return false;
        // Hole, string and pump lines append, but a repeated rate= line replaces the earlier one.
        settings->StrokesPerMinute = numbers[0];
    } else {
        *what = QStringLiteral("неизвестный ключ «%1»").arg(QString::fromUtf8(key));
        return false;
    }
    return true;
}

bool ParseLagSettingsText(const QByteArray& text, TLagSettings* settings, QString* error) {
    // Parsed into a local, so a failing line leaves *settings as it was.
    TLagSettings read;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // Trimming also removes the '\r' of CRLF line ends.
        const QByteArray line = lines[k].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QString what;
        if (!ParseLagSettingsLine(line, &read, &what)) {
            *error = QStringLiteral("строка %1: %2").arg(k + 1).arg(what);
            return false;
        }
    }
    *settings = read;
    return true;
}

bool ReadLagSettingsFile(const QString& path, TLagSettings* settings, QString* error) {
    QFile file(path);
    // A missing file is no error: it yields default settings.
    if (!file.exists()) {
        *settings = TLagSettings();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: не читается (%2)").arg(path, file.errorString());
        return false;
    }
    QString what;
    if (!ParseLagSettingsText(file.readAll(), settings, &what)) {
        *error = QStringLiteral("%1, %2").arg(path, what);
        return false;
    }
    return true;
}

bool SaveLagSettingsFile(const QString& path, const TLagSettings& settings) {
    return SaveWholeFile(path, LagSettingsText(settings));
}

TLagFigures ComputeLagFigures(const TLagSettings& settings,
                              std::optional<double> strokesPerMinute) {
    TLagFigures figures;
    figures.AnnularVolume = AnnularVolume(settings.Hole, settings.String);
    for (const TMudPump& pump : settings.Pumps)
        figures.OutputPerStroke += PumpOutputPerStroke(pump);
    // Per-stroke output is the mean over the pumps, not their sum. For example, pumps of 0.016 and
    // 0.014 m³ give 0.015.
    if (!settings.Pumps.empty())
        figures.OutputPerStroke /= double(settings.Pumps.size());
    figures.LagStrokes = LagStrokes(figures.AnnularVolume, figures.OutputPerStroke);
    // A given rate overrides the saved one, even when it is 0.
    const double rate = strokesPerMinute ? *strokesPerMinute : settings.StrokesPerMinute;
    // LagMinutes keeps its default value unless both the rate and the strokes are positive.
    if (rate > 0.0 && figures.LagStrokes > 0.0)
        figures.LagMinutes = LagMinutes(figures.LagStrokes, rate);
    return figures;
}
