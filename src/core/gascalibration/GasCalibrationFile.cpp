/*
 * Writes a TGasCalibration as INI-style text and reads it back. GasCalibrationText emits the
 * sections in a fixed order, starting with [calibration]. ParseGasCalibration drives a TReader
 * through ReadIniSections: each header closes the open section and opens the next, creating its
 * record, and each field is checked as known and not repeated before being parsed into that
 * record. Close checks the required fields and cylinder names. After the last section the reader
 * checks that [calibration] exists and that span and verification name existing cylinders. The
 * first fault stops the read with its line.
 */
#include "core/gascalibration/GasCalibrationFile.h"

#include "core/analysis/GasLibrary.h"
#include "core/analysis/MassValueList.h"
#include "core/text/IniSections.h"
#include "core/text/PlainNumbers.h"

#include <charconv>
#include <cmath>
#include <set>

namespace {

// to_chars without a format gives the shortest text that reads back as the same double, with a
// point whatever the locale; 64 chars is enough for any double.
QByteArray Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

// With its milliseconds where it has any, so that it reads back as the same time.
QByteArray Time(const QDateTime& time) {
    // Qt::ISODate drops milliseconds, so they are written only when nonzero; otherwise the plain
    // form is kept.
    return time.toString(time.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate).toUtf8();
}

// Gives "28:1.5, 32:0.25" with m/z ascending, as the map orders them.
QByteArray MassList(const std::map<int, double>& values) {
    QByteArray out;
    for (const auto& [mass, value] : values) {
        if (!out.isEmpty())
            out += ", ";
        out += QByteArray::number(mass) + ':' + Number(value);
    }
    return out;
}

QByteArray GasList(const std::map<QString, double>& values) {
    // Gas names are written in map order, which is sorted.
    QByteArray out;
    for (const auto& [gas, value] : values) {
        if (!out.isEmpty())
            out += ", ";
        out += gas.toUtf8() + ':' + Number(value);
    }
    return out;
}

using TFault = TIniFault;

std::optional<TFault> ParseNumber(const QString& value, int line, double* out) {
    if (!ParsePlainDouble(value, out))
        return TFault{line, QStringLiteral("неверное число %1").arg(Quoted(value))};
    return std::nullopt;
}

std::optional<TFault> ParseTime(const QString& value, int line, QDateTime* out) {
    *out = QDateTime::fromString(value, Qt::ISODate);
    if (!out->isValid())
        return TFault{
            line,
            QStringLiteral("неверное время %1 (нужно ГГГГ-ММ-ДДTЧЧ:ММ:СС)").arg(Quoted(value))};
    return std::nullopt;
}

// "m/z:value, ..." with values not negative.
std::optional<TFault> ParseMassList(const QString& value, int line, std::map<int, double>* out) {
    // An empty value gives an empty map with no fault, so "heights =" satisfies a required field.
    out->clear();
    if (value.isEmpty())
        return std::nullopt;
    const TMassValueTexts texts{
        QStringLiteral("m/z:число"), [](const QString&, int mass) {
            return QStringLiteral("отрицательное значение у m/z %1").arg(mass);
        }};
    std::vector<std::pair<int, double>> pairs;
    if (std::optional<TFault> fault = ParseMassValueList(value, line, texts, &pairs))
        return fault;
    // Map insertion keeps the first value of any m/z that appears twice in pairs.
    out->insert(pairs.begin(), pairs.end());
    return std::nullopt;
}

// "gas:number[:number], ..." with `count` numbers per gas, none negative.
std::optional<TFault> ParseGasList(const QString& value, int line, int count,
                                   std::vector<std::pair<QString, std::vector<double>>>* out) {
    // The split keeps empty items, so "C1:10000," yields an empty item with one part and is
    // refused as a wrong entry.
    out->clear();
    std::set<QString> seen;
    if (value.isEmpty())
        return std::nullopt;
    for (const QString& item : value.split(QLatin1Char(','))) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        // count is 1 for cylinder gases ("C1:10000") and 2 for verification gases
        // ("C1:10000:10300").
        if (parts.size() != count + 1)
            return TFault{line, QStringLiteral("неверная запись %1").arg(Quoted(item.trimmed()))};
        const QString gas = parts[0].trimmed();
        if (!IsGasShortName(gas))
            return TFault{line, QStringLiteral("недопустимое имя газа %1").arg(Quoted(gas))};
        // seen is local, so repeats are refused only within one field.
        if (!seen.insert(gas).second)
            return TFault{line, QStringLiteral("газ %1 указан дважды").arg(gas)};
        std::vector<double> numbers;
        for (int k = 1; k <= count; ++k) {
            double number = 0.0;
            if (!ParsePlainDouble(parts[k], &number))
                return TFault{line,
                              QStringLiteral("неверное число %1").arg(Quoted(parts[k].trimmed()))};
            // Zero is accepted here, unlike in a typed certificate.
            if (number < 0.0)
                return TFault{line, QStringLiteral("отрицательное значение у газа %1").arg(gas)};
            numbers.push_back(number);
        }
        out->emplace_back(gas, numbers);
    }
    return std::nullopt;
}

