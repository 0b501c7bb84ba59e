#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What a WITS receiver sends back: the output only sends, so the bytes are counted and thrown
// away, and the first of them are kept once, as printable text, for the log.
class TWitsInbound {
public:
    static constexpr int kLoggedBytes = 64;

    // Takes bytes that came in. Returns the log text of the first bytes the first time any come
    // (at most kLoggedBytes, printable ASCII as it is, '\' as "\\", every other byte as "\xNN"),
    // and an empty text ever after.
    QString Take(QByteArrayView bytes);

    qint64 Count() const { return count_; }

private:
    qint64 count_ = 0;
    bool logged_ = false;
};

// The log text of some bytes, as Take gives it.
QString WitsInboundText(QByteArrayView bytes);
