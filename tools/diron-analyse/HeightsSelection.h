#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The part of a heights file a command takes: a range of the file's lines as a text editor
// numbers them (the first line of the file is 1, notes and header included), and a range of the
// lines' times (the "time" column); both ends included, an end left open takes the file's.
struct THeightsSelection {
    qint64 FirstLine = 0; // 0: from the first
    qint64 LastLine = 0;  // 0: to the last
    QDateTime From;       // invalid: from the first
    QDateTime To;         // invalid: to the last

    bool ByTime() const { return From.isValid() || To.isValid(); }
    bool Any() const { return FirstLine > 0 || LastLine > 0 || ByTime(); }
    bool TakesLine(qint64 line) const {
        return (FirstLine <= 0 || line >= FirstLine) && (LastLine <= 0 || line <= LastLine);
    }
    // Whether a line of this time text is taken; a line without a time is not, when a time range
    // is set.
    bool TakesTime(QByteArrayView time) const;
    // "строки 12-31", "время 2026-12-17T10:00:00 ... 2026-12-17T10:05:00", or "весь файл".
    QString Text() const;
};

// "FROM-TO" (either may be left out: "12-", "-40"); false with *error in words.
bool ParseLineRange(const QString& text, THeightsSelection* selection, QString* error);
// An ISO 8601 time with or without its offset (local time without); false with *error.
bool ParseSelectionTime(const QString& text, QDateTime* time, QString* error);
