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
// Without a calibration, the fits after the first with the patterns' sigmas of the amounts the
// previous one found: the second fit moves the amounts by a fraction of their limits, the third by
// a small fraction of that.
constexpr int kPatternPasses = 2;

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
    if (!(noise_.Counting >= 0.0) || !std::isfinite(noise_.Counting))
        noise_.Counting = 0.0;
    if (!(noise_.LibraryPattern >= 0.0) || !std::isfinite(noise_.LibraryPattern))
        noise_.LibraryPattern = 0.0;
    if (!(noise_.Neighbour >= 0.0) || !std::isfinite(noise_.Neighbour))
        noise_.Neighbour = 0.0;
    if (!(noise_.Background >= 0.0) || !std::isfinite(noise_.Background))
        noise_.Background = 0.0;
    // A zero floor would give a zero height an infinite weight.
    if (!(noise_.Floor > 1e-12) || !std::isfinite(noise_.Floor))
        noise_.Floor = 1e-12;
    for (const TLibraryGas& gas : library_.Gases)
        totalGas_.push_back(IsTotalGasHydrocarbon(gas.ShortName) ? 1 : 0);
}

void TGasAnalyser::SetCalibration(std::optional<TCalibratedResponses> calibration) {
    calibration_ = std::move(calibration);
    haveModel_ = false;
    options_.WarmStart.clear();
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

// The relative uncertainty of a gas's column, per peak.
double PatternUncertainty(const TLibraryGas& gas,
                          const std::optional<TCalibratedResponses>& calibration, double library) {
    if (!calibration)
        return library;
    const auto found = calibration->PatternUncertainty.find(gas.ShortName);
    if (found == calibration->PatternUncertainty.end())
        return 0.0;
    return std::isfinite(found->second) && found->second >= 0.0 ? found->second : 0.0;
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
        model.Pattern.push_back(
            PatternUncertainty(library_.Gases[g], calibration_, noise_.LibraryPattern));
        for (const auto& entry : column)
            produced[size_t(entry.first)] = 1;
        columns.push_back(std::move(column));
    }
    for (int mass : scanned) {
        const bool inFit = mass >= 0 && mass <= kHighestLibraryMass && produced[size_t(mass)];
        model.RowOfHeight.push_back(inFit ? int(model.Rows.size()) : -1);
        if (inFit)
            model.Rows.push_back(mass);
    }
    model.Design =
        Eigen::MatrixXd::Zero(Eigen::Index(model.Rows.size()), Eigen::Index(model.Gases.size()));
    const bool neighbours = !calibration_ && noise_.Neighbour > 0.0;
    model.Neighbours = Eigen::MatrixXd::Zero(neighbours ? model.Design.rows() : 0,
                                             neighbours ? model.Design.cols() : 0);
    model.Fragments = model.Design;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int base = ColumnBaseMass(columns[c]);
        for (const auto& [mass, value] : columns[c]) {
            const auto row = std::lower_bound(model.Rows.begin(), model.Rows.end(), mass);
            if (row != model.Rows.end() && *row == mass) {
                model.Design(row - model.Rows.begin(), Eigen::Index(c)) = value;
                if (mass != base)
                    model.Fragments(row - model.Rows.begin(), Eigen::Index(c)) = value;
            }
            for (int next = mass - 1; neighbours && next <= mass + 1; next += 2) {
                const auto at = std::lower_bound(model.Rows.begin(), model.Rows.end(), next);
                if (at != model.Rows.end() && *at == next)
                    model.Neighbours(at - model.Rows.begin(), Eigen::Index(c)) += value;
            }
        }
    }
    model_ = std::move(model);
    haveModel_ = true;
    options_.WarmStart.clear();
}

