#include "core/analysis/GasAnalysis.h"

#include <algorithm>
#include <cmath>

namespace {

double Finite(double value, double otherwise = 0.0) {
    return std::isfinite(value) ? value : otherwise;
}

// With a calibration the fit is robust: a mass whose height the responses miss by many sigmas
// (a peak of a gas that the cylinder could not tell apart, under another gas's) is weighed down
// by Cauchy's weight 1 / (1 + (e / c)^2) of its residual e in sigmas, c this many sigmas, over
// these passes of reweighting; heights the responses explain keep their weights.
constexpr double kRobustSigmas = 3.0;
constexpr int kRobustPasses = 6;

// Turns amounts into ppm of their sum.
constexpr double kPpm = 1e6;

} // namespace

bool IsTotalGasHydrocarbon(const QString& shortName) {
    static const QStringList kHydrocarbons = {
        QStringLiteral("C1"),  QStringLiteral("C2"),  QStringLiteral("C3"), QStringLiteral("iC4"),
        QStringLiteral("nC4"), QStringLiteral("iC5"), QStringLiteral("nC5")};
    return kHydrocarbons.contains(shortName);
}

TGasAnalyser::TGasAnalyser(TGasLibrary library, TNoiseModel noise)
    : library_(std::move(library)), noise_(noise) {
    if (!(noise_.Relative >= 0.0) || !std::isfinite(noise_.Relative))
        noise_.Relative = 0.0;
    // A zero floor would give a zero height an infinite weight.
    if (!(noise_.Floor > 1e-12) || !std::isfinite(noise_.Floor))
        noise_.Floor = 1e-12;
    for (const TLibraryGas& gas : library_.Gases)
        totalGas_.push_back(IsTotalGasHydrocarbon(gas.ShortName) ? 1 : 0);
}

void TGasAnalyser::SetCalibration(std::optional<TCalibratedResponses> calibration) {
    calibration_ = std::move(calibration);
    haveModel_ = false;
    firstFree_.clear();
}

namespace {

// The column of a gas: m/z -> its share of the peak heights per unit amount. From the
// calibration's responses when there is one (empty when it has none for the gas), else the
// library's sensitivity spread over its pattern.
std::map<int, double> GasColumn(const TLibraryGas& gas,
                                const std::optional<TCalibratedResponses>& calibration) {
    std::map<int, double> column;
    if (calibration) {
        const auto found = calibration->Responses.find(gas.ShortName);
        if (found != calibration->Responses.end()) {
            for (const auto& [mass, response] : found->second) {
                if (mass >= 0 && mass <= kHighestLibraryMass && std::isfinite(response) &&
                    response > 0.0)
                    column[mass] = response;
            }
        }
        return column;
    }
    double sum = 0.0;
    for (const auto& pair : gas.Pattern)
        sum += pair.second;
    for (const auto& [mass, intensity] : gas.Pattern) {
        if (intensity > 0.0)
            column[mass] = gas.Sensitivity * intensity / sum;
    }
    return column;
}

int ColumnBaseMass(const std::map<int, double>& column) {
    int base = -1;
    double largest = 0.0;
    for (const auto& [mass, value] : column) {
        if (value > largest) {
            largest = value;
            base = mass;
        }
    }
    return base;
}

} // namespace

