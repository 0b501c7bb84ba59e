#include "core/analysis/Nnls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The least-squares solution on the free columns, scattered into a full-length vector.
Eigen::VectorXd SolveOnFree(const Eigen::MatrixXd& a, const Eigen::VectorXd& b,
                            const std::vector<int>& free) {
    Eigen::VectorXd z = Eigen::VectorXd::Zero(a.cols());
    if (free.empty())
        return z;
    Eigen::MatrixXd sub(a.rows(), Eigen::Index(free.size()));
    for (size_t k = 0; k < free.size(); ++k)
        sub.col(Eigen::Index(k)) = a.col(free[k]);
    const Eigen::VectorXd zFree = sub.colPivHouseholderQr().solve(b);
    for (size_t k = 0; k < free.size(); ++k)
        z[free[k]] = zFree[Eigen::Index(k)];
    return z;
}

} // namespace

TNnlsResult SolveNnls(const Eigen::MatrixXd& a, const Eigen::VectorXd& b,
                      const TNnlsOptions& options) {
    const Eigen::Index n = a.cols();
    TNnlsResult result;
    result.X = Eigen::VectorXd::Zero(n);
    const int maxIterations =
        options.MaxIterations > 0 ? options.MaxIterations : std::max(int(3 * n), 1);
    // A gradient entry below this is rounding, not a direction of descent.
    const double columnSum = n > 0 && a.rows() > 0 ? a.cwiseAbs().colwise().sum().maxCoeff() : 0.0;
    const double largestB = b.size() > 0 ? b.cwiseAbs().maxCoeff() : 0.0;
    const double tolerance = 10.0 * std::numeric_limits<double>::epsilon() *
                             double(std::max(a.rows(), n)) * columnSum * largestB;

    std::vector<char> isFree(size_t(n), 0);
    std::vector<int> free;
    Eigen::VectorXd& x = result.X;

    // Warm start: drop the columns that come out negative, or so small that they explain
    // nothing but rounding, until the rest are all positive. A column dropped wrongly comes
    // back through the search below.
    const Eigen::VectorXd columnNorms = a.colwise().norm();
    const double negligible = 1e-12 * b.norm();
    for (int j : options.WarmStart) {
        if (j >= 0 && j < n && !isFree[size_t(j)]) {
            isFree[size_t(j)] = 1;
            free.push_back(j);
        }
    }
    std::sort(free.begin(), free.end());
    while (!free.empty()) {
        const Eigen::VectorXd z = SolveOnFree(a, b, free);
        const auto negative = std::remove_if(free.begin(), free.end(), [&](int j) {
            if (z[j] > 0.0 && z[j] * columnNorms[j] > negligible)
                return false;
            isFree[size_t(j)] = 0;
            return true;
        });
        if (negative == free.end()) {
            x = z;
            break;
        }
        free.erase(negative, free.end());
    }
    result.Iterations = int(free.size());

    // Columns refused because they came out non-positive right after being let in; they may
    // come back once x has moved.
    std::vector<char> refused(size_t(n), 0);
    while (result.Iterations < maxIterations) {
        const Eigen::VectorXd w = a.transpose() * (b - a * x);
        Eigen::Index best = -1;
        double bestW = tolerance;
        for (Eigen::Index j = 0; j < n; ++j) {
            if (!isFree[size_t(j)] && !refused[size_t(j)] && w[j] > bestW) {
                bestW = w[j];
                best = j;
            }
        }
        if (best < 0) {
            result.Converged = true;
            break;
        }
        ++result.Iterations;
        free.insert(std::upper_bound(free.begin(), free.end(), int(best)), int(best));
        isFree[size_t(best)] = 1;

        bool first = true;
        for (;;) {
            const Eigen::VectorXd z = SolveOnFree(a, b, free);
            bool allPositive = true;
            for (int j : free)
                allPositive = allPositive && z[j] > 0.0;
            if (allPositive) {
                x = z;
                std::fill(refused.begin(), refused.end(), 0);
                break;
            }
            if (first && !(z[best] > 0.0)) {
                // The new column only fits with a non-positive amount: leave x as it was.
                free.erase(std::find(free.begin(), free.end(), int(best)));
                isFree[size_t(best)] = 0;
                refused[size_t(best)] = 1;
                break;
            }
            first = false;
            // Step from x towards z as far as every free entry stays non-negative; the entry
            // that stops the step goes to the bound.
            double alpha = 1.0;
            int blocking = -1;
            for (int j : free) {
                if (z[j] > 0.0)
                    continue;
                const double step = x[j] / (x[j] - z[j]);
                if (blocking < 0 || step < alpha) {
                    alpha = step;
                    blocking = j;
                }
            }
            x += alpha * (z - x);
            x[blocking] = 0.0;
            free.erase(std::remove_if(free.begin(), free.end(),
                                      [&](int j) {
                                          if (x[j] > 0.0)
                                              return false;
                                          x[j] = 0.0;
                                          isFree[size_t(j)] = 0;
                                          return true;
                                      }),
                       free.end());
            if (free.empty())
                break;
        }
    }
    // The free entries the step left at exactly the bound are at the bound.
    for (Eigen::Index j = 0; j < n; ++j)
        x[j] = std::max(x[j], 0.0);
    result.Free = free;
    result.ResidualNorm = (a * x - b).norm();
    return result;
}
