#include "core/depth/LagSettings.h"

#include "core/files/SaveWholeFile.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMillimetre = 0.001;

QByteArray Number(double value) {
    return QByteArray::number(value, 'g', 10);
}

// The numbers after '=', each positive; false (and *error set) otherwise.
bool Numbers(const QByteArray& text, int least, int most, std::vector<double>* numbers,
             QString* error) {
    numbers->clear();
    for (const QByteArray& word : text.simplified().split(' ')) {
        if (word.isEmpty())
            continue;
        bool ok = false;
        const double value = QByteArray(word).replace(',', '.').toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0.0) {
            *error = QStringLiteral("«%1» не положительное число").arg(QString::fromUtf8(word));
            return false;
        }
        numbers->push_back(value);
    }
    if (int(numbers->size()) < least || int(numbers->size()) > most) {
        *error = least == most ? QStringLiteral("нужно чисел: %1").arg(least)
                               : QStringLiteral("нужно чисел: %1…%2").arg(least).arg(most);
        return false;
    }
    return true;
}

} // namespace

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

QByteArray LagSettingsText(const TLagSettings& settings) {
    QByteArray text = "# Отставание: ствол (диаметр мм, глубина низа м), колонна от долота вверх "
                      "(наружный диаметр мм, длина м), насосы (втулка мм, ход мм, КПД %, "
                      "цилиндров), ходов в минуту\n";
    for (const THoleSection& section : settings.Hole)
        text += "hole=" + Number(section.Diameter / kMillimetre) + ' ' +
                Number(section.BottomDepth) + '\n';
    for (const TStringSection& section : settings.String)
        text += "string=" + Number(section.OuterDiameter / kMillimetre) + ' ' +
                Number(section.Length) + '\n';
    for (const TMudPump& pump : settings.Pumps)
        text += "pump=" + Number(pump.Liner / kMillimetre) + ' ' +
                Number(pump.Stroke / kMillimetre) + ' ' + Number(pump.Efficiency * 100.0) + ' ' +
                QByteArray::number(pump.Cylinders) + '\n';
    if (settings.StrokesPerMinute > 0.0)
        text += "rate=" + Number(settings.StrokesPerMinute) + '\n';
    return text;
}

bool ParseLagSettingsText(const QByteArray& text, TLagSettings* settings, QString* error) {
    TLagSettings read;
    const QList<QByteArray> lines = text.split('\n');
    std::vector<double> numbers;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QByteArray line = lines[k].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1);
        QString what;
        bool ok = equals > 0;
        if (!ok) {
            what = QStringLiteral("нет знака «=»");
        } else if (key == "hole") {
            ok = Numbers(value, 2, 2, &numbers, &what);
            if (ok)
                read.Hole.push_back({numbers[0] * kMillimetre, numbers[1]});
        } else if (key == "string") {
            ok = Numbers(value, 2, 2, &numbers, &what);
            if (ok)
                read.String.push_back({numbers[0] * kMillimetre, numbers[1]});
        } else if (key == "pump") {
            ok = Numbers(value, 3, 4, &numbers, &what);
            if (ok && numbers[2] > 100.0) {
                ok = false;
                what = QStringLiteral("КПД больше 100 %");
            }
            const int cylinders = numbers.size() > 3 ? int(numbers[3]) : 3;
            if (ok && (numbers.size() > 3 && (numbers[3] != cylinders || cylinders > 10))) {
                ok = false;
                what = QStringLiteral("число цилиндров не целое от 1 до 10");
            }
            if (ok)
                read.Pumps.push_back({numbers[0] * kMillimetre, numbers[1] * kMillimetre,
                                      numbers[2] / 100.0, cylinders});
        } else if (key == "rate") {
            ok = Numbers(value, 1, 1, &numbers, &what);
            if (ok)
                read.StrokesPerMinute = numbers[0];
        } else {
            ok = false;
            what = QStringLiteral("неизвестный ключ «%1»").arg(QString::fromUtf8(key));
        }
        if (!ok) {
            *error = QStringLiteral("строка %1: %2").arg(k + 1).arg(what);
            return false;
        }
    }
    *settings = read;
    return true;
}

bool ReadLagSettingsFile(const QString& path, TLagSettings* settings, QString* error) {
    QFile file(path);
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
    if (!settings.Pumps.empty())
        figures.OutputPerStroke /= double(settings.Pumps.size());
    figures.LagStrokes = LagStrokes(figures.AnnularVolume, figures.OutputPerStroke);
    const double rate = strokesPerMinute ? *strokesPerMinute : settings.StrokesPerMinute;
    if (rate > 0.0 && figures.LagStrokes > 0.0)
        figures.LagMinutes = LagMinutes(figures.LagStrokes, rate);
    return figures;
}
