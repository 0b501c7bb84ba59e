/*
 * Cuts WITS frames off a byte stream and checks them against the analyser's format, and gives the
 * tests two loopback clients: one feeds all it receives into that parser, the other connects and
 * never reads. SplitWitsFrames consumes pending in place, so one buffer kept across calls
 * completes frames split between reads. A fault never stops parsing: it is only appended to
 * problems, and the frame is still returned.
 */
#include "WitsReceiver.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray ReceivedWitsFrame::Value(int code) const {
    for (const auto& [c, v] : items) {
        if (c == code)
            return v;
    }
    return {};
}

bool ReceivedWitsFrame::Has(int code) const {
    for (const auto& item : items) {
        if (item.first == code)
            return true;
    }
    return false;
}

// The record is the first non-vendor item's code divided by 100, e.g. 1212 gives 12 and 0140 (code
// 140) gives 1.
int ReceivedWitsFrame::Record() const {
    for (const auto& item : items) {
        if (item.first != 1984)
            return item.first / 100;
    }
    return -1;
}

bool IsKnownWitsItem(int code) {
    static const QSet<int> known = {1984, 1204, 1205, 1206, 1212, 1213, 1214, 1215,
                                    1216, 1217, 1218, 1222, 105,  106,  140,  111};
    return known.contains(code);
}

QList<ReceivedWitsFrame> SplitWitsFrames(QByteArray& pending, QStringList& problems) {
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    static const QRegularExpression code(QStringLiteral("^\\d{4}$"));
    QList<ReceivedWitsFrame> frames;
    // A frame is everything before the terminator, so stray bytes ahead of "&&" become part of it
    // and fail the header check below.
    for (qsizetype end; (end = pending.indexOf("!!\r\n")) >= 0;) {
        ReceivedWitsFrame frame;
        frame.bytes = pending.left(end + 4);
        pending.remove(0, end + 4);
        // Percent-encoding keeps &, ! and - readable and shows CR and LF as %0D and %0A, so each
        // problem stays on one line.
        const QString shown = QString::fromLatin1(frame.bytes.toPercentEncoding("&!-", "\r\n"));
        const auto fault = [&](const QString& what) {
            problems.append(QStringLiteral("%1 in %2").arg(what, shown));
        };
        // Every line ends CR LF: split at LF, each piece but the last must end CR.
        QList<QByteArray> lines = frame.bytes.split('\n');
        lines.removeLast(); // the empty piece after the last LF
        for (QByteArray& line : lines) {
            // A second CR inside the line is also a fault; the last byte is chopped whether or not
            // it was CR.
            if (!line.endsWith('\r') || line.count('\r') != 1)
                fault(QStringLiteral("a line without CR LF"));
            line.chop(1);
        }
        // Such a frame is kept with no items and gets no further checks.
        if (lines.size() < 2 || lines.first() != "&&" || lines.last() != "!!") {
            fault(QStringLiteral("no \"&&\" ... \"!!\""));
            frames.append(frame);
            continue;
        }
        int record = -1;
        // Only the lines between "&&" and "!!"; e.g. "1212150" gives item 1212 and value "150".
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const QString head = QString::fromLatin1(line.left(4));
            // Needs four digits and at least one value byte; a bad line is reported and left out
            // of items.
            if (line.size() <= 4 || !code.match(head).hasMatch()) {
                fault(QStringLiteral("a line that is not RRIIvalue: %1").arg(QString(line)));
                continue;
            }
            const int item = head.toInt();
            const QByteArray value = line.mid(4);
            if (!IsKnownWitsItem(item))
                fault(QStringLiteral("an unknown item %1").arg(head));
            // The vendor item belongs to no record; any other item whose record differs from the
            // one before it is a fault, e.g. 1212 then 0140.
            if (item != 1984) {
                if (record >= 0 && record != item / 100)
                    fault(QStringLiteral("two records"));
                record = item / 100;
            }
            // Gas values must be whole numbers, optionally negative ("-3"); "1.5" is reported but
            // still kept as an item.
            if (item >= 1212 && item <= 1222 &&
                !integer.match(QString::fromLatin1(value)).hasMatch())
                fault(QStringLiteral("a gas that is not an integer: %1").arg(QString(line)));
            frame.items.append({item, value});
        }
        frames.append(frame);
    }
    return frames;
}

WitsTcpReceiver::WitsTcpReceiver(quint16 port) {
    // Every read goes into received at once, while pending_ keeps only the bytes of a frame not
    // yet finished.
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket.readAll();
        received += bytes;
        pending_ += bytes;
        frames += SplitWitsFrames(pending_, problems);
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
}

StuckWitsReceiver::StuckWitsReceiver(quint16 port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect so the small buffer applies to this connection; since nothing is ever
    // read, the sender's writes back up soon.
    int size = 1024;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect connected_ stays false and the descriptor is still closed by the
    // destructor.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

StuckWitsReceiver::~StuckWitsReceiver() {
    ::close(fd_);
}
