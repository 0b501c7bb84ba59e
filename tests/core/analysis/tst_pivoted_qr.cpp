// The pivoted QR of the least-squares solver against Eigen's ColPivHouseholderQR: the same
// least-squares solution and rank on full-rank columns, the same residual where columns repeat
// others, Q' that keeps lengths, and storage reused across sizes.

#include "core/analysis/PivotedQr.h"

#include <QTest>

#include <random>

namespace {

Eigen::MatrixXd RandomMatrix(int rows, int cols, std::mt19937_64& random) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd a(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            a(i, j) = value(random);
    return a;
}

} // namespace

class TestPivotedQr : public QObject {
    Q_OBJECT
private slots:
    void solvesAsEigen_data();
    void solvesAsEigen();
};

void TestPivotedQr::solvesAsEigen_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("repeated"); // columns made as combinations of the first two
    QTest::newRow("tall, full rank") << 40 << 16 << 0;
    QTest::newRow("square") << 12 << 12 << 0;
    QTest::newRow("one column") << 7 << 1 << 0;
    QTest::newRow("rank deficient") << 30 << 10 << 3;
    QTest::newRow("wide") << 5 << 9 << 0;
}

void TestPivotedQr::solvesAsEigen() {
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, repeated);
    std::mt19937_64 random(11);
    // A larger problem first, so the sizes below reuse grown storage.
    TPivotedQr qr;
    {
        const Eigen::MatrixXd big = RandomMatrix(60, 30, random);
        std::vector<int> all(30);
        for (int j = 0; j < 30; ++j)
            all[size_t(j)] = j;
        qr.Factor(big, all.data(), 30);
    }
    // The factorised columns are some of a wider matrix, in reverse order.
    Eigen::MatrixXd a = RandomMatrix(rows, cols + 3, random);
    std::vector<int> columns;
    for (int j = cols + 2; j >= 3; --j)
        columns.push_back(j);
    for (int r = 0; r < repeated; ++r)
        a.col(columns[size_t(cols - 1 - r)]) =
            (0.5 + r) * a.col(columns[0]) - (1.5 - r) * a.col(columns[1]);
    Eigen::MatrixXd chosen(rows, cols);
    for (int k = 0; k < cols; ++k)
        chosen.col(k) = a.col(columns[size_t(k)]);
    const Eigen::VectorXd b = RandomMatrix(rows, 1, random).col(0);

    qr.Factor(a, columns.data(), cols);
    Eigen::VectorXd z(cols);
    qr.Solve(b.data(), z.data());
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> reference(chosen);
    const Eigen::VectorXd expected = reference.solve(b);

    // With columns that repeat others exactly, what is left of them is rounding, and whether
    // it falls under the rank threshold is rounding too: there only the residual counts.
    if (repeated == 0)
        QCOMPARE(qr.Rank(), int(reference.nonzeroPivots()));
    const double ours = (chosen * z - b).norm();
    const double theirs = (chosen * expected - b).norm();
    QVERIFY2(std::abs(ours - theirs) <= 1e-9 * b.norm(),
             qPrintable(QStringLiteral("residual %1, Eigen's %2").arg(ours).arg(theirs)));
    if (repeated == 0 && rows >= cols)
        QVERIFY((z - expected).norm() <= 1e-10 * expected.norm());
    // A basic solution: as many zeros as the rank leaves out.
    QCOMPARE(int((z.array() == 0.0).count()), cols - qr.Rank());

    Eigen::VectorXd v = b;
    qr.ApplyQt(v.data());
    QVERIFY(std::abs(v.norm() - b.norm()) <= 1e-12 * b.norm());
    // The first rank entries of Q'b are what the columns explain: the rest is the residual.
    if (repeated == 0 && rows >= cols)
        QVERIFY(std::abs(v.tail(rows - cols).norm() - theirs) <= 1e-12 * b.norm());
}

QTEST_APPLESS_MAIN(TestPivotedQr)
#include "tst_pivoted_qr.moc"
