// The LAS writer fed any header texts and any values: its output passes the tests' LAS reader (the
// rules log viewers enforce), holds one ~A line per row with every value within half a unit of
// its last written decimal or NULL where the value is not finite, and keeps the well's and the
// curves' texts as the writer's text rules make them.
//
// Input: the number of curves and their texts, the well texts, the date, a parameter, the other
// text, the first index, then rows of (values, index step to the next row); at least one row. The
// index is whole seconds since the first row, as the exports write it.

#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "LasReader.h"
#include "core/export/LasWriter.h"

#include <cmath>
#include <vector>

namespace {

TLasCurve Curve(FuzzInput& in, const QString& mnemonic) {
    TLasCurve curve;
    curve.Mnemonic = mnemonic;
    curve.Unit = in.Text();
    curve.Description = in.Text();
    curve.Decimals = int(in.Byte() % 12) - 1; // the writer keeps 0 ... 9
    return curve;
}

// A written value read back: within half a unit of the last decimal (and the rounding of the
// double arithmetic); NULL only for a value that is not finite or is written as the NULL value.
void CheckValue(double written, double read, int decimals) {
    const double tolerance = 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9) +
                             (std::isfinite(written) ? 1e-15 * std::fabs(written) : 0.0);
    if (std::isnan(read)) {
        FuzzCheck(!std::isfinite(written) || std::fabs(written - kLasNull) <= tolerance,
                  "a value was written as NULL");
        return;
    }
    FuzzCheck(std::isfinite(written), "a value that is not finite was not written as NULL");
    FuzzCheck(std::fabs(read - written) <= tolerance, "a value reads back as another number");
}

} // namespace

DIRON_FUZZ_TARGET(las_writer) {
    FuzzInput in(data, size);
    TLasHeader header;
    const int curves = 1 + in.Byte() % 6;
    header.Curves.append(Curve(in, QStringLiteral("TIME")));
    for (int k = 1; k < curves; ++k)
        header.Curves.append(Curve(in, in.Text()));
    TLasWell& well = header.Well;
    for (QString* text : {&well.Company, &well.Well, &well.Field, &well.Location, &well.Service,
                          &well.Uwi, &well.Country, &header.Date})
        *text = in.Text();
    header.Parameters.append({QStringLiteral("STIM"), {}, in.Text(), in.Text()});
    header.Other = in.Text(256);

    // At least one row: an export writes no LAS of an empty run. The rows one after the other,
    // `curves` values each, in memory kept from input to input.
    static std::vector<double> values;
    values.clear();
    double index = in.Word();
    do {
        values.push_back(index);
        for (int k = 1; k < curves; ++k)
            values.push_back(in.Double());
        FuzzCheck(header.Span.Add(index), "a later index was refused");
        index += in.Word();
    } while (!in.AtEnd());
    const size_t rows = values.size() / size_t(curves);
    const auto value = [&](size_t r, int k) { return values[r * size_t(curves) + size_t(k)]; };

    const TLasWriter writer(header);
    QByteArray out = writer.Header();
    for (size_t r = 0; r < rows; ++r)
        writer.AppendRow(out, values.data() + r * size_t(curves));

    const TLasFile las = ReadLas(out);
    FuzzCheck(las.Error.isEmpty(), QStringLiteral("the LAS reader refuses it: ") + las.Error);
    FuzzCheck(las.Curves.size() == curves && las.CurveMnemonics().first() == QLatin1String("TIME"),
              "the curves differ");
    for (int k = 0; k < curves; ++k)
        FuzzCheck(las.Curves[k].Description == LasDescriptionText(header.Curves[k].Description) &&
                      las.Curves[k].Mnemonic == writer.Curves()[k].Mnemonic,
                  "a curve's mnemonic or description differs");
    FuzzCheck(las.WellValue(QStringLiteral("WELL")) == LasValueText(well.Well) &&
                  las.WellValue(QStringLiteral("COMP")) == LasValueText(well.Company) &&
                  las.WellValue(QStringLiteral("DATE")) == LasValueText(header.Date) &&
                  las.ParameterValue(QStringLiteral("STIM")) ==
                      LasValueText(header.Parameters.first().Value),
              "a well value differs");
    FuzzCheck(las.Rows.size() == rows, "the ~A lines are not the rows");
    for (size_t r = 0; r < rows; ++r) {
        FuzzCheck(las.Rows[r].size() == size_t(curves), "a row has other than a value per curve");
        for (int k = 0; k < curves; ++k)
            CheckValue(value(r, k), las.Rows[r][size_t(k)], writer.Curves()[k].Decimals);
    }
    FuzzCheck(las.WellValue(QStringLiteral("STRT")).toDouble() == value(0, 0) &&
                  las.WellValue(QStringLiteral("STOP")).toDouble() == value(rows - 1, 0),
              "STRT or STOP is not the first or last index");
}
