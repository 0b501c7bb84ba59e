#include "core/analysis/NormalNnls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// With the columns scaled to length 1, a squared pivot of the Cholesky factor below this (the
// share of a column's length that the columns before it do not explain) leaves the fit to the
// pivoted QR: the normal equations would lose too many digits.
constexpr double kSmallestPivotSquared = 1e-6;
// A column at the bound whose share left by the free columns is at least this takes its variance
// from the normal matrix; a smaller share, which that would give with too few digits, from the
// residual of its own least-squares fit.
constexpr double kSmallestShareFromNormal = 1e-2;

} // namespace

void TNormalNnls::SetDesign(const Eigen::MatrixXd& design) {
    designRows_ = design.rows();
    designCols_ = design.cols();
    products_.clear();
    columns_.assign(size_t(designCols_), {});
    for (Eigen::Index j = 0; j < designCols_; ++j) {
        for (Eigen::Index row = 0; row < designRows_; ++row) {
            if (design(row, j) != 0.0)
                columns_[size_t(j)].push_back({int(row), design(row, j)});
        }
    }
    for (Eigen::Index row = 0; row < designRows_; ++row) {
        for (Eigen::Index j = 0; j < designCols_; ++j) {
            if (design(row, j) == 0.0)
                continue;
            for (Eigen::Index i = 0; i <= j; ++i) {
                if (design(row, i) != 0.0)
                    products_.push_back(
                        {int(i + j * designCols_), int(row), design(row, i) * design(row, j)});
            }
        }
    }
    // By entry, so that the sums run through the normal matrix in order.
    std::stable_sort(products_.begin(), products_.end(),
                     [](const TProduct& p, const TProduct& q) { return p.Entry < q.Entry; });
    entryStart_.clear();
    for (size_t k = 0; k < products_.size(); ++k) {
        if (k == 0 || products_[k].Entry != products_[k - 1].Entry)
            entryStart_.push_back(k);
    }
    entryStart_.push_back(products_.size());
}

bool TNormalNnls::Factorise(const std::vector<int>& columns, TFactor& factor) const {
    const size_t n = columns.size();
    const size_t stride = size_t(designCols_);
    // The rows of L for a leading run of columns that the factor already has stay as they are.
    size_t kept = 0;
    while (kept < n && kept < factor.Columns.size() && factor.Columns[kept] == columns[kept])
        ++kept;
    factor.Columns.assign(columns.begin(), columns.end());
    factor.Scale.resize(n);
    factor.InverseDiagonal.resize(n);
    factor.L.resize(stride * stride);
    double* l = factor.L.data();
    for (size_t i = kept; i < n; ++i) {
        const int ci = columns[i];
        const double length = length_[ci];
        if (!(length > 0.0) || !std::isfinite(length)) {
            factor.Columns.resize(i);
            return false;
        }
        factor.Scale[i] = inverseLength_[ci];
        double* row = l + i * stride;
        const double* gram = gram_.data() + size_t(ci) * stride; // symmetric: column ci
        double diagonal = 1.0;
        for (size_t j = 0; j < i; ++j) {
            const double* above = l + j * stride;
            double sum = gram[columns[j]] * factor.Scale[i] * factor.Scale[j];
            for (size_t k = 0; k < j; ++k)
                sum -= row[k] * above[k];
            row[j] = sum * factor.InverseDiagonal[j];
            diagonal -= row[j] * row[j];
        }
        if (!(diagonal >= kSmallestPivotSquared)) {
            factor.Columns.resize(i);
            return false;
        }
        row[i] = std::sqrt(diagonal);
        factor.InverseDiagonal[i] = 1.0 / row[i];
    }
    return true;
}

void TNormalNnls::SolveNormal(const TFactor& factor, double* y) const {
    const size_t n = factor.Columns.size();
    const size_t stride = size_t(designCols_);
    const double* l = factor.L.data();
    const double* inverse = factor.InverseDiagonal.data();
    for (size_t i = 0; i < n; ++i) {
        const double* row = l + i * stride;
        double sum = y[i];
        for (size_t k = 0; k < i; ++k)
            sum -= row[k] * y[k];
        y[i] = sum * inverse[i];
    }
    for (size_t i = n; i-- > 0;) {
        double sum = y[i];
        for (size_t k = i + 1; k < n; ++k)
            sum -= l[k * stride + i] * y[k];
        y[i] = sum * inverse[i];
    }
}

