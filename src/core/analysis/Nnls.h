#pragma once

#include "core/analysis/PivotedQr.h"

#include <Eigen/Dense>

#include <vector>

// Non-negative least squares: min |A x - b| subject to x >= 0, by the active-set method of
// Lawson and Hanson. Each step solves the unconstrained problem on the free columns with a
// column-pivoting QR, so columns that depend on the free ones are never let in.

struct TNnlsResult {
    Eigen::VectorXd X;       // the solution, every entry >= 0
    std::vector<int> Free;   // the columns left free (x > 0), ascending
    double ResidualNorm = 0; // |A x - b|
    int Iterations = 0;      // columns let in, warm start included
    bool Converged = false;  // false when the iteration limit stopped the search
};

struct TNnlsOptions {
    // Columns to start free with (e.g. the free set of the previous, similar problem); the
    // search drops those that would go negative, then goes on as usual. Empty: start from x = 0.
    std::vector<int> WarmStart;
    // Largest number of columns let in; 0 means 3 x the number of columns.
    int MaxIterations = 0;
};

// The solver with its working storage, for a caller that solves problem after problem: once
// the storage has grown to the largest problem, a solve allocates nothing (the result's vectors
// included, when the same result is passed again).
class TNnlsSolver {
public:
    void Solve(const Eigen::Ref<const Eigen::MatrixXd>& a,
               const Eigen::Ref<const Eigen::VectorXd>& b, const TNnlsOptions& options,
               TNnlsResult& result);

    // The last factorisation made; when its Columns() equal the result's Free, it is that of the
    // free columns at the solution.
    const TPivotedQr& LastFactorisation() const { return qr_; }

private:
    // z = the least-squares solution on the free columns, zero elsewhere.
    void SolveOnFree(const Eigen::Ref<const Eigen::MatrixXd>& a,
                     const Eigen::Ref<const Eigen::VectorXd>& b);

    TPivotedQr qr_;
    std::vector<int> free_;
    std::vector<char> isFree_;
    std::vector<char> refused_;
    std::vector<double> zFree_;
    Eigen::VectorXd z_;
    Eigen::VectorXd residual_;
    Eigen::VectorXd gradient_;
    Eigen::VectorXd columnNorms_;
};

TNnlsResult SolveNnls(const Eigen::MatrixXd& a, const Eigen::VectorXd& b,
                      const TNnlsOptions& options = {});
