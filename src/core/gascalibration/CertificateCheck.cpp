/*
 * Turns a cylinder certificate into a TCylinder, or refuses it with the place and words of the
 * first fault found. CheckCertificate trims the typed fields and maps the balance onto the
 * canonical constants. It then checks each gas in order (library, repeat, number, range) and
 * finally the certified sum against the whole. Refuse fills the caller's fault and yields the
 * empty result that every check returns. CertificateDifference compares a stored and a typed
 * cylinder field by field and reports the first mismatch in words; SameCertificate is true when
 * there is none.
 */
#include "core/gascalibration/CertificateCheck.h"

#include "core/text/PlainNumbers.h"

#include <QLocale>

#include <cmath>
#include <set>

namespace {

// A decimal point or a decimal comma, nothing else (no group separators).
bool ParsePpm(const QString& text, double* value) {
    // A comma becomes a point only when the text has no point, so "0,5" is read as "0.5", while
    // "1.000,5" reaches ParsePlainDouble with its comma still in it.
    QString plain = text.trimmed();
    if (!plain.contains(QLatin1Char('.')))
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return ParsePlainDouble(plain, value);
}

// Writes through fault unconditionally, so callers must pass a non-null one; returning nullopt
// lets each check end CheckCertificate in one statement.
std::optional<TCylinder> Refuse(TCertificateFault* fault, int line, const QString& text) {
    fault->Line = line;
    fault->Text = text;
    return std::nullopt;
}

// The C locale always prints a point whatever the system locale, with up to 10 significant digits.
// CertificateDifference compares these texts, so two values that differ only past the tenth digit
// count as the same.
QString Ppm(double value) {
    return QLocale::c().toString(value, 'g', 10);
}

} // namespace

// The order of the checks decides which fault is reported: name, balance, then each gas in the
// order given, then the empty list, the sum and the whole.
std::optional<TCylinder> CheckCertificate(const TCertificateText& certificate,
                                          const TGasLibrary& library, TCertificateFault* fault) {
    TCylinder cylinder;
    cylinder.Name = certificate.Name.trimmed();
    cylinder.Number = certificate.Number.trimmed();
    cylinder.Date = certificate.Date;
    cylinder.Balance = certificate.Balance.trimmed();
    if (cylinder.Name.isEmpty())
        return Refuse(fault, 0, QStringLiteral("не задано название баллона"));
    // The balance is matched without regard to case and replaced by the constant, so "AIR" is
    // stored as kBalanceAir; the == comparisons below and in Composition rely on that exact
    // spelling.
    if (cylinder.Balance.compare(kBalanceAir, Qt::CaseInsensitive) == 0)
        cylinder.Balance = kBalanceAir;
    else if (cylinder.Balance.compare(kBalanceNitrogen, Qt::CaseInsensitive) == 0)
        cylinder.Balance = kBalanceNitrogen;
    else if (cylinder.Balance.isEmpty())
        return Refuse(fault, certificate.BalanceLine,
                      QStringLiteral("не задан газ-разбавитель (balance = air или N2)"));
    else
        return Refuse(fault, certificate.BalanceLine,
                      QStringLiteral("газ-разбавитель %1 неизвестен: нужно air или N2")
                          .arg(Quoted(cylinder.Balance)));
    double sum = 0.0;
    for (const TCertificateGas& gas : certificate.Gases) {
        const QString name = gas.Gas.trimmed();
        if (!library.Find(name))
            return Refuse(fault, gas.Line,
                          QStringLiteral("газа %1 нет в библиотеке газов").arg(Quoted(name)));
        // Names are trimmed before this lookup, so " C1" and "C1" on two rows count as one gas
        // given twice.
        if (cylinder.Ppm.count(name))
            return Refuse(fault, gas.Line, QStringLiteral("газ %1 указан дважды").arg(name));
        double ppm = 0.0;
        if (!ParsePpm(gas.Ppm, &ppm))
            return Refuse(fault, gas.Line,
                          QStringLiteral("концентрация газа %1 не число: %2")
                              .arg(name, Quoted(gas.Ppm.trimmed())));
        // Written as !(ppm > 0) so that NaN is refused too; the accepted range is above 0 and up
        // to 1e6, where 1e6 itself passes.
        if (!(ppm > 0.0) || ppm > 1e6)
            return Refuse(fault, gas.Line,
                          QStringLiteral("концентрация газа %1 %2 ppm вне 0 ... 1000000 ppm")
                              .arg(name, Ppm(ppm)));
        cylinder.Ppm[name] = ppm;
        sum += ppm;
    }
    if (cylinder.Ppm.empty())
        return Refuse(fault, 0, QStringLiteral("в паспорте баллона нет ни одного газа"));
    // With the tolerance of 1e-3, a sum of up to 1,001,000 ppm passes. A sum of 1,002,000 is
    // refused and shown as "100.200 %" (sum / 1e4 with three decimals).
    if (sum > 1e6 * (1.0 + kCertificateWholeTolerance))
        return Refuse(fault, 0,
                      QStringLiteral("сумма газов паспорта %1 % больше 100 %")
                          .arg(QLocale::c().toString(sum / 1e4, 'f', 3)));
    // The balance's gases the certificate leaves to it; with none left the certified gases are
    // the whole.
    const QStringList balanceGases =
        cylinder.Balance == kBalanceAir
            ? QStringList{kBalanceNitrogen, QStringLiteral("O2"), QStringLiteral("Ar")}
            : QStringList{kBalanceNitrogen};
    // True when at least one of the balance's gases is missing from the certificate, so the
    // balance still has a share to fill. An air certificate listing N2, O2 and Ar, or an N2
    // certificate listing N2, leaves it false.
    bool balanceLeft = false;
    for (const QString& gas : balanceGases)
        balanceLeft = balanceLeft || !cylinder.Ppm.count(gas);
    // With no balance gas left, the sum must lie within 1e6 ± 1000 ppm: 999,200 passes, 998,500 is
    // refused.
    if (!balanceLeft && std::abs(sum - 1e6) > 1e6 * kCertificateWholeTolerance)
        return Refuse(fault, 0,
                      QStringLiteral("паспорт называет все газы разбавителя (%1), но сумма газов "
                                     "%2 % вместо 100 %")
                          .arg(balanceGases.join(QStringLiteral(", ")),
                               QLocale::c().toString(sum / 1e4, 'f', 3)));
    // On success the fault is left untouched.
    return cylinder;
}