void TGasAnalyser::BuildModel(const std::vector<int>& scanned) {
    TModel model;
    model.Scanned = scanned;
    auto isScanned = [&](int mass) {
        return std::binary_search(scanned.begin(), scanned.end(), mass);
    };
    std::vector<char> produced(size_t(kHighestLibraryMass) + 1, 0);
    std::vector<std::map<int, double>> columns;
    for (size_t g = 0; g < library_.Gases.size(); ++g) {
        std::map<int, double> column = GasColumn(library_.Gases[g], calibration_);
        const int base = ColumnBaseMass(column);
        if (base < 0 || !isScanned(base))
            continue;
        model.Gases.push_back(int(g));
        for (const auto& entry : column)
            produced[size_t(entry.first)] = 1;
        columns.push_back(std::move(column));
    }
    for (int mass : scanned) {
        const bool inFit = mass >= 0 && mass <= kHighestLibraryMass && produced[size_t(mass)];
        model.RowOfHeight.push_back(inFit ? int(model.Rows.size()) : -1);
        if (!inFit)
            continue;
        model.Rows.push_back(mass);
        double background = 0.0;
        if (calibration_) {
            const auto found = calibration_->Backgrounds.find(mass);
            if (found != calibration_->Backgrounds.end())
                background = found->second;
        }
        model.Background.push_back(background);
    }
    model.Design =
        Eigen::MatrixXd::Zero(Eigen::Index(model.Rows.size()), Eigen::Index(model.Gases.size()));
    for (size_t c = 0; c < columns.size(); ++c) {
        for (const auto& [mass, value] : columns[c]) {
            const auto row = std::lower_bound(model.Rows.begin(), model.Rows.end(), mass);
            if (row != model.Rows.end() && *row == mass)
                model.Design(row - model.Rows.begin(), Eigen::Index(c)) = value;
        }
    }
    normal_.SetDesign(model.Design);
    model_ = std::move(model);
    haveModel_ = true;
    firstFree_.clear();
}

void TGasAnalyser::Fit(const std::vector<int>& warmStart, bool final) {
    const bool normal = normal_.Solve(weight_, h_, warmStart, fit_);
    if (normal && !final) {
        solverFactorisedFit_ = false;
        return;
    }
    // The weighted design and heights, for the refinement or the QR.
    const TModel& model = model_;
    b_ = weight_.cwiseProduct(h_);
    a_.resize(model.Design.rows(), model.Design.cols());
    for (Eigen::Index j = 0; j < a_.cols(); ++j)
        a_.col(j) = weight_.cwiseProduct(model.Design.col(j));
    if (normal) {
        normal_.Refine(a_, b_, fit_);
        solverFactorisedFit_ = false;
        return;
    }
    options_.WarmStart = warmStart;
    solver_.Solve(a_, b_, options_, fit_);
    solverFactorisedFit_ = true;
}

TGasComposition TGasAnalyser::Analyse(const std::map<int, double>& heights, const QDateTime& time) {
    mapMasses_.clear();
    mapHeights_.clear();
    for (const auto& [mass, height] : heights) {
        mapMasses_.push_back(mass);
        mapHeights_.push_back(height);
    }
    TGasComposition result;
    Analyse(mapMasses_, mapHeights_, time, result);
    return result;
}

