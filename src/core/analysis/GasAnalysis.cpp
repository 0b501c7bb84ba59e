#include "core/analysis/GasAnalysis.h"

#include "core/analysis/Nnls.h"

#include <algorithm>
#include <cmath>

namespace {

double Finite(double value, double otherwise = 0.0) {
    return std::isfinite(value) ? value : otherwise;
}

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
}

void TGasAnalyser::SetCalibration(std::optional<TCalibratedResponses> calibration) {
    calibration_ = std::move(calibration);
    haveModel_ = false;
    lastFree_.clear();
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
        if (inFit)
            model.Rows.push_back(mass);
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
    model_ = std::move(model);
    haveModel_ = true;
    lastFree_.clear();
}

TGasComposition TGasAnalyser::Analyse(const std::map<int, double>& heights, const QDateTime& time) {
    TGasComposition result;
    result.Time = time;
    if (calibration_)
        result.Calibration = calibration_->Label;
    std::vector<int> scanned;
    scanned.reserve(heights.size());
    for (const auto& [mass, height] : heights) {
        if (std::isfinite(height)) {
            scanned.push_back(mass);
            result.Heights.emplace_hint(result.Heights.end(), mass, height);
        }
    }
    if (!haveModel_ || scanned != model_.Scanned)
        BuildModel(scanned);
    const TModel& model = model_;

    const Eigen::Index rows = Eigen::Index(model.Rows.size());
    const Eigen::Index cols = Eigen::Index(model.Gases.size());
    Eigen::VectorXd h(rows);
    {
        const std::map<int, double> fitted =
            calibration_ ? CorrectedHeights(result.Heights, *calibration_) : result.Heights;
        size_t k = 0;
        for (const auto& entry : fitted) {
            if (model.RowOfHeight[k] >= 0)
                h[model.RowOfHeight[k]] = entry.second;
            ++k;
        }
    }
    Eigen::VectorXd weight(rows);
    for (Eigen::Index i = 0; i < rows; ++i)
        weight[i] = 1.0 / (noise_.Relative * std::abs(h[i]) + noise_.Floor);
    const Eigen::MatrixXd a = weight.asDiagonal() * model.Design;
    const Eigen::VectorXd b = weight.cwiseProduct(h);

    TNnlsOptions options;
    options.WarmStart = lastFree_;
    const TNnlsResult fit = SolveNnls(a, b, options);
    lastFree_ = fit.Free;
    const Eigen::VectorXd& x = fit.X;

    // The variance of each amount: from the covariance (A'A)^-1 of the free columns, and for a
    // gas at the bound the variance it would have if it were freed with them.
    Eigen::VectorXd variance = Eigen::VectorXd::Constant(cols, -1.0);
    const Eigen::Index freeCount = Eigen::Index(fit.Free.size());
    if (rows > 0 && cols > 0) {
        Eigen::MatrixXd freeColumns(rows, freeCount);
        for (Eigen::Index k = 0; k < freeCount; ++k)
            freeColumns.col(k) = a.col(fit.Free[size_t(k)]);
        const Eigen::HouseholderQR<Eigen::MatrixXd> qr(freeColumns);
        const Eigen::Index rank = std::min(rows, freeCount);
        if (freeCount > 0 && freeCount <= rows) {
            const Eigen::MatrixXd r =
                qr.matrixQR().topLeftCorner(freeCount, freeCount).triangularView<Eigen::Upper>();
            const Eigen::MatrixXd rInverse = r.triangularView<Eigen::Upper>().solve(
                Eigen::MatrixXd::Identity(freeCount, freeCount));
            for (Eigen::Index k = 0; k < freeCount; ++k)
                variance[fit.Free[size_t(k)]] = rInverse.row(k).squaredNorm();
        }
        std::vector<char> isFree(size_t(cols), 0);
        for (int j : fit.Free)
            isFree[size_t(j)] = 1;
        for (Eigen::Index j = 0; j < cols; ++j) {
            if (isFree[size_t(j)])
                continue;
            Eigen::VectorXd projected = a.col(j);
            if (freeCount > 0)
                projected.applyOnTheLeft(qr.householderQ().adjoint());
            const double left = projected.tail(rows - rank).squaredNorm();
            variance[j] = left > 1e-24 * a.col(j).squaredNorm() ? 1.0 / left : -1.0;
        }
    }

    // Calibrated amounts are ppm already; the library's are normalised over the fitted gases.
    const double total = calibration_ ? kPpm : x.sum();
    const bool scale = std::isfinite(total) && total > 0.0;
    for (const TLibraryGas& gas : library_.Gases) {
        TGasValue value;
        value.ShortName = gas.ShortName;
        value.Name = gas.Name;
        value.LasMnemonic = gas.LasMnemonic;
        value.WitsItem = gas.WitsItem;
        result.Gases.push_back(value);
    }
    for (Eigen::Index c = 0; c < cols; ++c) {
        TGasValue& value = result.Gases[size_t(model.Gases[size_t(c)])];
        value.Ppm = scale ? Finite(x[c] / total * kPpm) : 0.0;
        const double limit = scale && variance[c] >= 0.0
                                 ? 3.0 * std::sqrt(variance[c]) / total * kPpm
                                 : kDetectionLimitCapPpm;
        value.DetectionLimit =
            std::min(Finite(limit, kDetectionLimitCapPpm), kDetectionLimitCapPpm);
        value.State = value.Ppm > 0.0 && value.Ppm >= value.DetectionLimit
                          ? TGasState::Measured
                          : TGasState::BelowDetection;
    }

    double totalGas = 0.0;
    for (const TGasValue& value : result.Gases) {
        if (!IsTotalGasHydrocarbon(value.ShortName) || value.State == TGasState::NotMeasured)
            continue;
        result.TotalGasValid = true;
        if (value.State == TGasState::Measured)
            totalGas += value.Ppm;
    }
    result.TotalGasPercent = totalGas / 1e4;

    const Eigen::VectorXd residual = h - model.Design * x;
    for (Eigen::Index i = 0; i < rows; ++i)
        result.Residuals[model.Rows[size_t(i)]] = Finite(residual[i]);
    const double heightNorm = h.norm();
    result.RelativeResidual =
        heightNorm > 0.0 ? Finite(residual.norm() / heightNorm, kConditionNumberCap) : 0.0;

    // The condition number of the weighted fit with every column scaled to length 1.
    double condition = 1.0;
    if (rows > 0 && cols > 0) {
        Eigen::MatrixXd normalised = a;
        for (Eigen::Index j = 0; j < cols; ++j) {
            const double norm = normalised.col(j).norm();
            if (norm > 0.0)
                normalised.col(j) /= norm;
        }
        // From the eigenvalues of the normal matrix: cheaper than a singular value
        // decomposition, and exact enough up to the condition numbers that matter.
        const Eigen::MatrixXd gram = normalised.transpose() * normalised;
        const Eigen::VectorXd eigen =
            Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(gram, Eigen::EigenvaluesOnly)
                .eigenvalues();
        const double largest = eigen[cols - 1];
        const double smallest = cols <= rows ? eigen[0] : 0.0;
        const double capSquared = kConditionNumberCap * kConditionNumberCap;
        condition =
            smallest > largest / capSquared ? std::sqrt(largest / smallest) : kConditionNumberCap;
    }
    result.ConditionNumber = Finite(condition, kConditionNumberCap);
    return result;
}
