#pragma once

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

TNnlsResult SolveNnls(const Eigen::MatrixXd& a, const Eigen::VectorXd& b,
                      const TNnlsOptions& options = {});