// What is known of the section being read.
struct TSection {
    // Fields collects the keys seen, both for the repeat check and for the required-field check in
    // Close.
    QString Kind; // "calibration", "zero", ...
    QString Argument;
    int Line = 0;
    std::set<QString> Fields;
};

// The allowed keys of each kind; Open also uses its keys as the list of known section kinds.
const std::map<QString, QStringList>& SectionFields() {
    static const std::map<QString, QStringList> fields = {
        {QStringLiteral("calibration"), {QStringLiteral("time")}},
        {QStringLiteral("zero"),
         {QStringLiteral("time"), QStringLiteral("gas"), QStringLiteral("background"),
          QStringLiteral("ratios")}},
        {QStringLiteral("cylinder"),
         {QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("date"),
          QStringLiteral("balance"), QStringLiteral("gases")}},
        {QStringLiteral("span"),
         {QStringLiteral("time"), QStringLiteral("cylinder"), QStringLiteral("transmission"),
          QStringLiteral("heights")}},
        {QStringLiteral("pure"),
         {QStringLiteral("time"), QStringLiteral("ppm"), QStringLiteral("heights")}},
        {QStringLiteral("response"), {QStringLiteral("source"), QStringLiteral("perppm")}},
        {QStringLiteral("verification"),
         {QStringLiteral("time"), QStringLiteral("cylinder"), QStringLiteral("gases")}},
    };
    return fields;
}

// The fields a section must have.
QStringList RequiredFields(const QString& kind) {
    if (kind == QLatin1String("calibration"))
        return {QStringLiteral("time")};
    if (kind == QLatin1String("zero"))
        return {QStringLiteral("time"), QStringLiteral("gas")};
    if (kind == QLatin1String("cylinder"))
        return {QStringLiteral("name"), QStringLiteral("gases")};
    if (kind == QLatin1String("span"))
        return {QStringLiteral("time"), QStringLiteral("cylinder"), QStringLiteral("heights")};
    if (kind == QLatin1String("pure"))
        return {QStringLiteral("time"), QStringLiteral("ppm"), QStringLiteral("heights")};
    if (kind == QLatin1String("response"))
        return {QStringLiteral("source"), QStringLiteral("perppm")};
    if (kind == QLatin1String("verification"))
        return {QStringLiteral("time"), QStringLiteral("cylinder"), QStringLiteral("gases")};
    return {};
}

// Holds the state of one read: the open section, the headers seen, and the lines of the cylinder
// references checked only at the end. ParseGasCalibration uses a fresh one per call.
class TReader {
public:
    std::optional<TFault> Read(const QByteArray& text, TGasCalibration* out);

private:
    std::optional<TFault> Open(const QString& header, int line);
    std::optional<TFault> Close();
    std::optional<TFault> Field(const QString& key, const QString& value, int line);

