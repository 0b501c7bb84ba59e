#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/GasCalibration.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// A cylinder's certificate as the operator gives it (typed into the window's table, or a
// certificate file for diron-analyse), checked before any step uses it. Both take it through
// CheckCertificate, so the window and the tool refuse the same certificates with the same words.
//
// The rules: a name; the balance air or N2; at least one gas; each gas one of the library's and
// listed once, its ppm a number (a decimal point or comma) above 0 and at most 1,000,000; the
// certified gases at most the whole. The balance makes up the rest with those of its gases the
// certificate does not list: an air-balance cylinder whose certificate gives O2 or Ar counts the
// certified value once, in place of air's share (a certificate names a balance gas because it was
// measured in that cylinder, so the certified value is the better one); when the certificate
// lists every gas of its balance, its gases alone must make up the whole.

// One gas as given: its name, its value as typed, and where it stands (the line of a file, the
// row of a table; 0 where there is no such place).
struct TCertificateGas {
    QString Gas;
    QString Ppm;
    int Line = 0;
};

struct TCertificateText {
    QString Name;
    QString Number;
    QDate Date;
    QString Balance; // "air" or "N2"
    int BalanceLine = 0;
    std::vector<TCertificateGas> Gases;
};

// What is wrong with a certificate: the place it is at (0 for the whole) and the fault in words
// for the operator, naming the gas.
struct TCertificateFault {
    int Line = 0;
    QString Text;
};

// The relative amount by which certified gases that must make up the whole may miss it (the
// rounding of the certificate's figures).
inline constexpr double kCertificateWholeTolerance = 1e-3;

std::optional<TCylinder> CheckCertificate(const TCertificateText& certificate,
                                          const TGasLibrary& library, TCertificateFault* fault);

// Whether two certificates say the same: number, date, balance and every gas's ppm.
bool SameCertificate(const TCylinder& a, const TCylinder& b);
// The first difference between a stored certificate and a typed one, in words ("C1 12000 ppm
// вместо 10000 ppm"); empty when they say the same.
QString CertificateDifference(const TCylinder& stored, const TCylinder& typed);
