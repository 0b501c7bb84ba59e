/*
 * Builds WITS level 0 frames as bytes. FrameWriter starts a frame with its opening line and the
 * optional vendor item, appends item lines, and closes the frame in Finish. Each frame function
 * fills one writer and returns its bytes.
 */
#include "core/wits/WitsFrame.h"

#include <cmath>

namespace {

constexpr int kGasRecord = 12;

class FrameWriter {
public:
    explicit FrameWriter(const TWitsFrameOptions& options) : options_(options) {
        bytes_ += "&&\r\n";
        const QString vendor = WitsVendorText(options.VendorText);
        if (options.VendorItem && !vendor.isEmpty())
            Item(1984, vendor.toLatin1());
    }

    void Item(int code, const QByteArray& value) {
        // Codes are padded to four digits, so 105 is written "0105".
        bytes_ += QByteArray::number(code).rightJustified(4, '0');
        bytes_ += value;
        bytes_ += "\r\n";
    }
    void Null(int code) { Item(code, WitsNullText(options_.NullValue)); }
    // Date and time of the cycle, or the null value without a valid time.
    void DateTime(int dateCode, int timeCode, const QDateTime& time) {
        if (!time.isValid()) {
            Null(dateCode);
            Null(timeCode);
            return;
        }
        Item(dateCode, time.date().toString(QStringLiteral("yyMMdd")).toLatin1());
        Item(timeCode, time.time().toString(QStringLiteral("HHmmss")).toLatin1());
    }

    QByteArray Finish() {
        bytes_ += "!!\r\n";
        return bytes_;
    }

private:
    // The options are held by reference, so a writer must not outlive them; each function here
    // builds and uses its writer within one call.
    const TWitsFrameOptions& options_;
    QByteArray bytes_;
};

} // namespace

QString WitsVendorText(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            kept += c;
    }
    // Trimming again after the cut drops a blank left at the end by the 32nd character.
    return kept.trimmed().left(kWitsVendorTextLimit).trimmed();
}

QByteArray WitsNullText(double nullValue) {
    if (!std::isfinite(nullValue))
        return QByteArrayLiteral("-9999");
    // Whole numbers below 1e15 fit a qint64 and print without a fraction, so -9999.0 gives
    // "-9999". Other values take up to 10 significant digits, so -999.25 gives "-999.25".
    if (nullValue == std::round(nullValue) && std::fabs(nullValue) < 1e15)
        return QByteArray::number(static_cast<qint64>(nullValue));
    return QByteArray::number(nullValue, 'g', 10);
}

QByteArray WitsGasFrame(const TGasComposition& composition, qint64 sequence,
                        const TWitsFrameOptions& options, std::optional<double> sampleDepth) {
    FrameWriter frame(options);
    frame.Item(1204, QByteArray::number(sequence));
    frame.DateTime(1205, 1206, composition.Time);
    if (sampleDepth && std::isfinite(*sampleDepth) && std::fabs(*sampleDepth) < 1e6) {
        frame.Item(1208, QByteArray::number(*sampleDepth, 'f', 2));
        frame.DateTime(1210, 1211, composition.Time);
    }
    for (const TGasValue& gas : composition.Gases) {
        // Only record-12 items from 07 on are gases: 1212 passes, while the header item 1205 and
        // item 140 of record 1 are skipped.
        if (gas.WitsItem / 100 != kGasRecord || gas.WitsItem % 100 < 7)
            continue;
        // The 1e15 bound keeps llround within range; 1234.6 ppm goes out as 1235.
        if (gas.State == TGasState::Measured && std::isfinite(gas.Ppm) && std::fabs(gas.Ppm) < 1e15)
            frame.Item(gas.WitsItem, QByteArray::number(std::llround(gas.Ppm)));
        else
            frame.Null(gas.WitsItem);
    }
    return frame.Finish();
}

QByteArray WitsTotalGasFrame(const TGasComposition& composition, const TWitsFrameOptions& options) {
    FrameWriter frame(options);
    frame.DateTime(105, 106, composition.Time);
    if (composition.TotalGasValid && std::isfinite(composition.TotalGasPercent))
        frame.Item(140, QByteArray::number(composition.TotalGasPercent, 'f', 4));
    else
        frame.Null(140);
    return frame.Finish();
}

QByteArray WitsHeartbeatFrame(const TWitsFrameOptions& options) {
    FrameWriter frame(options);
    frame.Item(111, QByteArrayLiteral("-9999"));
    return frame.Finish();
}
