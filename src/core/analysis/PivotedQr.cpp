/*
 * Factor copies the chosen columns into column-major storage and runs a Householder QR. At each
 * step it swaps in the column with the largest remaining norm, and keeps the reflections below R's
 * diagonal with their factors in tau_. The remaining norms are downdated after each step and
 * recomputed directly when downdating has lost too much precision. The rank ends where a remaining
 * norm falls under a rounding threshold, or where a pivot is rounding next to R(0,0). Solve, which
 * needs a prior Factor, applies Q' through ApplyQt, back-substitutes on the leading rank block and
 * scatters the amounts back through the pivot order.
 */
#include "core/analysis/PivotedQr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double SquaredNorm(const double* v, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return sum;
}

} // namespace

void TPivotedQr::Factor(const Eigen::Ref<const Eigen::MatrixXd>& a, const int* columns, int count) {
    const int m = int(a.rows());
    const int n = count;
    rows_ = m;
    cols_ = n;
    columns_.assign(columns, columns + count);
    pivot_.resize(size_t(n));
    qr_.resize(size_t(m) * size_t(n));
    tau_.assign(size_t(std::min(m, n)), 0.0);
    normsUpdated_.resize(size_t(n));
    normsDirect_.resize(size_t(n));
    work_.resize(size_t(std::max(m, n)));
    double largestNorm = 0.0;
    for (int j = 0; j < n; ++j) {
        const double* source = a.col(columns[j]).data();
        std::copy(source, source + m, qr_.data() + size_t(j) * size_t(m));
        normsDirect_[size_t(j)] = std::sqrt(SquaredNorm(source, m));
        normsUpdated_[size_t(j)] = normsDirect_[size_t(j)];
        largestNorm = std::max(largestNorm, normsDirect_[size_t(j)]);
        pivot_[size_t(j)] = j;
    }
    const int size = std::min(m, n);
    const double eps = std::numeric_limits<double>::epsilon();
    // A remaining squared norm under (largestNorm*eps)^2 * (m-k)/m counts as zero at step k; for
    // example, with m = 4 and k = 1 the bound is 0.75 of (largestNorm*eps)^2.
    const double thresholdHelper = (largestNorm * eps) * (largestNorm * eps) / double(m);
    const double downdateThreshold = std::sqrt(eps);
    rank_ = size;
    auto column = [&](int j) { return qr_.data() + size_t(j) * size_t(m); };
    for (int k = 0; k < size; ++k) {
        int biggest = k;
        for (int j = k + 1; j < n; ++j) {
            if (normsUpdated_[size_t(j)] > normsUpdated_[size_t(biggest)])
                biggest = j;
        }
        const double biggestSquared =
            normsUpdated_[size_t(biggest)] * normsUpdated_[size_t(biggest)];
        // Only the first step under the threshold sets the rank; the loop still runs all `size`
        // steps, so R and the reflections cover every column.
        if (rank_ == size && biggestSquared < thresholdHelper * double(m - k))
            rank_ = k;
        // Columns, pivot and both norm arrays swap together, so pivot_[k] stays the index into
        // columns_ of what R's column k holds.
        if (biggest != k) {
            std::swap_ranges(column(k), column(k) + m, column(biggest));
            std::swap(pivot_[size_t(k)], pivot_[size_t(biggest)]);
            std::swap(normsUpdated_[size_t(k)], normsUpdated_[size_t(biggest)]);
            std::swap(normsDirect_[size_t(k)], normsDirect_[size_t(biggest)]);
        }
        // The reflection that zeroes column k below the diagonal: v = (1, essential).
        double* v = column(k) + k;
        const int length = m - k;
        const double tailSquared = length > 1 ? SquaredNorm(v + 1, length - 1) : 0.0;
        const double c0 = v[0];
        double tau = 0.0;
        double beta = c0;
        // With a tail of at most the smallest normal double there is no reflection: tau stays 0,
        // the diagonal keeps c0, and ApplyQt skips this step.
        if (tailSquared > std::numeric_limits<double>::min()) {
            beta = std::sqrt(c0 * c0 + tailSquared);
            // beta takes the sign opposite c0 so that c0 - beta never cancels; for c0 = 3 and a
            // tail of 16, beta = -5, scale = 1/8 and tau = 1.6.
            if (c0 >= 0.0)
                beta = -beta;
            const double scale = 1.0 / (c0 - beta);
            for (int i = 1; i < length; ++i)
                v[i] *= scale;
            tau = (beta - c0) / beta;
        } else {
            for (int i = 1; i < length; ++i)
                v[i] = 0.0;
        }
        v[0] = beta;
        tau_[size_t(k)] = tau;
        // Apply it to the columns on the right.
        if (tau != 0.0) {
            for (int j = k + 1; j < n; ++j) {
                double* c = column(j) + k;
                double dot = c[0];
                for (int i = 1; i < length; ++i)
                    dot += v[i] * c[i];
                dot *= tau;
                c[0] -= dot;
                for (int i = 1; i < length; ++i)
                    c[i] -= dot * v[i];
            }
        }
        // The norms of what is left of those columns.
        for (int j = k + 1; j < n; ++j) {
            double& updated = normsUpdated_[size_t(j)];
            if (updated == 0.0)
                continue;
            // The new norm is old * sqrt(1 - (r/old)^2), with 1 - r^2 formed as (1+r)(1-r) to
            // limit cancellation, clamped at 0 against negative rounding.
            double ratio = std::abs(column(j)[k]) / updated;
            ratio = std::max((1.0 + ratio) * (1.0 - ratio), 0.0);
            const double relative = updated / normsDirect_[size_t(j)];
            // When the norm has shrunk so far against its last direct value that ratio *
            // relative^2 <= sqrt(eps), the norm is recomputed from the rows below k instead.
            if (ratio * relative * relative <= downdateThreshold) {
                normsDirect_[size_t(j)] = std::sqrt(SquaredNorm(column(j) + k + 1, m - k - 1));
                updated = normsDirect_[size_t(j)];
            } else {
                updated *= std::sqrt(ratio);
            }
        }
    }
    // A pivot that is rounding next to the largest ends the rank too (the columns from there on
    // repeat earlier ones), so no solve divides by it.
    const double cut = eps * double(size) * (size > 0 ? std::abs(R(0, 0)) : 0.0);
    // For example, with size 3 and |R(0,0)| = 10, cut = 30 eps, about 6.7e-15; the rank stops at
    // the first diagonal at or under it.
    for (int k = 0; k < rank_; ++k) {
        if (std::abs(R(k, k)) <= cut) {
            rank_ = k;
            break;
        }
    }
}

