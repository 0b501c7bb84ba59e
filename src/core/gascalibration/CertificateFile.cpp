/*
 * Reads a cylinder certificate from a small key=value UTF-8 text into a TCertificateText and hands
 * it to CheckCertificate. Each line is decoded, trimmed and skipped if blank or a comment. The
 * keys name, number, date and balance fill the header once each, matched without regard to case,
 * and any other key becomes a gas row carrying its line number. Both the file's own faults and
 * CheckCertificate's are turned by Fail into one message naming the file and, where known, the
 * line.
 */
#include "core/gascalibration/CertificateFile.h"

#include "core/gascalibration/CertificateCheck.h"
#include "core/text/PlainNumbers.h"

#include <QStringDecoder>

#include <set>

namespace {

// A line of 0 means a fault of the whole certificate, and the message then carries no line. error
// is written unconditionally, so it must be non-null.
std::optional<TCylinder> Fail(const QString& fileName, int line, const QString& fault,
                              QString* error) {
    *error = line > 0 ? QStringLiteral("%1, строка %2: %3").arg(fileName).arg(line).arg(fault)
                      : QStringLiteral("%1: %2").arg(fileName, fault);
    return std::nullopt;
}

} // namespace

std::optional<TCylinder> ParseCertificateFile(const QByteArray& text, const QString& fileName,
                                              const TGasLibrary& library, QString* error) {
    TCertificateText certificate;
    std::set<QString> seen;
    int nameLine = 0;
    // The text is split only on '\n'; a '\r' left at the end of a line is removed by the trim
    // below. Line numbers count from 1, blank and comment lines included.
    const QList<QByteArray> lines = text.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int number = index + 1;
        QByteArray bytes = lines[index];
        // The UTF-8 byte-order mark is dropped from the first line only, so that a first key such
        // as "name" still matches.
        if (index == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // A fresh stateless decoder per line makes an invalid byte sequence fault the line it is
        // on and not carry over into the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(decoder.decode(bytes)).trimmed();
        if (decoder.hasError())
            return Fail(fileName, number, QStringLiteral("текст не в кодировке UTF-8"), error);
        // Lines are trimmed before this test, so indented comments are skipped too.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        // The split is at the first '=', so a value may itself contain '='.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return Fail(fileName, number, QStringLiteral("нет знака «=»"), error);
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const QString lower = key.toLower();
        if (lower == QLatin1String("name") || lower == QLatin1String("number") ||
            lower == QLatin1String("date") || lower == QLatin1String("balance")) {
            // The lower-cased key is recorded, so "Name" after "name" is refused as a repeat.
            if (!seen.insert(lower).second)
                return Fail(fileName, number, QStringLiteral("%1 повторяется").arg(Quoted(key)),
                            error);
            if (lower == QLatin1String("name")) {
                certificate.Name = value;
                nameLine = number;
            } else if (lower == QLatin1String("number")) {
                certificate.Number = value;
            } else if (lower == QLatin1String("date")) {
                // The date must be in ISO form; the number is taken as written, with no check.
                certificate.Date = QDate::fromString(value, Qt::ISODate);
                if (!certificate.Date.isValid())
                    return Fail(
                        fileName, number,
                        QStringLiteral("неверная дата %1 (нужно ГГГГ-ММ-ДД)").arg(Quoted(value)),
                        error);
            } else {
                // BalanceLine doubles as the mark that a balance key was present: it stays 0 only
                // without one, since lines count from 1.
                certificate.Balance = value;
                certificate.BalanceLine = number;
            }
            continue;
        }
        // Gas keys are only checked for being non-empty here. Library membership, repeats and
        // values are left to CheckCertificate, which reports them at the line stored with each
        // gas.
        if (key.isEmpty())
            return Fail(fileName, number, QStringLiteral("нет имени газа перед «=»"), error);
        certificate.Gases.push_back({key, value, number});
    }
    // nameLine stays 0 when no name key exists, so that fault has no line. An empty "name=" is
    // reported at its own line.
    if (certificate.Name.trimmed().isEmpty())
        return Fail(fileName, nameLine, QStringLiteral("нет названия баллона (name=...)"), error);
    // A present but empty "balance=" passes this check and is refused by CheckCertificate at its
    // line.
    if (certificate.BalanceLine == 0)
        return Fail(fileName, 0,
                    QStringLiteral("нет газа-разбавителя (balance=air или balance=N2)"), error);
    TCertificateFault fault;
    std::optional<TCylinder> cylinder = CheckCertificate(certificate, library, &fault);
    if (!cylinder)
        return Fail(fileName, fault.Line, fault.Text, error);
    return cylinder;
}
