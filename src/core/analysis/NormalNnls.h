#pragma once

#include "core/analysis/Nnls.h"

#include <Eigen/Dense>

#include <vector>

// The non-negative least squares of TNnlsSolver (the same active-set search, the same limits for
// an amount that is rounding and for a gradient that is rounding), solved by the normal equations
// of the columns scaled to length 1 instead of a pivoted QR per step, with a step of refinement
// on the final free set. A gas fit solves one small problem after another on the same design with
// other row weights (each cycle, each pass of robust reweighting); its normal matrix comes from
// products of the design's entries worked out once per design (a gas has a few masses, so most
// products are zero), and every step of the search is a Cholesky factor of a few columns.
//
// For columns that are well apart this is as exact as the QR. Solve refuses (returns false) when
// the columns it meets are too close to dependent for the normal equations; the caller then
// solves with TNnlsSolver.
class TNormalNnls {
public:
    // The unweighted design, rows x columns; the weighted one is diag(weight) x design.
    void SetDesign(const Eigen::MatrixXd& design);

    // weight: per row; heights: per row, unweighted; warmStart: the columns to start free with.
    // On success `result` holds the solution as TNnlsSolver gives it for the weighted design
    // diag(weight) x design and heights, by the normal equations alone: good to the square of
    // the columns' condition number times the rounding, enough for a fit that only sets the
    // weights of the next one. Its residual norm is left 0.
    bool Solve(const Eigen::VectorXd& weight, const Eigen::VectorXd& heights,
               const std::vector<int>& warmStart, TNnlsResult& result);
    // After a successful Solve: one step of refinement of its amounts from the residual, which
    // makes them as exact as the QR's, given the weighted design and heights; the residual norm.
    void Refine(const Eigen::MatrixXd& a, const Eigen::VectorXd& b, TNnlsResult& result);

    // heights - design x, unweighted, from the design's non-zero entries.
    void Residual(const Eigen::VectorXd& heights, const Eigen::VectorXd& x,
                  Eigen::VectorXd& residual) const;

    // After a successful Solve with the same `a`: the variance of every amount per unit variance
    // of the weighted heights, (A'A)^-1 of the free columns, and for a column at the bound the
    // variance it would have if it were freed with them (-1 where it has none).
    void Variances(const Eigen::MatrixXd& a, Eigen::VectorXd& variance);

private:
    // The Cholesky factor of the normal matrix of some columns, each scaled to length 1.
    struct TFactor {
        std::vector<int> Columns;
        std::vector<double> Scale;           // 1 / the column's length
        std::vector<double> InverseDiagonal; // 1 / L[i * columns + i]
        std::vector<double> L; // lower triangle, row by row: L[i * columns + j], j <= i
    };
    // False when a column is zero or the columns are too close to dependent. The rows of a
    // leading run of columns that the factor had already are kept.
    bool Factorise(const std::vector<int>& columns, TFactor& factor) const;
    // y = (L L')^-1 y in place.
    void SolveNormal(const TFactor& factor, double* y) const;
    // z = the least-squares amounts on the columns `free_` (zero elsewhere), from the normal
    // equations alone; false when they are too close to dependent.
    bool SolveOnFree();

    // One non-zero product design(row, i) x design(row, j), i <= j, of the normal matrix's entry
    // (i, j).
    struct TProduct {
        int Entry; // i + j x columns
        int Row;
        double Value;
    };
    std::vector<TProduct> products_;
    std::vector<size_t> entryStart_; // where each entry's products begin, and the end
    struct TEntry {
        int Row;
        double Value;
    };
    std::vector<std::vector<TEntry>> columns_; // the design's non-zero entries, column by column
    Eigen::Index designRows_ = 0;
    Eigen::Index designCols_ = 0;

    Eigen::MatrixXd gram_;   // the weighted normal matrix A'A
    Eigen::VectorXd aTb_;    // A'b
    Eigen::VectorXd length_; // of each weighted column
    Eigen::VectorXd inverseLength_;
    TFactor factor_; // of the free columns at the last step
    std::vector<int> free_;
    std::vector<char> isFree_;
    std::vector<char> refused_;
    std::vector<double> step_;
    std::vector<double> inverse_;
    Eigen::VectorXd squaredWeight_;
    Eigen::VectorXd z_;
    Eigen::VectorXd residual_;
    Eigen::VectorXd gradient_;
};
