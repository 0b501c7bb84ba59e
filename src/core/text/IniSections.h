#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The program's own sectioned text files ("[section]" lines and "key = value" lines under them):
// UTF-8, a byte order mark at the start allowed; blank lines and lines beginning with ";" or "#"
// skipped; blanks round a line, a section's name, a key and a value aside.

// One fault of such a file: the line (from 1) and what is wrong, in words for the operator.
struct TIniFault {
    int Line = 0;
    QString Text;
};

// What a file's reader does with each line: a fault ends the reading.
struct TIniHandlers {
    // A section's header: the name between the brackets.
    std::function<std::optional<TIniFault>(const QString& name, int line)> Section;
    // A field of the current section.
    std::function<std::optional<TIniFault>(const QString& key, const QString& value, int line)>
        Field;
};

// Reads `text` line by line into the handlers. The faults of the text itself: not UTF-8, a
// header without its "]", a line without "=", and a field before the first section (said as
// `fieldBeforeSection`).
std::optional<TIniFault> ReadIniSections(const QByteArray& text, const QString& fieldBeforeSection,
                                         const TIniHandlers& handlers);

// "FILE, строка LINE: fault"
QString IniFaultText(const QString& fileName, const TIniFault& fault);

// The whole file at `path`; false with *error ("PATH: файл не открывается (why)") when it
// cannot be opened.
bool ReadIniFile(const QString& path, QByteArray* text, QString* error);
