// The non-negative least-squares solver against scipy.optimize.nnls: the stored cases made by
// nnls/nnls_cases.py, and fresh ones from the script when Debian's interpreter with scipy is on
// the machine. Residual norms must agree to 1e-9 of |b|; solutions where the problem fixes them.

#include "core/analysis/Nnls.h"
#include "core/analysis/NormalNnls.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <random>

namespace {

// One test problem: A, b, the reference solution and residual norm. Unique marks whether the
// solution itself is compared, and SolutionTolerance is relative to the reference solution's
// length.
struct TCase {
    QString Name;
    Eigen::MatrixXd A;
    Eigen::VectorXd B;
    Eigen::VectorXd X;
    double ResidualNorm = 0.0;
    bool Unique = false;
    double SolutionTolerance = 0.0;
};

Eigen::VectorXd Numbers(const QList<QByteArray>& words, qsizetype from) {
    Eigen::VectorXd v(words.size() - from);
    for (qsizetype k = from; k < words.size(); ++k)
        v[Eigen::Index(k - from)] = words[k].toDouble();
    return v;
}

// A "case <name> <rows> <cols> <unique> <tolerance>" line opens a problem. The "a", "b", "x" and
// "rnorm" lines after it fill the latest problem, and lines with any other first word are ignored.
std::vector<TCase> ParseCases(const QByteArray& text) {
    std::vector<TCase> cases;
    for (const QByteArray& line : text.split('\n')) {
        // simplified() collapses runs of whitespace so the split gives clean words; a blank line
        // gives a single empty word, hence the check below.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.isEmpty() || words[0].isEmpty())
            continue;
        if (words[0] == "case") {
            TCase c;
            c.Name = QString::fromLatin1(words[1]);
            c.A.resize(words[2].toInt(), words[3].toInt());
            c.Unique = words[4] == "1";
            c.SolutionTolerance = words[5].toDouble();
            cases.push_back(c);
            continue;
        }
        TCase& c = cases.back();
        if (words[0] == "a" && words[1] == "hilbert") {
            // The Hilbert matrix is built here as A(i,j) = 1/(i+j+1), for example A(0,0) = 1 and
            // A(1,2) = 1/4.
            for (Eigen::Index i = 0; i < c.A.rows(); ++i)
                for (Eigen::Index j = 0; j < c.A.cols(); ++j)
                    c.A(i, j) = 1.0 / double(i + j + 1);
        } else if (words[0] == "a") {
            const Eigen::VectorXd v = Numbers(words, 1);
            // The values are row-major: row i takes entries i·cols to i·cols + cols - 1, so the
            // line must carry rows·cols numbers.
            for (Eigen::Index i = 0; i < c.A.rows(); ++i)
                c.A.row(i) = v.segment(i * c.A.cols(), c.A.cols());
        } else if (words[0] == "b") {
            c.B = Numbers(words, 1);
        } else if (words[0] == "x") {
            c.X = Numbers(words, 1);
        } else if (words[0] == "rnorm") {
            c.ResidualNorm = words[1].toDouble();
        }
    }
    return cases;
}

QString ScriptPath() {
    // DIRON_NNLS_DIR is a string literal from the build, joined to the script name by literal
    // concatenation.
    return QStringLiteral(DIRON_NNLS_DIR "/nnls_cases.py");
}

// Checks one case; an empty text when it passes.
QString Check(const TCase& c) {
    const TNnlsResult ours = SolveNnls(c.A, c.B);
    if (!ours.Converged)
        return QStringLiteral("%1: no convergence").arg(c.Name);
    if (ours.X.minCoeff() < 0.0)
        return QStringLiteral("%1: a negative entry").arg(c.Name);
    const double residual = (c.A * ours.X - c.B).norm();
    const double scale = c.B.norm();
    if (std::abs(residual - c.ResidualNorm) > 1e-9 * scale ||
        std::abs(ours.ResidualNorm - residual) > 1e-12 * scale)
        return QStringLiteral("%1: residual %2, reference %3")
            .arg(c.Name)
            .arg(residual, 0, 'g', 17)
            .arg(c.ResidualNorm, 0, 'g', 17);
    if (c.Unique && (ours.X - c.X).norm() > c.SolutionTolerance * std::max(c.X.norm(), 1e-300))
        return QStringLiteral("%1: solution differs by %2 of its length")
            .arg(c.Name)
            .arg((ours.X - c.X).norm() / c.X.norm());
    return QString();
}

} // namespace

class TestNnls : public QObject {
    Q_OBJECT
private slots:
    void storedCases();
    void freshCasesFromScipy();
    void warmStartReachesTheSameSolution();
    void degenerateProblems();
    void normalEquationsGiveTheQrSolution();
};

