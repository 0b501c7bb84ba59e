#pragma once

#include <Eigen/Dense>

#include <vector>

// A column-pivoting Householder QR of some columns of a matrix, A(:, columns) P = Q R, kept in
// storage that is reused from one factorisation to the next: once it has grown to the largest
// problem, factorising and solving allocate nothing. The least-squares solve is the basic one:
// the columns past the numerical rank get 0, so a column that depends on the others never takes
// a share of the fit. (The same rank rule as Eigen's ColPivHouseholderQR.)
class TPivotedQr {
public:
    // Factorises the columns `columns[0 .. count)` of `a`, in that order.
    void Factor(const Eigen::Ref<const Eigen::MatrixXd>& a, const int* columns, int count);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // The number of pivots taken as non-zero.
    int Rank() const { return rank_; }
    // The columns factorised, as given to Factor.
    const std::vector<int>& Columns() const { return columns_; }
    // Position k of R holds the given column Pivot(k) (an index into Columns()).
    int Pivot(int k) const { return pivot_[size_t(k)]; }
    double R(int i, int j) const { return qr_[size_t(j) * size_t(rows_) + size_t(i)]; }

    // Minimises |A(:, columns) z - b|; z[k] belongs to Columns()[k].
    void Solve(const double* b, double* z);
    // v = Q' v, with the first `length` reflections (all when negative).
    void ApplyQt(double* v, int length = -1) const;

private:
    int rows_ = 0;
    int cols_ = 0;
    int rank_ = 0;
    std::vector<int> columns_;
    std::vector<int> pivot_;
    std::vector<double> qr_; // column-major, rows_ x cols_: R above, reflections below
    std::vector<double> tau_;
    std::vector<double> normsUpdated_;
    std::vector<double> normsDirect_;
    std::vector<double> work_;
};
