#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// A LAS 2.0 reader of the tests' own that applies the rules log viewers enforce, so that a test
// can say both "this is a file they accept" and "these are the values in it":
// - sections ~V, ~W, ~C in this order, then ~P and ~O if any, ~A last; each once;
// - a header line "MNEM.UNIT  VALUE : DESCRIPTION" split at the first dot, the first space after
//   it and the last colon; mnemonics without spaces, unique within their section;
// - ~V: VERS 2.0, WRAP NO; ~W: STRT STOP STEP NULL COMP WELL FLD LOC SRVC DATE, UWI or API, and
//   PROV or CNTY, STAT or CTRY;
// - the first curve is the index (DEPT, DEPTH, TIME or INDEX);
// - ~A: one line per index value, as many numbers as curves, each parsed as a C number (a
//   decimal point, never a comma), whatever the process locale; the NULL value reads as NaN;
// - the index never goes back; STRT and STOP are the first and last index; STEP is 0 unless
//   every step is the same, then it is that step.
// Error() names the line and the rule broken; empty when the file is accepted.
struct TLasLine {
    QString Mnemonic;
    QString Unit;
    QString Value;
    QString Description;
};

struct TLasFile {
    QString Error;
    QList<TLasLine> Version;
    QList<TLasLine> Well;
    QList<TLasLine> Curves;
    QList<TLasLine> Parameters;
    QStringList Other;
    std::vector<std::vector<double>> Rows; // one per ~A line, one value per curve

    // The value of a ~W or ~P mnemonic; a null string when there is none.
    QString WellValue(const QString& mnemonic) const;
    QString ParameterValue(const QString& mnemonic) const;
    // The curve's column; -1 when there is none.
    int Curve(const QString& mnemonic) const;
    QStringList CurveMnemonics() const;
};

TLasFile ReadLas(const QByteArray& bytes);
// Splits one header line by the rules above; false when it has no dot or no colon.
bool SplitLasLine(const QString& line, TLasLine& parts);