    TGasCalibration* c_ = nullptr;
    std::optional<TSection> section_;
    // Cylinder sections are not recorded here, since they may repeat; their names are checked in
    // Close.
    std::set<QString> sections_; // the single ones and the "kind argument" ones seen
    bool haveCalibration_ = false;
    int spanCylinderLine_ = 0;
    int verificationCylinderLine_ = 0;
};

std::optional<TFault> TReader::Read(const QByteArray& text, TGasCalibration* out) {
    // The handlers capture this, so the reader must outlive the ReadIniSections call.
    c_ = out;
    TIniHandlers handlers;
    handlers.Section = [this](const QString& header, int line) -> std::optional<TFault> {
        if (auto fault = Close())
            return fault;
        return Open(header, line);
    };
    handlers.Field = [this](const QString& key, const QString& value,
                            int line) -> std::optional<TFault> {
        // Keys are compared exactly, so "Time" counts as an unknown field.
        if (!SectionFields().at(section_->Kind).contains(key))
            return TFault{line, QStringLiteral("неизвестное поле %1 в разделе [%2]")
                                    .arg(Quoted(key), section_->Kind)};
        if (!section_->Fields.insert(key).second)
            return TFault{line, QStringLiteral("поле %1 повторяется").arg(Quoted(key))};
        return Field(key, value, line);
    };
    if (auto fault = ReadIniSections(text, QStringLiteral("поле до первого раздела"), handlers))
        return fault;
    // The last section has no following header to close it, so it is closed here.
    if (auto fault = Close())
        return fault;
    if (!haveCalibration_)
        return TFault{1, QStringLiteral("нет раздела [calibration]")};
    // Done after the whole text because [cylinder] sections may come after [span] or
    // [verification]; the fault points at the line naming the cylinder.
    if (c_->Span && !c_->FindCylinder(c_->Span->Cylinder))
        return TFault{
            spanCylinderLine_,
            QStringLiteral("нет раздела [cylinder] баллона %1").arg(Quoted(c_->Span->Cylinder))};
    if (c_->LastVerification && !c_->FindCylinder(c_->LastVerification->Cylinder))
        return TFault{verificationCylinderLine_, QStringLiteral("нет раздела [cylinder] баллона %1")
                                                     .arg(Quoted(c_->LastVerification->Cylinder))};
    return std::nullopt;
}

std::optional<TFault> TReader::Open(const QString& header, int line) {
    // Only the first space splits kind from argument, and the argument is trimmed, so "[pure
    // iC4]" gives "iC4".
    const qsizetype space = header.indexOf(QLatin1Char(' '));
    TSection section;
    section.Kind = space < 0 ? header : header.left(space);
    section.Argument = space < 0 ? QString() : header.mid(space + 1).trimmed();
    section.Line = line;
    if (!SectionFields().count(section.Kind))
        return TFault{line, QStringLiteral("неизвестный раздел [%1]").arg(header)};
    // Only pure and response take an argument, which must be a gas name; any other kind with an
    // argument is refused as unknown.
    const bool perGas =
        section.Kind == QLatin1String("pure") || section.Kind == QLatin1String("response");
    if (perGas && !IsGasShortName(section.Argument))
        return TFault{line, QStringLiteral("в разделе [%1] нужно имя газа").arg(header)};
    if (!perGas && !section.Argument.isEmpty())
        return TFault{line, QStringLiteral("неизвестный раздел [%1]").arg(header)};
    // "[pure iC4]" and "[pure  iC4]" are one section.
    const QString key = section.Kind + QLatin1Char(' ') + section.Argument;
    if (section.Kind != QLatin1String("cylinder") && !sections_.insert(key).second)
        return TFault{line, QStringLiteral("раздел [%1] повторяется").arg(header)};
    // Each record is created on opening, so Field can write into it; pure and cylinder are
    // appended, and Field writes to back().
    if (section.Kind == QLatin1String("calibration"))
        haveCalibration_ = true;
    else if (section.Kind == QLatin1String("zero"))
        c_->Zero.emplace();
    else if (section.Kind == QLatin1String("cylinder"))
        c_->Cylinders.emplace_back();
    else if (section.Kind == QLatin1String("span"))
        c_->Span.emplace();
    else if (section.Kind == QLatin1String("pure"))
        c_->Pure.push_back({QDateTime(), section.Argument, 0.0, {}});
    else if (section.Kind == QLatin1String("response"))
        c_->Responses[section.Argument] = TGasResponse();
    else if (section.Kind == QLatin1String("verification"))
        c_->LastVerification.emplace();
    section_ = section;
    return std::nullopt;
}