bool TNormalNnls::SolveOnFree() {
    z_.setZero(designCols_);
    if (free_.empty())
        return true;
    if (!Factorise(free_, factor_))
        return false;
    const size_t n = free_.size();
    step_.resize(n);
    for (size_t k = 0; k < n; ++k)
        step_[k] = aTb_[free_[k]] * factor_.Scale[k];
    SolveNormal(factor_, step_.data());
    for (size_t k = 0; k < n; ++k)
        z_[free_[k]] = step_[k] * factor_.Scale[k];
    return true;
}

bool TNormalNnls::Solve(const Eigen::VectorXd& weight, const Eigen::VectorXd& heights,
                        const std::vector<int>& warmStart, TNnlsResult& result) {
    const Eigen::Index rows = designRows_;
    const Eigen::Index n = designCols_;
    if (rows == 0 || n == 0 || weight.size() != rows || heights.size() != rows)
        return false;
    squaredWeight_ = weight.cwiseAbs2();
    gram_.setZero(n, n);
    double* gram = gram_.data();
    // Entry by entry, summed in a register.
    for (size_t e = 0; e + 1 < entryStart_.size(); ++e) {
        const TProduct* product = products_.data() + entryStart_[e];
        const TProduct* end = products_.data() + entryStart_[e + 1];
        double sum = 0.0;
        for (; product != end; ++product)
            sum += squaredWeight_[product->Row] * product->Value;
        const int entry = products_[entryStart_[e]].Entry;
        const Eigen::Index i = entry % n, j = entry / n;
        gram[entry] = sum;
        gram_(j, i) = sum;
    }
    length_ = gram_.diagonal().cwiseSqrt();
    inverseLength_ = length_.cwiseInverse();
    // A'b and the largest column sum of |A|, from the design's non-zero entries.
    aTb_.setZero(n);
    double columnSum = 0.0;
    for (Eigen::Index j = 0; j < n; ++j) {
        double sum = 0.0;
        for (const TEntry& entry : columns_[size_t(j)]) {
            aTb_[j] += squaredWeight_[entry.Row] * entry.Value * heights[entry.Row];
            sum += std::abs(weight[entry.Row] * entry.Value);
        }
        columnSum = std::max(columnSum, sum);
    }
    double largestB = 0.0;
    double squaredB = 0.0;
    for (Eigen::Index i = 0; i < rows; ++i) {
        const double value = weight[i] * heights[i];
        largestB = std::max(largestB, std::abs(value));
        squaredB += value * value;
    }
    factor_.Columns.clear();

    // The same limits as TNnlsSolver's.
    const int maxIterations = std::max(int(3 * n), 1);
    const double tolerance = 10.0 * std::numeric_limits<double>::epsilon() *
                             double(std::max(rows, n)) * columnSum * largestB;
    const double negligible = 1e-12 * std::sqrt(squaredB);
    auto positive = [&](int j) { return z_[j] > 0.0 && z_[j] * length_[j] > negligible; };

    Eigen::VectorXd& x = result.X;
    x.setZero(n);
    result.Iterations = 0;
    result.Converged = false;
    isFree_.assign(size_t(n), 0);
    free_.clear();
    for (int j : warmStart) {
        if (j >= 0 && j < n && !isFree_[size_t(j)]) {
            isFree_[size_t(j)] = 1;
            free_.push_back(j);
        }
    }
    // The free columns are kept in the order they came in, so that the factor of the ones before
    // a change stays. Warm start: drop the columns that come out at or below zero until the rest
    // are positive.
    while (!free_.empty()) {
        if (!SolveOnFree())
            return false;
        const auto negative = std::remove_if(free_.begin(), free_.end(), [&](int j) {
            if (positive(j))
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

    refused_.assign(size_t(n), 0);
    while (result.Iterations < maxIterations) {
        // The gradient A'(b - A x) of the columns at the bound.
        Eigen::Index best = -1;
        double bestGradient = tolerance;
        for (Eigen::Index j = 0; j < n; ++j) {
            if (isFree_[size_t(j)] || refused_[size_t(j)])
                continue;
            double gradient = aTb_[j];
            for (int k : free_)
                gradient -= gram_(j, k) * x[k];
            if (gradient > bestGradient) {
                bestGradient = gradient;
                best = j;
            }
        }
        if (best < 0) {
            result.Converged = true;
            break;
        }
        ++result.Iterations;
        free_.push_back(int(best));
        isFree_[size_t(best)] = 1;

        bool first = true;
        for (;;) {
            if (!SolveOnFree())
                return false;
            if (first && !positive(int(best))) {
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
            // Step from x towards z as far as every free entry stays non-negative.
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
    for (Eigen::Index j = 0; j < n; ++j)
        x[j] = std::max(x[j], 0.0);

    // The factor of the free columns stays for Refine and Variances.
    if (!Factorise(free_, factor_))
        return false;
    result.ResidualNorm = 0.0;
    result.Free.assign(free_.begin(), free_.end());
    std::sort(result.Free.begin(), result.Free.end());
    return true;
}

void TNormalNnls::Refine(const Eigen::MatrixXd& a, const Eigen::VectorXd& b, TNnlsResult& result) {
    Eigen::VectorXd& x = result.X;
    residual_ = b;
    residual_.noalias() -= a * x;
    if (!free_.empty()) {
        gradient_.noalias() = a.transpose() * residual_;
        const size_t count = free_.size();
        step_.resize(count);
        for (size_t k = 0; k < count; ++k)
            step_[k] = gradient_[free_[k]] * factor_.Scale[k];
        SolveNormal(factor_, step_.data());
        for (size_t k = 0; k < count; ++k)
            x[free_[k]] = std::max(x[free_[k]] + step_[k] * factor_.Scale[k], 0.0);
        residual_ = b;
        residual_.noalias() -= a * x;
    }
    result.ResidualNorm = residual_.norm();
}
void TNormalNnls::Residual(const Eigen::VectorXd& heights, const Eigen::VectorXd& x,
                           Eigen::VectorXd& residual) const {
    residual = heights;
    for (Eigen::Index j = 0; j < designCols_; ++j) {
        if (x[j] == 0.0)
            continue;
        for (const TEntry& entry : columns_[size_t(j)])
            residual[entry.Row] -= entry.Value * x[j];
    }
}

void TNormalNnls::Variances(const Eigen::MatrixXd& a, Eigen::VectorXd& variance) {
    const Eigen::Index cols = a.cols();
    const size_t n = factor_.Columns.size();
    variance.setConstant(cols, -1.0);
    // The diagonal of (L L')^-1: the squared lengths of the columns of L^-1.
    inverse_.resize(n);
    const size_t stride = size_t(designCols_);
    const double* l = factor_.L.data();
    for (size_t k = 0; k < n; ++k) {
        double sum = 0.0;
        for (size_t i = k; i < n; ++i) {
            double value = i == k ? 1.0 : 0.0;
            for (size_t m = k; m < i; ++m)
                value -= l[i * stride + m] * inverse_[m];
            inverse_[i] = value / l[i * stride + i];
            sum += inverse_[i] * inverse_[i];
        }
        variance[factor_.Columns[k]] = sum * factor_.Scale[k] * factor_.Scale[k];
    }
    // A column at the bound: 1 / the squared length of what the free columns leave of it.
    step_.resize(n);
    for (Eigen::Index j = 0; j < cols; ++j) {
        if (isFree_[size_t(j)])
            continue;
        const double length = length_[j];
        if (!(length > 0.0))
            continue;
        // The cosines of the column with the free ones, through L^-1: what they explain of it.
        for (size_t k = 0; k < n; ++k) {
            double sum = gram_(factor_.Columns[k], j) * factor_.Scale[k] / length;
            for (size_t m = 0; m < k; ++m)
                sum -= l[k * stride + m] * step_[m];
            step_[k] = sum / l[k * stride + k];
        }
        double explained = 0.0;
        for (size_t k = 0; k < n; ++k)
            explained += step_[k] * step_[k];
        double left = (1.0 - explained) * length * length;
        if (!(1.0 - explained >= kSmallestShareFromNormal)) {
            // The residual of the column's own fit on the free ones, refined once.
            residual_ = a.col(j);
            for (int pass = 0; pass < 2; ++pass) {
                gradient_.noalias() = a.transpose() * residual_;
                for (size_t k = 0; k < n; ++k)
                    step_[k] = gradient_[factor_.Columns[k]] * factor_.Scale[k];
                SolveNormal(factor_, step_.data());
                for (size_t k = 0; k < n; ++k)
                    residual_ -= a.col(factor_.Columns[k]) * (step_[k] * factor_.Scale[k]);
            }
            left = residual_.squaredNorm();
        }
        variance[j] = left > 1e-24 * length * length ? 1.0 / left : -1.0;
    }
}