void TGasAnalyser::ComputeVariances() {
    // From the covariance (A'A)^-1 of the free columns, and for a gas at the bound the variance
    // it would have if it were freed with them.
    const Eigen::Index rows = a_.rows();
    const Eigen::Index cols = a_.cols();
    variance_.setConstant(cols, -1.0);
    if (rows == 0 || cols == 0)
        return;
    if (!solverFactorisedFit_) {
        normal_.Variances(a_, variance_);
        return;
    }
    const std::vector<int>& free = fit_.Free;
    const int freeCount = int(free.size());
    // The solver's last factorisation is that of the free columns when it ended on them.
    const TPivotedQr* qr = &solver_.LastFactorisation();
    if (freeCount > 0 && qr->Columns() != free) {
        freeQr_.Factor(a_, free.data(), freeCount);
        qr = &freeQr_;
    }
    if (freeCount > 0 && freeCount <= rows) {
        // The squared norms of the rows of R^-1, column by column of R^-1.
        rowSquares_.assign(size_t(freeCount), 0.0);
        work_.resize(size_t(std::max<Eigen::Index>(rows, freeCount)));
        double* column = work_.data();
        for (int j = 0; j < freeCount; ++j) {
            column[j] = 1.0 / qr->R(j, j);
            for (int i = j - 1; i >= 0; --i) {
                double sum = 0.0;
                for (int l = i + 1; l <= j; ++l)
                    sum += qr->R(i, l) * column[l];
                column[i] = -sum / qr->R(i, i);
            }
            for (int i = 0; i <= j; ++i)
                rowSquares_[size_t(i)] += column[i] * column[i];
        }
        for (int k = 0; k < freeCount; ++k)
            variance_[free[size_t(qr->Pivot(k))]] = rowSquares_[size_t(k)];
    }
    const Eigen::Index rank = std::min<Eigen::Index>(rows, freeCount);
    work_.resize(size_t(std::max<Eigen::Index>(rows, freeCount)));
    size_t next = 0;
    for (Eigen::Index j = 0; j < cols; ++j) {
        if (next < free.size() && free[next] == int(j)) {
            ++next;
            continue;
        }
        double* projected = work_.data();
        std::copy(a_.col(j).data(), a_.col(j).data() + rows, projected);
        if (freeCount > 0)
            qr->ApplyQt(projected);
        double left = 0.0;
        for (Eigen::Index i = rank; i < rows; ++i)
            left += projected[i] * projected[i];
        variance_[j] = left > 1e-24 * a_.col(j).squaredNorm() ? 1.0 / left : -1.0;
    }
}

double TGasAnalyser::ConditionNumber() {
    // The condition number of the weighted fit with every column scaled to length 1.
    const Eigen::Index rows = a_.rows();
    const Eigen::Index cols = a_.cols();
    if (rows == 0 || cols == 0)
        return 1.0;
    normalised_ = a_;
    for (Eigen::Index j = 0; j < cols; ++j) {
        const double norm = normalised_.col(j).norm();
        if (norm > 0.0)
            normalised_.col(j) /= norm;
    }
    // From the eigenvalues of the normal matrix: cheaper than a singular value
    // decomposition, and exact enough up to the condition numbers that matter.
    gram_.noalias() = normalised_.transpose() * normalised_;
    eigen_.compute(gram_, Eigen::EigenvaluesOnly);
    const Eigen::VectorXd& eigen = eigen_.eigenvalues();
    const double largest = eigen[cols - 1];
    const double smallest = cols <= rows ? eigen[0] : 0.0;
    const double capSquared = kConditionNumberCap * kConditionNumberCap;
    return smallest > largest / capSquared ? std::sqrt(largest / smallest) : kConditionNumberCap;
}