std::optional<TFault> TReader::Close() {
    if (!section_)
        return std::nullopt;
    for (const QString& field : RequiredFields(section_->Kind)) {
        if (!section_->Fields.count(field))
            return TFault{
                section_->Line,
                QStringLiteral("в разделе [%1] нет поля %2").arg(section_->Kind, Quoted(field))};
    }
    if (section_->Kind == QLatin1String("cylinder")) {
        // The newly closed cylinder is the last one and is compared with all earlier ones. Its
        // name is never empty here, since name is required and an empty one is refused.
        const QString name = c_->Cylinders.back().Name;
        for (size_t k = 0; k + 1 < c_->Cylinders.size(); ++k) {
            if (c_->Cylinders[k].Name == name)
                return TFault{section_->Line,
                              QStringLiteral("баллон %1 указан дважды").arg(Quoted(name))};
        }
    }
    section_.reset();
    return std::nullopt;
}

std::optional<TFault> TReader::Field(const QString& key, const QString& value, int line) {
    const QString& kind = section_->Kind;
    // The only field of [calibration] is time, already checked as known.
    if (kind == QLatin1String("calibration"))
        return ParseTime(value, line, &c_->Time);
    if (kind == QLatin1String("zero")) {
        TZeroRecord& zero = *c_->Zero;
        if (key == QLatin1String("time"))
            return ParseTime(value, line, &zero.Time);
        if (key == QLatin1String("gas")) {
            // Exact spelling, unlike the typed certificate, which accepts any case.
            if (value != kBalanceAir && value != kBalanceNitrogen)
                return TFault{
                    line, QStringLiteral("нулевой газ %1: нужно air или N2").arg(Quoted(value))};
            zero.Gas = value;
            return std::nullopt;
        }
        if (key == QLatin1String("background"))
            return ParseMassList(value, line, &zero.Backgrounds);
        // ratios
        for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(':'));
            double ratio = 0.0;
            bool known = false;
            for (const TAirRatioName& name : kAirRatioNames)
                known = known || (parts.size() == 2 &&
                                  parts[0].trimmed() == AirRatioKey(name.Mass, name.Reference));
            // known is true only for exactly two parts, which makes parts[1] below safe to read.
            if (!known)
                return TFault{
                    line, QStringLiteral("неизвестное отношение %1").arg(Quoted(item.trimmed()))};
            if (!ParsePlainDouble(parts[1], &ratio) || ratio < 0.0)
                return TFault{line,
                              QStringLiteral("неверное число %1").arg(Quoted(parts[1].trimmed()))};
            // emplace fails for a ratio already given, which reports the repeat.
            if (!zero.AirRatios.emplace(parts[0].trimmed(), ratio).second)
                return TFault{
                    line, QStringLiteral("отношение %1 указано дважды").arg(parts[0].trimmed())};
        }
        return std::nullopt;
    }
    if (kind == QLatin1String("cylinder")) {
        TCylinder& cylinder = c_->Cylinders.back();
        if (key == QLatin1String("name")) {
            if (value.isEmpty())
                return TFault{line, QStringLiteral("пустое имя баллона")};
            cylinder.Name = value;
        } else if (key == QLatin1String("number")) {
            cylinder.Number = value;
        } else if (key == QLatin1String("date")) {
            // An empty date is accepted and stays invalid; GasCalibrationText writes an invalid
            // date as an empty value.
            cylinder.Date = QDate::fromString(value, Qt::ISODate);
            if (!value.isEmpty() && !cylinder.Date.isValid())
                return TFault{
                    line, QStringLiteral("неверная дата %1 (нужно ГГГГ-ММ-ДД)").arg(Quoted(value))};
        } else if (key == QLatin1String("balance")) {
            if (value != kBalanceAir && value != kBalanceNitrogen)
                return TFault{
                    line,
                    QStringLiteral("газ-разбавитель %1: нужно N2 или air").arg(Quoted(value))};
            cylinder.Balance = value;
        } else {
            // Read cylinders are not run through CheckCertificate: a stored certificate is taken
            // as written, zeros included.
            std::vector<std::pair<QString, std::vector<double>>> gases;
            if (auto fault = ParseGasList(value, line, 1, &gases))
                return fault;
            for (const auto& [gas, numbers] : gases)
                cylinder.Ppm[gas] = numbers[0];
        }
        return std::nullopt;
    }
    if (kind == QLatin1String("span")) {
        TSpanRecord& span = *c_->Span;
        if (key == QLatin1String("time"))
            return ParseTime(value, line, &span.Time);
        if (key == QLatin1String("cylinder")) {
            // The name is only checked against the cylinders at the end of Read, which reports the
            // line kept here.
            span.Cylinder = value;
            spanCylinderLine_ = line;
            return std::nullopt;
        }
        if (key == QLatin1String("transmission"))
            return ParseNumber(value, line, &span.TransmissionPower);
        return ParseMassList(value, line, &span.Heights);
    }
    if (kind == QLatin1String("pure")) {
        TPureRecord& pure = c_->Pure.back();
        if (key == QLatin1String("time"))
            return ParseTime(value, line, &pure.Time);
        if (key == QLatin1String("ppm")) {
            if (auto fault = ParseNumber(value, line, &pure.Ppm))
                return fault;
            // The same range as a certified gas: above 0 and at most 1e6.
            if (!(pure.Ppm > 0.0) || pure.Ppm > 1e6)
                return TFault{line, QStringLiteral("концентрация вне пределов 0…1000000 ppm")};
            return std::nullopt;
        }
        return ParseMassList(value, line, &pure.Heights);
    }
    if (kind == QLatin1String("response")) {
        // operator[] finds the record Open created for this gas.
        TGasResponse& response = c_->Responses[section_->Argument];
        if (key == QLatin1String("perppm"))
            return ParseMassList(value, line, &response.PerPpm);
        // The value must match one of the three keys exactly.
        for (TResponseSource source :
             {TResponseSource::Library, TResponseSource::Span, TResponseSource::Pure}) {
            if (value == ResponseSourceKey(source)) {
                response.Source = source;
                return std::nullopt;
            }
        }
        return TFault{line, QStringLiteral("неизвестный источник %1: нужно span, pure или "
                                           "library")
                                .arg(Quoted(value))};
    }
    // verification
    TVerification& verification = *c_->LastVerification;
    if (key == QLatin1String("time"))
        return ParseTime(value, line, &verification.Time);
    if (key == QLatin1String("cylinder")) {
        verification.Cylinder = value;
        verificationCylinderLine_ = line;
        return std::nullopt;
    }
    std::vector<std::pair<QString, std::vector<double>>> gases;
    if (auto fault = ParseGasList(value, line, 2, &gases))
        return fault;
    // The first number is the certified ppm and the second the measured ppm.
    for (const auto& [gas, numbers] : gases)
        verification.Gases.push_back({gas, numbers[0], numbers[1]});
    return std::nullopt;
}

} // namespace