void TestNnls::storedCases() {
    QFile file(QStringLiteral(DIRON_NNLS_DIR "/cases.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<TCase> cases = ParseCases(file.readAll());
    // The stored file must hold exactly 13 cases, so a lost or extra case fails here.
    QCOMPARE(cases.size(), size_t(13));
    for (const TCase& c : cases) {
        const QString failure = Check(c);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

// Skipped unless /usr/bin/python3 exists and imports scipy.optimize within 60 s. The script runs
// with seed 7 and count 40 and must then print 3·40 + 1 = 121 cases.
void TestNnls::freshCasesFromScipy() {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        QSKIP("no /usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import scipy.optimize")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        QSKIP("scipy is not installed for /usr/bin/python3");
    QProcess script;
    script.start(python, {ScriptPath(), QStringLiteral("--seed"), QStringLiteral("7"),
                          QStringLiteral("--count"), QStringLiteral("40")});
    QVERIFY(script.waitForFinished(120000));
    QCOMPARE(script.exitCode(), 0);
    const std::vector<TCase> cases = ParseCases(script.readAllStandardOutput());
    QCOMPARE(cases.size(), size_t(3 * 40 + 1));
    for (const TCase& c : cases) {
        const QString failure = Check(c);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

// Starting from another problem's free columns (some wrong, some out of range) ends where a
// cold start ends.
void TestNnls::warmStartReachesTheSameSolution() {
    QFile file(QStringLiteral(DIRON_NNLS_DIR "/cases.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<TCase> cases = ParseCases(file.readAll());
    // Only unique cases are used, since only there must every start reach the same solution.
    for (const TCase& c : cases) {
        if (!c.Unique)
            continue;
        const TNnlsResult cold = SolveNnls(c.A, c.B);
        TNnlsOptions everything;
        // The indices run from -1 to cols inclusive, so the start holds every column plus two
        // out-of-range indices.
        for (int j = -1; j <= int(c.A.cols()); ++j)
            everything.WarmStart.push_back(j);
        TNnlsOptions exact;
        exact.WarmStart = cold.Free;
        for (const TNnlsOptions& options : {everything, exact}) {
            const TNnlsResult warm = SolveNnls(c.A, c.B, options);
            QVERIFY2(warm.Converged, qPrintable(c.Name));
            QVERIFY2((warm.X - cold.X).norm() <= 1e-9 * cold.X.norm(), qPrintable(c.Name));
        }
        // Starting from the cold solution's own free set must take as many iterations as that set
        // has columns, for example 3 for three free columns.
        QCOMPARE(SolveNnls(c.A, c.B, exact).Iterations, int(cold.Free.size()));
    }
}

void TestNnls::degenerateProblems() {
    struct TProblem {
        const char* name;
        Eigen::MatrixXd a;
        Eigen::VectorXd b;
        double residual;
    };
    // The expected residuals follow from b: with a zero matrix, no columns, or only negative
    // targets the best x is 0, so the residual is |b| (√3 or √2). The one-row system 1·x = 2 is
    // solved exactly.
    const std::vector<TProblem> problems = {
        {"zero b", Eigen::MatrixXd::Identity(3, 2), Eigen::VectorXd::Zero(3), 0.0},
        {"zero matrix", Eigen::MatrixXd::Zero(3, 2), Eigen::VectorXd::Ones(3), std::sqrt(3.0)},
        {"all negative", Eigen::MatrixXd::Identity(2, 2), -Eigen::VectorXd::Ones(2),
         std::sqrt(2.0)},
        {"one row", Eigen::MatrixXd::Ones(1, 3), Eigen::VectorXd::Constant(1, 2.0), 0.0},
        {"no columns", Eigen::MatrixXd(2, 0), Eigen::VectorXd::Ones(2), std::sqrt(2.0)},
        {"no rows", Eigen::MatrixXd(0, 2), Eigen::VectorXd(0), 0.0},
    };
    for (const TProblem& p : problems) {
        const TNnlsResult r = SolveNnls(p.a, p.b);
        QVERIFY2(r.Converged, p.name);
        // The size is checked before minCoeff because Eigen's minCoeff is not defined on an empty
        // vector.
        QVERIFY2(r.X.allFinite() && (r.X.size() == 0 || r.X.minCoeff() >= 0.0), p.name);
        QVERIFY2(std::abs(r.ResidualNorm - p.residual) <= 1e-12, p.name);
    }
}

// The normal-equations solver gives the QR solver's free set and amounts (to 1e-9 of their
// length) and the variances of the free amounts, or refuses: on the stored cases with row weights,
// from a cold start and from a wrong warm start, and on sparse gas-like designs whose columns are
// close to each other. It must refuse columns that depend on each other.
void TestNnls::normalEquationsGiveTheQrSolution() {
    QFile file(QStringLiteral(DIRON_NNLS_DIR "/cases.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::vector<TCase> cases = ParseCases(file.readAll());
    // The fixed seed makes the 200 generated designs the same on every run.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int k = 0; k < 200; ++k) {
        // 30 masses, 12 gases of 3-6 peaks each, the heights of a mixture with some gases absent
        // and a little noise: some amounts come out at the bound.
        TCase c;
        c.Name = QStringLiteral("gas-like %1").arg(k);
        c.A = Eigen::MatrixXd::Zero(30, 12);
        for (Eigen::Index j = 0; j < c.A.cols(); ++j) {
            // 3 + int(u·4) gives 3 to 6 peaks of height 10^0 to 10^3. Rows are drawn at random, so
            // two peaks may land on one mass and the later one wins.
            const int peaks = 3 + int(uniform(random) * 4);
            for (int p = 0; p < peaks; ++p)
                c.A(Eigen::Index(uniform(random) * 30), j) = std::pow(10.0, 3 * uniform(random));
        }
        Eigen::VectorXd amounts(c.A.cols());
        for (Eigen::Index j = 0; j < amounts.size(); ++j)
            amounts[j] = uniform(random) < 0.3 ? 0.0 : std::pow(10.0, 4 * uniform(random));
        c.B = c.A * amounts;
        for (Eigen::Index i = 0; i < c.B.size(); ++i)
            c.B[i] += (uniform(random) - 0.5) * (0.02 * std::abs(c.B[i]) + 1.0);
        cases.push_back(c);
    }
    int agreed = 0;
    for (const TCase& c : cases) {
        // Row weights lie in [0.5, 1.5). The QR solver gets the weighted system, while the normal
        // solver gets the unweighted design and the weights separately, and must still match it.
        Eigen::VectorXd weight(c.A.rows());
        for (Eigen::Index i = 0; i < weight.size(); ++i)
            weight[i] = 0.5 + uniform(random);
        const Eigen::MatrixXd a = weight.asDiagonal() * c.A;
        const Eigen::VectorXd b = weight.cwiseProduct(c.B);
        const TNnlsResult qr = SolveNnls(a, b);
        TNormalNnls normal;
        normal.SetDesign(c.A);
        std::vector<int> wrong;
        for (int j = 0; j < int(c.A.cols()); j += 2)
            wrong.push_back(j);
        for (const std::vector<int>& warmStart : {std::vector<int>{}, wrong, qr.Free}) {
            TNnlsResult ours;
            // A refusal is allowed and only skips this start; an accepted solve must match QR in
            // free set, amounts and residual after Refine on the weighted system.
            if (!normal.Solve(weight, c.B, warmStart, ours))
                continue;
            normal.Refine(a, b, ours);
            QVERIFY2(ours.Free == qr.Free, qPrintable(c.Name));
            QVERIFY2((ours.X - qr.X).norm() <= 1e-9 * std::max(qr.X.norm(), 1e-300),
                     qPrintable(c.Name));
            QVERIFY2(std::abs(ours.ResidualNorm - qr.ResidualNorm) <= 1e-9 * b.norm(),
                     qPrintable(c.Name));
            Eigen::VectorXd variance;
            // The variances are indexed by column number and compared with the diagonal of
            // (FᵀF)⁻¹, where F holds the weighted free columns, to within 1e-8 relative.
            normal.Variances(a, variance);
            Eigen::MatrixXd free(a.rows(), Eigen::Index(qr.Free.size()));
            for (size_t k = 0; k < qr.Free.size(); ++k)
                free.col(Eigen::Index(k)) = a.col(qr.Free[k]);
            const Eigen::MatrixXd covariance = (free.transpose() * free).inverse();
            for (size_t k = 0; k < qr.Free.size(); ++k)
                QVERIFY2(
                    std::abs(variance[qr.Free[k]] - covariance(Eigen::Index(k), Eigen::Index(k))) <=
                        1e-8 * covariance(Eigen::Index(k), Eigen::Index(k)),
                    qPrintable(c.Name));
            ++agreed;
        }
    }
    // Most of the cases are well apart: the normal equations take them.
    QVERIFY2(agreed >= 500, qPrintable(QString::number(agreed)));

    // Started from two equal columns, it leaves them to the QR.
    Eigen::MatrixXd twins = Eigen::MatrixXd::Ones(4, 3);
    // Changing only row 0 of column 0 leaves columns 1 and 2 identical, and a warm start with all
    // three columns must be refused.
    twins(0, 0) = 2.0;
    TNormalNnls normal;
    normal.SetDesign(twins);
    TNnlsResult result;
    QVERIFY(!normal.Solve(Eigen::VectorXd::Ones(4), Eigen::VectorXd::LinSpaced(4, 1.0, 4.0),
                          {0, 1, 2}, result));
}

QTEST_APPLESS_MAIN(TestNnls)
#include "tst_nnls.moc"