void TGasAnalyser::Analyse(const std::vector<int>& masses, const std::vector<double>& heights,
                           const QDateTime& time, TGasComposition& result, TAnalysisExtras extras) {
    result.Time = time;
    result.Calibration = calibration_ ? calibration_->Label : QString();
    scanned_.clear();
    scannedHeights_.clear();
    for (size_t k = 0; k < masses.size() && k < heights.size(); ++k) {
        if (std::isfinite(heights[k])) {
            scanned_.push_back(masses[k]);
            scannedHeights_.push_back(heights[k]);
        }
    }
    if (!haveModel_ || scanned_ != model_.Scanned)
        BuildModel(scanned_);
    const TModel& model = model_;

    const Eigen::Index rows = Eigen::Index(model.Rows.size());
    const Eigen::Index cols = Eigen::Index(model.Gases.size());
    h_.resize(rows);
    // The heights less the calibration's zero-gas backgrounds (none without one).
    for (size_t k = 0; k < scanned_.size(); ++k) {
        const int row = model.RowOfHeight[k];
        if (row >= 0)
            h_[row] = scannedHeights_[k] - model.Background[size_t(row)];
    }
    weight_.resize(rows);
    for (Eigen::Index i = 0; i < rows; ++i)
        weight_[i] = 1.0 / (noise_.Relative * std::abs(h_[i]) + noise_.Floor);

    // The gases free in the previous cycle's first fit start the search of this one.
    // Only the fit whose amounts are reported needs them to the last digit; the robust passes
    // before it set weights.
    Fit(firstFree_, !calibration_);
    firstFree_ = fit_.Free;
    if (calibration_) {
        sigmaInverse_ = weight_;
        for (int pass = 0; pass < kRobustPasses; ++pass) {
            normal_.Residual(h_, fit_.X, residual_);
            for (Eigen::Index i = 0; i < rows; ++i) {
                const double e = residual_[i] * sigmaInverse_[i] / kRobustSigmas;
                weight_[i] = sigmaInverse_[i] / std::sqrt(1.0 + e * e);
            }
            warmStart_ = fit_.Free;
            Fit(warmStart_, pass + 1 == kRobustPasses);
        }
    }
    const Eigen::VectorXd& x = fit_.X;
    ComputeVariances();

    // Calibrated amounts are ppm already; the library's are normalised over the fitted gases.
    const double total = calibration_ ? kPpm : x.sum();
    const bool scale = std::isfinite(total) && total > 0.0;
    result.Gases.resize(library_.Gases.size());
    for (size_t g = 0; g < library_.Gases.size(); ++g) {
        const TLibraryGas& gas = library_.Gases[g];
        TGasValue& value = result.Gases[g];
        // The names are the library's own from the second cycle on: no copy then.
        if (!value.ShortName.isSharedWith(gas.ShortName))
            value.ShortName = gas.ShortName;
        if (!value.Name.isSharedWith(gas.Name))
            value.Name = gas.Name;
        if (!value.LasMnemonic.isSharedWith(gas.LasMnemonic))
            value.LasMnemonic = gas.LasMnemonic;
        value.WitsItem = gas.WitsItem;
        value.Ppm = 0.0;
        value.DetectionLimit = 0.0;
        value.State = TGasState::NotMeasured;
    }
    for (Eigen::Index c = 0; c < cols; ++c) {
        TGasValue& value = result.Gases[size_t(model.Gases[size_t(c)])];
        value.Ppm = scale ? Finite(x[c] / total * kPpm) : 0.0;
        const double limit = scale && variance_[c] >= 0.0
                                 ? 3.0 * std::sqrt(variance_[c]) / total * kPpm
                                 : kDetectionLimitCapPpm;
        value.DetectionLimit =
            std::min(Finite(limit, kDetectionLimitCapPpm), kDetectionLimitCapPpm);
        value.State = value.Ppm > 0.0 && value.Ppm >= value.DetectionLimit
                          ? TGasState::Measured
                          : TGasState::BelowDetection;
    }

    double totalGas = 0.0;
    result.TotalGasValid = false;
    for (size_t g = 0; g < result.Gases.size(); ++g) {
        const TGasValue& value = result.Gases[g];
        if (!totalGas_[g] || value.State == TGasState::NotMeasured)
            continue;
        result.TotalGasValid = true;
        if (value.State == TGasState::Measured)
            totalGas += value.Ppm;
    }
    result.TotalGasPercent = totalGas / 1e4;

    residual_ = h_;
    residual_.noalias() -= model.Design * x;
    const double heightNorm = h_.norm();
    result.RelativeResidual =
        heightNorm > 0.0 ? Finite(residual_.norm() / heightNorm, kConditionNumberCap) : 0.0;
    result.Heights.clear();
    result.Residuals.clear();
    if (extras.PerMass) {
        for (size_t k = 0; k < scanned_.size(); ++k)
            result.Heights.emplace_hint(result.Heights.end(), scanned_[k], scannedHeights_[k]);
        for (Eigen::Index i = 0; i < rows; ++i)
            result.Residuals.emplace_hint(result.Residuals.end(), model.Rows[size_t(i)],
                                          Finite(residual_[i]));
    }
    result.ConditionNumber =
        extras.ConditionNumber ? Finite(ConditionNumber(), kConditionNumberCap) : 0.0;
}
