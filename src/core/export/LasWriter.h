#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// LAS 2.0 (Log ASCII Standard) files, the form in which well logs travel between programs.
// The writer takes the header values and the curves, and turns rows of numbers into text:
//   ~V (version, no wrapping), ~W (well), ~C (curves, the index first), ~P, ~O, then ~A.
// A header line is "MNEM.UNIT  VALUE : DESCRIPTION"; readers split it at the first dot, the
// first space after it and the last colon. So mnemonics hold no dot, space or colon and are
// unique, units hold no space, and descriptions hold no colon (a value may: the split is at the
// last one). Numbers are written with a decimal point whatever the locale; a missing value is
// written as the NULL value -999.25. Text is UTF-8 with LF line ends.

inline constexpr double kLasNull = -999.25;

// One header line of ~W or ~P.
struct TLasItem {
    QString Mnemonic;
    QString Unit;
    QString Value;
    QString Description;
};

// One curve of ~C and column of ~A; `Decimals` digits after the point in ~A.
struct TLasCurve {
    QString Mnemonic;
    QString Unit;
    QString Description;
    int Decimals = 4;
};

// What the operator says about the well: ~W COMP, WELL, FLD, LOC, SRVC, UWI, CTRY.
struct TLasWell {
    QString Company;
    QString Well;
    QString Field;
    QString Location;
    QString Service;
    QString Uwi;
    QString Country;

    bool operator==(const TLasWell&) const = default;
};

// The first and last index of the rows and their step: the spacing when every row is the same
// distance from the one before, else 0 (the rows of a logging run are not evenly spaced).
class TLasIndexSpan {
public:
    // False (and nothing taken) when `index` is below the index before.
    bool Add(double index);

    qint64 Count() const { return count_; }
    double First() const { return first_; }
    double Last() const { return last_; }
    double Step() const { return count_ > 1 && regular_ ? step_ : 0.0; }

private:
    qint64 count_ = 0;
    double first_ = 0.0;
    double last_ = 0.0;
    double step_ = 0.0;
    bool regular_ = true;
};

struct TLasHeader {
    TLasWell Well;
    QString Date;               // ~W DATE
    TLasIndexSpan Span;         // ~W STRT, STOP, STEP
    QList<TLasItem> Parameters; // ~P, left out when empty
    QString Other;              // ~O, free text, left out when empty
    QList<TLasCurve> Curves;    // ~C: the index first
};

// A mnemonic readers accept: every dot, colon, space, control or non-ASCII character becomes
// '_'; an empty one becomes "CURVE".
QString LasMnemonic(const QString& text);
// A value or description on one line: line breaks and control characters become spaces, and in
// a description a colon becomes ';'.
QString LasValueText(const QString& text);
QString LasDescriptionText(const QString& text);

class TLasWriter {
public:
    // The curves' mnemonics are made readable and unique (a repeat gets _2, _3...).
    explicit TLasWriter(TLasHeader header);

    const QList<TLasCurve>& Curves() const { return header_.Curves; }

    // Every section up to and with the ~A line.
    QByteArray Header() const;
    // One ~A line of Curves().size() values; a value that is not finite is written as NULL.
    void AppendRow(QByteArray& out, const double* values) const;

private:
    TLasHeader header_;
};