void TGasAnalyser::Fit(bool robust) {
    const TModel& model = model_;
    const Eigen::Index rows = a_.rows();
    const Eigen::Index cols = a_.cols();
    const Eigen::VectorXd& x = fit_.X;
    if (robust) {
        residual_ = h_;
        residual_.noalias() -= model.Design * x;
    }
    const bool neighbours = model.Neighbours.size() > 0;
    for (Eigen::Index i = 0; i < rows; ++i) {
        double pattern = 0.0;
        double largest = 0.0;
        for (Eigen::Index c = 0; c < cols; ++c) {
            const double error = model.Pattern[size_t(c)] * model.Fragments(i, c) * x[c];
            pattern += error * error;
            largest = std::max(largest, std::abs(error));
            if (neighbours) {
                const double spill = noise_.Neighbour * model.Neighbours(i, c) * x[c];
                pattern += spill * spill;
                largest = std::max(largest, std::abs(spill));
            }
        }
        double variance = noiseVariance_[i] + pattern;
        double sigma = std::sqrt(variance);
        if (!std::isfinite(variance)) {
            // Heights near the largest double: the sum of squares scaled to its largest term.
            const double relative = noise_.Relative * std::abs(h_[i]);
            const double counting = std::sqrt(noise_.Counting * std::abs(h_[i]));
            const double background = calibration_ ? 0.0 : noise_.Background;
            largest = std::max({largest, relative, counting, noise_.Floor, background});
            double scaled = 0.0;
            for (const double term : {relative, counting, noise_.Floor, background})
                scaled += (term / largest) * (term / largest);
            for (Eigen::Index c = 0; c < cols; ++c) {
                const double error = model.Pattern[size_t(c)] * model.Fragments(i, c) * x[c];
                scaled += (error / largest) * (error / largest);
                if (neighbours) {
                    const double spill = noise_.Neighbour * model.Neighbours(i, c) * x[c];
                    scaled += (spill / largest) * (spill / largest);
                }
            }
            sigma = largest * std::sqrt(scaled);
        }
        double weight = 1.0 / sigma;
        if (robust) {
            const double e = residual_[i] / sigma / kRobustSigmas;
            weight /= std::sqrt(1.0 + e * e);
        }
        weight_[i] = weight;
        b_[i] = weight * h_[i];
    }
    for (Eigen::Index j = 0; j < cols; ++j)
        a_.col(j) = weight_.cwiseProduct(model.Design.col(j));
    solver_.Solve(a_, b_, options_, fit_);
    options_.WarmStart.assign(fit_.Free.begin(), fit_.Free.end());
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
    // From the covariance (A'A)^-1 of the free columns, less what the gas's own pattern error
    // adds through its own peaks (its limit counts the other gases' pattern errors, not its own),
    // and for a gas at the bound the variance it would have if it were freed with them.
    const Eigen::Index rows = a_.rows();
    const Eigen::Index cols = a_.cols();
    variance_.setConstant(cols, -1.0);
    if (rows == 0 || cols == 0)
        return;
    const std::vector<int>& free = fit_.Free;
    const int freeCount = int(free.size());
    // The solver's last factorisation is that of the free columns when it ended on them.
    const TPivotedQr* qr = &solver_.LastFactorisation();
    if (freeCount > 0 && qr->Columns() != free) {
        freeQr_.Factor(a_, free.data(), freeCount);
        qr = &freeQr_;
    }
    if (freeCount > 0 && freeCount <= rows) {
        const size_t k = size_t(freeCount);
        // R^-1, column by column, and the squared norms of its rows.
        inverseR_.assign(k * k, 0.0);
        rowSquares_.assign(k, 0.0);
        for (int j = 0; j < freeCount; ++j) {
            double* column = inverseR_.data() + size_t(j) * k;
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
        // (A'A)^-1 = R^-1 R^-T in the order of R.
        covariance_.assign(k * k, 0.0);
        for (size_t p = 0; p < k; ++p) {
            for (size_t q = p; q < k; ++q) {
                double sum = 0.0;
                for (size_t l = q; l < k; ++l)
                    sum += inverseR_[l * k + p] * inverseR_[l * k + q];
                covariance_[p * k + q] = covariance_[q * k + p] = sum;
            }
        }
        const Eigen::VectorXd& x = fit_.X;
        for (size_t p = 0; p < k; ++p) {
            const int gas = free[size_t(qr->Pivot(int(p)))];
            double own = 0.0;
            const double u = model_.Pattern[size_t(gas)];
            const bool neighbours = model_.Neighbours.size() > 0;
            for (Eigen::Index i = 0; i < rows; ++i) {
                const double fragment = model_.Fragments(i, gas);
                const double next = neighbours ? model_.Neighbours(i, gas) : 0.0;
                if (fragment == 0.0 && next == 0.0)
                    continue;
                // The amount's sensitivity to the weighted height of row i, times the weighted
                // pattern error of the gas's own peak there.
                double g = 0.0;
                for (size_t q = 0; q < k; ++q)
                    g += covariance_[p * k + q] * a_(i, free[size_t(qr->Pivot(int(q)))]);
                const double error = weight_[i] * u * fragment * x[gas];
                const double spill = weight_[i] * noise_.Neighbour * next * x[gas];
                own += g * g * (error * error + spill * spill);
            }
            variance_[gas] = std::max(0.0, rowSquares_[p] - own);
        }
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
    if (calibration_) {
        // The heights less the zero gas's backgrounds.
        std::map<int, double> measured;
        for (size_t k = 0; k < scanned_.size(); ++k)
            measured[scanned_[k]] = scannedHeights_[k];
        const std::map<int, double> corrected = CorrectedHeights(measured, *calibration_);
        for (size_t k = 0; k < scanned_.size(); ++k) {
            if (model.RowOfHeight[k] >= 0)
                h_[model.RowOfHeight[k]] = corrected.at(scanned_[k]);
        }
    } else {
        for (size_t k = 0; k < scanned_.size(); ++k) {
            if (model.RowOfHeight[k] >= 0)
                h_[model.RowOfHeight[k]] = scannedHeights_[k];
        }
    }
    // The noise of each height: the counting noise of the counts measured (the background
    // included), the drift of the ions of the sample.
    noiseVariance_.resize(rows);
    const double floor =
        noise_.Floor * noise_.Floor + (calibration_ ? 0.0 : noise_.Background * noise_.Background);
    for (size_t k = 0; k < scanned_.size(); ++k) {
        const int row = model.RowOfHeight[k];
        if (row < 0)
            continue;
        const double relative = noise_.Relative * h_[row];
        noiseVariance_[row] =
            floor + noise_.Counting * std::abs(scannedHeights_[k]) + relative * relative;
    }
    weight_.resize(rows);
    b_.resize(rows);
    a_.resize(rows, cols);
    fit_.X.setZero(cols); // the first fit: the noise alone
    Fit(false);
    const int passes = calibration_ ? kRobustPasses : kPatternPasses;
    for (int pass = 0; pass < passes; ++pass)
        Fit(bool(calibration_));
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
        // Below the limit the fitted amount still says something: the gas may be up to three
        // deviations above it, which is what "below" then promises.
        if (value.State == TGasState::BelowDetection)
            value.DetectionLimit =
                std::min(value.DetectionLimit + value.Ppm, kDetectionLimitCapPpm);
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