void TPivotedQr::ApplyQt(double* v, int length) const {
    const int m = rows_;
    // A negative length applies all min(m, cols) reflections; Solve passes rank_ and so uses only
    // those of the first rank columns.
    const int reflections = length < 0 ? std::min(m, cols_) : std::min(length, std::min(m, cols_));
    for (int k = 0; k < reflections; ++k) {
        const double tau = tau_[size_t(k)];
        if (tau == 0.0)
            continue;
        const double* essential = qr_.data() + size_t(k) * size_t(m) + k;
        double dot = v[k];
        for (int i = 1; i < m - k; ++i)
            dot += essential[i] * v[k + i];
        dot *= tau;
        v[k] -= dot;
        for (int i = 1; i < m - k; ++i)
            v[k + i] -= dot * essential[i];
    }
}

void TPivotedQr::Solve(const double* b, double* z) {
    const int m = rows_;
    // Zeroed first so that columns past the rank, or every column when the rank is 0, keep amount
    // 0.
    std::fill(z, z + cols_, 0.0);
    if (rank_ == 0)
        return;
    // b is copied into work_, which Factor sized to max(m, n), so b is left unchanged.
    double* c = work_.data();
    std::copy(b, b + m, c);
    ApplyQt(c, rank_);
    // Back substitution on the leading rank x rank block of R.
    for (int i = rank_ - 1; i >= 0; --i) {
        double sum = c[i];
        for (int j = i + 1; j < rank_; ++j)
            sum -= R(i, j) * c[j];
        c[i] = sum / R(i, i);
    }
    // Position k of R holds the given column pivot_[k], so z comes out indexed like Columns().
    for (int k = 0; k < rank_; ++k)
        z[pivot_[size_t(k)]] = c[k];
}
