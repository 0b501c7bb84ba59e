// The WITS output with any bytes coming back from a receiver, in chunks as the socket delivers
// them, and frames made of any values: every inbound byte is counted and thrown away, the log
// shows the first bytes once, as printable text that reads back to exactly those bytes; and the
// frames sent meanwhile are whole WITS level 0 frames of "RRII" items whose values hold no line
// break or control character, whatever the values, the vendor text and the null value.
//
// Input: (control byte, chunk) pairs; a control byte with its top bit set makes a gas frame of
// the next bytes instead.

#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "core/wits/WitsFrame.h"
#include "core/wits/WitsInbound.h"

#include <QDateTime>

namespace {

// The bytes a log text stands for.
QByteArray BytesOf(const QString& text, bool* ok) {
    QByteArray bytes;
    *ok = true;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t u = text[k].unicode();
        if (u < 0x20 || u >= 0x7f) {
            *ok = false;
            return {};
        }
        if (u != '\\') {
            bytes += char(u);
            continue;
        }
        if (k + 1 < text.size() && text[k + 1] == QLatin1Char('\\')) {
            bytes += '\\';
            ++k;
            continue;
        }
        bool hex = false;
        const int value = k + 3 < text.size() && text[k + 1] == QLatin1Char('x')
                              ? text.mid(k + 2, 2).toInt(&hex, 16)
                              : 0;
        if (!hex) {
            *ok = false;
            return {};
        }
        bytes += char(value);
        k += 3;
    }
    return bytes;
}

void CheckFrame(const QByteArray& frame) {
    FuzzCheck(frame.startsWith("&&\r\n") && frame.endsWith("!!\r\n"),
              "a frame does not begin with && and end with !!");
    const QList<QByteArray> lines = frame.chopped(1).split('\n');
    FuzzCheck(lines.size() >= 3, "a frame has no item");
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        FuzzCheck(line.endsWith('\r') && line.count('\r') == 1, "a line does not end in CR LF");
        if (n == 0 || n == lines.size() - 1)
            continue;
        FuzzCheck(line.size() >= 5, "an item line is too short");
        for (int k = 0; k < 4; ++k)
            FuzzCheck(line[k] >= '0' && line[k] <= '9', "an item does not begin with RRII");
        for (qsizetype k = 4; k + 1 < line.size(); ++k)
            FuzzCheck(line[k] >= 0x20 && line[k] < 0x7f, "an item value holds a control byte");
        FuzzCheck(!line.startsWith("&&") && !line.startsWith("!!"),
                  "an item looks like a frame end");
    }
}

void MakeFrames(FuzzInput& in) {
    TWitsFrameOptions options;
    options.VendorItem = (in.Byte() & 1) != 0;
    options.VendorText = WitsVendorText(in.Text());
    options.NullValue = in.Double();
    TGasComposition composition;
    composition.Time = QDateTime::fromSecsSinceEpoch(qint64(in.Word()) * 40000);
    composition.TotalGasValid = (in.Byte() & 1) != 0;
    composition.TotalGasPercent = in.Double();
    static const char* const kGases[] = {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5", "CO2"};
    static const int kItems[] = {1212, 1213, 1214, 1215, 1216, 1217, 1218, 1222};
    const int gases = in.Byte() % 9;
    for (int g = 0; g < gases; ++g) {
        TGasValue gas;
        gas.ShortName = QString::fromLatin1(kGases[g]);
        gas.WitsItem = kItems[g];
        gas.State = TGasState(in.Byte() % 3);
        gas.Ppm = in.Double();
        gas.DetectionLimit = in.Double();
        composition.Gases.push_back(gas);
    }
    const qint64 sequence = qint64(in.Word()) - 100;
    CheckFrame(WitsGasFrame(composition, sequence, options));
    CheckFrame(WitsTotalGasFrame(composition, options));
    CheckFrame(WitsHeartbeatFrame(options));
}

} // namespace

DIRON_FUZZ_TARGET(wits_inbound) {
    FuzzInput in(data, size);
    TWitsInbound inbound;
    qint64 total = 0;
    QByteArray first;
    bool logged = false;
    while (!in.AtEnd()) {
        const std::uint8_t control = in.Byte();
        if (control & 0x80) {
            MakeFrames(in);
            continue;
        }
        const QByteArray chunk = in.Take(control % 100);
        total += chunk.size();
        const QString text = inbound.Take(chunk);
        if (!logged && !chunk.isEmpty()) {
            logged = true;
            first = chunk.left(TWitsInbound::kLoggedBytes);
            bool ok = false;
            FuzzCheck(BytesOf(text, &ok) == first && ok,
                      "the log text is not the first bytes in printable form");
        } else {
            FuzzCheck(text.isEmpty(), "the log shows inbound bytes again");
        }
        FuzzCheck(inbound.Count() == total, "the inbound bytes are not all counted");
    }
}