// Sections come in a fixed order and only where present. Every cylinder field is written even when
// empty, which the reader accepts for number and date.
QByteArray GasCalibrationText(const TGasCalibration& c) {
    QByteArray out = "; Калибровка газоанализатора по поверочным газам: нуль, поверочная смесь,\n"
                     "; чистые газы, отклики газов (высота пика на 1 ppm) и последняя проверка.\n"
                     "[calibration]\ntime = " +
                     Time(c.Time) + "\n";
    if (c.Zero) {
        QByteArray ratios;
        // Ratios are written in the order of the AirRatios map keys.
        for (const auto& [name, ratio] : c.Zero->AirRatios)
            ratios += (ratios.isEmpty() ? "" : ", ") + name.toUtf8() + ':' + Number(ratio);
        out += "\n[zero]\ntime = " + Time(c.Zero->Time) + "\ngas = " + c.Zero->Gas.toUtf8() +
               "\nbackground = " + MassList(c.Zero->Backgrounds) + "\nratios = " + ratios + "\n";
    }
    for (const TCylinder& cylinder : c.Cylinders) {
        out += "\n[cylinder]\nname = " + cylinder.Name.toUtf8() +
               "\nnumber = " + cylinder.Number.toUtf8() +
               "\ndate = " + cylinder.Date.toString(Qt::ISODate).toUtf8() +
               "\nbalance = " + cylinder.Balance.toUtf8() + "\ngases = " + GasList(cylinder.Ppm) +
               "\n";
    }
    if (c.Span) {
        out += "\n[span]\ntime = " + Time(c.Span->Time) +
               "\ncylinder = " + c.Span->Cylinder.toUtf8() +
               "\ntransmission = " + Number(c.Span->TransmissionPower) +
               "\nheights = " + MassList(c.Span->Heights) + "\n";
    }
    for (const TPureRecord& pure : c.Pure) {
        out += "\n[pure " + pure.Gas.toUtf8() + "]\ntime = " + Time(pure.Time) +
               "\nppm = " + Number(pure.Ppm) + "\nheights = " + MassList(pure.Heights) + "\n";
    }
    for (const auto& [gas, response] : c.Responses) {
        // Response sections follow the gas-name order of the map.
        out += "\n[response " + gas.toUtf8() +
               "]\nsource = " + ResponseSourceKey(response.Source).toUtf8() +
               "\nperppm = " + MassList(response.PerPpm) + "\n";
    }
    if (c.LastVerification) {
        QByteArray gases;
        for (const TVerifiedGas& gas : c.LastVerification->Gases)
            gases += (gases.isEmpty() ? "" : ", ") + gas.Gas.toUtf8() + ':' +
                     Number(gas.Certified) + ':' + Number(gas.Measured);
        out += "\n[verification]\ntime = " + Time(c.LastVerification->Time) +
               "\ncylinder = " + c.LastVerification->Cylinder.toUtf8() + "\ngases = " + gases +
               "\n";
    }
    return out;
}

std::optional<TGasCalibration> ParseGasCalibration(const QByteArray& text, const QString& fileName,
                                                   QString* error) {
    TGasCalibration calibration;
    // error may be null here, in which case the fault text is dropped.
    if (const std::optional<TFault> fault = TReader().Read(text, &calibration)) {
        if (error)
            *error = IniFaultText(fileName, *fault);
        return std::nullopt;
    }
    return calibration;
}

std::optional<TGasCalibration> LoadGasCalibrationFile(const QString& path, QString* error) {
    QByteArray text;
    if (!ReadIniFile(path, &text, error))
        return std::nullopt;
    // The path serves as the file name in fault messages.
    return ParseGasCalibration(text, path, error);
}
