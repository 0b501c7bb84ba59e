#pragma once

#include "core/analysis/GasComposition.h"

#include <QByteArray>
#include <QString>

#include <optional>

// WITS level 0 frames: "&&" CR LF, one "RRIIvalue" CR LF line per item (two-digit record, two-digit
// item, the value without separator), "!!" CR LF. Every frame holds the items of one record,
// optionally headed by the vendor identification item 1984.
//
//   gas frame (record 12)      1204 sequence, 1205 date YYMMDD, 1206 time HHMMSS; when the
//                              sample's depth is known 1208 its lagged depth in metres (two
//                              decimals) and 1210/1211 the sample's date and time; then the gases
//                              that have a record-12 item (1212 C1 ... 1218 nC5, 1222 CO2) in
//                              integer ppm
//   total gas frame (record 1) 0105 date, 0106 time, 0140 total gas in % (four decimals)
//   heartbeat frame            0111-9999
//
// A value below its detection limit, not measured, not finite or without a valid time goes out as
// the null value. Nothing here depends on a socket: the output hands these bytes to its receivers.

struct TWitsFrameOptions {
    bool VendorItem = true;
    QString VendorText = QStringLiteral("DIRON");
    double NullValue = -9999.0;
};

// The longest vendor text item 1984 carries.
constexpr int kWitsVendorTextLimit = 32;

// The vendor text as it goes out: printable ASCII only (other characters dropped), at most 32
// characters.
QString WitsVendorText(const QString& text);

// The null value as it goes out: "-9999", "-999.25".
QByteArray WitsNullText(double nullValue);

// sampleDepth: the lagged depth of the sample, metres (none: the depth items are left out).
QByteArray WitsGasFrame(const TGasComposition& composition, qint64 sequence,
                        const TWitsFrameOptions& options,
                        std::optional<double> sampleDepth = std::nullopt);
QByteArray WitsTotalGasFrame(const TGasComposition& composition, const TWitsFrameOptions& options);
QByteArray WitsHeartbeatFrame(const TWitsFrameOptions& options);
