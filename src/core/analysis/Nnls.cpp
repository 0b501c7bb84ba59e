#include "core/analysis/Nnls.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TNnlsSolver::SolveOnFree(const Eigen::Ref<const Eigen::MatrixXd>& a,
                              const Eigen::Ref<const Eigen::VectorXd>& b) {
    z_.setZero(a.cols());
    if (free_.empty())
        return;
    qr_.Factor(a, free_.data(), int(free_.size()));
    zFree_.resize(free_.size());
    qr_.Solve(b.data(), zFree_.data());
    for (size_t k = 0; k < free_.size(); ++k)
        z_[free_[k]] = zFree_[k];
}

void TNnlsSolver::Solve(const Eigen::Ref<const Eigen::MatrixXd>& a,
                        const Eigen::Ref<const Eigen::VectorXd>& b, const TNnlsOptions& options,
                        TNnlsResult& result) {
    const Eigen::Index n = a.cols();
    result.X.setZero(n);
    result.Iterations = 0;
    result.Converged = false;
    const int maxIterations =
        options.MaxIterations > 0 ? options.MaxIterations : std::max(int(3 * n), 1);
    // A gradient entry below this is rounding, not a direction of descent.
    const double columnSum = n > 0 && a.rows() > 0 ? a.cwiseAbs().colwise().sum().maxCoeff() : 0.0;
    const double largestB = b.size() > 0 ? b.cwiseAbs().maxCoeff() : 0.0;
    const double tolerance = 10.0 * std::numeric_limits<double>::epsilon() *
                             double(std::max(a.rows(), n)) * columnSum * largestB;

    isFree_.assign(size_t(n), 0);
    free_.clear();
    Eigen::VectorXd& x = result.X;

    // Warm start: drop the columns that come out negative, or so small that they explain
    // nothing but rounding, until the rest are all positive. A column dropped wrongly comes
    // back through the search below.
    columnNorms_.resize(n);
    for (Eigen::Index j = 0; j < n; ++j)
        columnNorms_[j] = a.col(j).norm();
    const double negligible = 1e-12 * b.norm();
    for (int j : options.WarmStart) {
        if (j >= 0 && j < n && !isFree_[size_t(j)]) {
            isFree_[size_t(j)] = 1;
            free_.push_back(j);
        }
    }
    std::sort(free_.begin(), free_.end());
    while (!free_.empty()) {
        SolveOnFree(a, b);
        const auto negative = std::remove_if(free_.begin(), free_.end(), [&](int j) {
            if (z_[j] > 0.0 && z_[j] * columnNorms_[j] > negligible)
                return false;
            isFree_[size_t(j)] = 0;
            return true;
        });
        if (negative == free_.end()) {
            x = z_;
            break;
        }
        free_.erase(negative, free_.end());
    }
    result.Iterations = int(free_.size());

    // Columns refused because they came out non-positive right after being let in; they may
    // come back once x has moved.
    refused_.assign(size_t(n), 0);
    while (result.Iterations < maxIterations) {
        residual_ = b;
        residual_.noalias() -= a * x;
        gradient_.noalias() = a.transpose() * residual_;
        Eigen::Index best = -1;
        double bestW = tolerance;
        for (Eigen::Index j = 0; j < n; ++j) {
            if (!isFree_[size_t(j)] && !refused_[size_t(j)] && gradient_[j] > bestW) {
                bestW = gradient_[j];
                best = j;
            }
        }
        if (best < 0) {
            result.Converged = true;
            break;
        }
        ++result.Iterations;
        free_.insert(std::upper_bound(free_.begin(), free_.end(), int(best)), int(best));
        isFree_[size_t(best)] = 1;

        bool first = true;
        for (;;) {
            SolveOnFree(a, b);
            // An amount that explains nothing but rounding counts as zero.
            auto positive = [&](int j) {
                return z_[j] > 0.0 && z_[j] * columnNorms_[j] > negligible;
            };
            if (first && !positive(int(best))) {
                // The new column only fits with a non-positive amount, or one that explains
                // nothing but rounding: leave x as it was.
                free_.erase(std::find(free_.begin(), free_.end(), int(best)));
                isFree_[size_t(best)] = 0;
                refused_[size_t(best)] = 1;
                break;
            }
            first = false;
            bool allPositive = true;
            for (int j : free_)
                allPositive = allPositive && positive(j);
            if (allPositive) {
                x = z_;
                std::fill(refused_.begin(), refused_.end(), 0);
                break;
            }
            // Step from x towards z as far as every free entry stays non-negative; the entry
            // that stops the step goes to the bound.
            double alpha = 1.0;
            int blocking = -1;
            for (int j : free_) {
                if (positive(j))
                    continue;
                const double step = x[j] / (x[j] - std::min(z_[j], 0.0));
                if (blocking < 0 || step < alpha) {
                    alpha = step;
                    blocking = j;
                }
            }
            x += alpha * (z_ - x);
            x[blocking] = 0.0;
            free_.erase(std::remove_if(free_.begin(), free_.end(),
                                       [&](int j) {
                                           if (x[j] > 0.0)
                                               return false;
                                           x[j] = 0.0;
                                           isFree_[size_t(j)] = 0;
                                           return true;
                                       }),
                        free_.end());
            if (free_.empty())
                break;
        }
    }
    // The free entries the step left at exactly the bound are at the bound.
    for (Eigen::Index j = 0; j < n; ++j)
        x[j] = std::max(x[j], 0.0);
    result.Free.assign(free_.begin(), free_.end());
    residual_ = b;
    residual_.noalias() -= a * x;
    result.ResidualNorm = residual_.norm();
}

TNnlsResult SolveNnls(const Eigen::MatrixXd& a, const Eigen::VectorXd& b,
                      const TNnlsOptions& options) {
    TNnlsSolver solver;
    TNnlsResult result;
    solver.Solve(a, b, options, result);
    return result;
}