bool SameCertificate(const TCylinder& a, const TCylinder& b) {
    return CertificateDifference(a, b).isEmpty();
}

// Checks number, date and balance, then the gases; the Name is not compared. Each message puts the
// typed value first and the stored one second.
QString CertificateDifference(const TCylinder& stored, const TCylinder& typed) {
    if (stored.Number != typed.Number)
        return QStringLiteral("номер %1 вместо %2")
            .arg(Quoted(typed.Number), Quoted(stored.Number));
    if (stored.Date != typed.Date)
        return QStringLiteral("дата %1 вместо %2")
            .arg(typed.Date.toString(Qt::ISODate), stored.Date.toString(Qt::ISODate));
    if (stored.Balance != typed.Balance)
        return QStringLiteral("разбавитель %1 вместо %2").arg(typed.Balance, stored.Balance);
    // Takes the union of both gas maps so that a gas present on only one side is seen. std::set
    // orders the names, so the first reported gas difference is the first in that order.
    std::set<QString> gases;
    for (const auto& entry : stored.Ppm)
        gases.insert(entry.first);
    for (const auto& entry : typed.Ppm)
        gases.insert(entry.first);
    for (const QString& gas : gases) {
        const auto was = stored.Ppm.find(gas);
        const auto now = typed.Ppm.find(gas);
        // A gas missing on one side shows as "нет", so adding or dropping a gas yields a text
        // mismatch like any changed value.
        const QString wasText = was == stored.Ppm.end() ? QStringLiteral("нет")
                                                        : Ppm(was->second) + QStringLiteral(" ppm");
        const QString nowText = now == typed.Ppm.end() ? QStringLiteral("нет")
                                                       : Ppm(now->second) + QStringLiteral(" ppm");
        if (wasText != nowText)
            return QStringLiteral("%1 %2 вместо %3").arg(gas, nowText, wasText);
    }
    return QString();
}
