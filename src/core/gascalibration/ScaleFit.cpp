#include "core/gascalibration/ScaleFit.h"

#include "core/analysis/GasAnalysis.h"
#include "core/analysis/Nnls.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>
#include <set>

namespace {

constexpr double kReferenceMass = 28.0;
constexpr double kLowestPower = -1.5;
constexpr double kHighestPower = 1.5;

// A residual of many sigmas (a peak of a gas the library does not know, under another gas's)
// costs the fit of the scales and the transmission little more than one of a few: Cauchy's loss
// log(1 + (e / c)^2) of the residual e in sigmas, with c this many sigmas.
constexpr double kRobustSigmas = 5.0;
constexpr int kRobustPasses = 8;

} // namespace

double TransmissionAt(int mass, double power, const TTransmitAs& as) {
    const auto found = as.find(mass);
    return std::pow(double(found == as.end() ? mass : found->second) / kReferenceMass, power);
}

TShape Transmitted(const TShape& shape, double power, double scale, const TTransmitAs& as) {
    TShape out;
    for (const auto& [mass, value] : shape)
        out[mass] = scale * value * TransmissionAt(mass, power, as);
    return out;
}

namespace {

// The heights of the masses some component's shape has, their sigmas, and each component's
// model column through the transmission of `power`.
struct TFitRows {
    std::vector<int> Masses;
    Eigen::VectorXd Heights;
    Eigen::VectorXd Sigmas;
    Eigen::MatrixXd Model;
};

TFitRows FitRows(const std::vector<TComponent>& components, const std::map<int, double>& heights,
                 double power) {
    std::set<int> masses;
    for (const TComponent& component : components) {
        for (const auto& entry : component.Shape) {
            if (heights.count(entry.first))
                masses.insert(entry.first);
        }
    }
    TFitRows rows;
    rows.Masses.assign(masses.begin(), masses.end());
    const Eigen::Index rowCount = Eigen::Index(rows.Masses.size());
    const Eigen::Index columnCount = Eigen::Index(components.size());
    const TNoiseModel noise;
    rows.Model = Eigen::MatrixXd::Zero(rowCount, columnCount);
    rows.Heights.resize(rowCount);
    rows.Sigmas.resize(rowCount);
    for (Eigen::Index r = 0; r < rowCount; ++r) {
        const int mass = rows.Masses[size_t(r)];
        rows.Heights[r] = heights.at(mass);
        rows.Sigmas[r] = noise.Relative * std::abs(rows.Heights[r]) + noise.Floor;
        for (Eigen::Index c = 0; c < columnCount; ++c) {
            const TComponent& component = components[size_t(c)];
            const auto value = component.Shape.find(mass);
            if (value != component.Shape.end())
                rows.Model(r, c) =
                    component.Ppm * value->second *
                    (component.Measured ? 1.0 : TransmissionAt(mass, power, component.TransmitAs));
        }
    }
    return rows;
}

// The non-negative scales of the model's columns that fit the heights robustly (by iterated
// reweighting), with the robust loss they leave. A prior adds a row per scale it knows, which
// pulls that scale towards its value by the misfit of one sigma per `Relative` of it.
TScaleFit RobustScales(const TFitRows& rows, const Eigen::MatrixXd& model,
                       const TScalePrior* prior = nullptr) {
    const Eigen::VectorXd& h = rows.Heights;
    const Eigen::VectorXd& sigma = rows.Sigmas;
    const Eigen::Index columns = model.cols();
    Eigen::MatrixXd priorRows = Eigen::MatrixXd::Zero(0, columns);
    Eigen::VectorXd priorValues(0);
    if (prior && prior->Relative > 0.0) {
        priorRows = Eigen::MatrixXd::Zero(columns, columns);
        priorValues = Eigen::VectorXd::Zero(columns);
        for (Eigen::Index c = 0; c < columns && size_t(c) < prior->Scales.size(); ++c) {
            const double expected = prior->Scales[size_t(c)];
            if (expected > 0.0) {
                priorRows(c, c) = 1.0 / (prior->Relative * expected);
                priorValues[c] = 1.0 / prior->Relative;
            }
        }
    }
    Eigen::VectorXd robust = Eigen::VectorXd::Ones(h.size());
    Eigen::VectorXd x = Eigen::VectorXd::Zero(columns);
    Eigen::MatrixXd a(h.size() + priorRows.rows(), columns);
    Eigen::VectorXd b(h.size() + priorRows.rows());
    a.bottomRows(priorRows.rows()) = priorRows;
    b.tail(priorRows.rows()) = priorValues;
    for (int pass = 0; pass < kRobustPasses; ++pass) {
        const Eigen::VectorXd weight = robust.cwiseQuotient(sigma);
        a.topRows(h.size()) = weight.asDiagonal() * model;
        b.head(h.size()) = weight.cwiseProduct(h);
        x = SolveNnls(a, b).X;
        const Eigen::VectorXd e = (h - model * x).cwiseQuotient(sigma) / kRobustSigmas;
        robust = (1.0 + e.array().square()).rsqrt().matrix();
    }
    TScaleFit fit;
    const Eigen::VectorXd residual = h - model * x;
    for (Eigen::Index r = 0; r < h.size(); ++r) {
        const double e = residual[r] / sigma[r] / kRobustSigmas;
        fit.Cost += std::log1p(e * e);
    }
    fit.Scales.assign(x.data(), x.data() + x.size());
    return fit;
}

// The robust loss of the components' library shapes with one scale for all: their
// sensitivities relative to each other kept.
double CommonScaleCost(const std::vector<TComponent>& components,
                       const std::map<int, double>& heights, double power) {
    const TFitRows rows = FitRows(components, heights, power);
    return RobustScales(rows, rows.Model.rowwise().sum()).Cost;
}

} // namespace

TScaleFit FitScales(const std::vector<TComponent>& components, const std::map<int, double>& heights,
                    double power, const TScalePrior* prior) {
    const TFitRows rows = FitRows(components, heights, power);
    return RobustScales(rows, rows.Model, prior);
}

// The transmission exponent, and the scales that fit the heights best through it. The exponent
// comes from the gases' sensitivities relative to each other (one scale for all): the fragment
// ratios within a gas differ from one ion source to another far more than the total ionisation
// does, and a peak the library does not know (methane's 12 under CO2's) would bend a fit of
// each gas's own scale. The robust loss has more than one valley, so a coarse look over the
// whole range first, then a golden-section search round the best of it.
double FitTransmission(const std::vector<TComponent>& components,
                       const std::map<int, double>& heights, TScaleFit* best) {
    const auto cost = [&](double power) { return CommonScaleCost(components, heights, power); };
    constexpr double kStep = 0.05;
    double bestPower = 0.0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (double power = kLowestPower; power <= kHighestPower + 1e-9; power += kStep) {
        const double value = cost(power);
        if (value < bestCost) {
            bestCost = value;
            bestPower = power;
        }
    }
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double low = bestPower - kStep, high = bestPower + kStep;
    double left = high - ratio * (high - low), right = low + ratio * (high - low);
    double leftCost = cost(left);
    double rightCost = cost(right);
    for (int step = 0; step < 60 && high - low > 1e-10; ++step) {
        if (leftCost <= rightCost) {
            high = right;
            right = left;
            rightCost = leftCost;
            left = high - ratio * (high - low);
            leftCost = cost(left);
        } else {
            low = left;
            left = right;
            leftCost = rightCost;
            right = low + ratio * (high - low);
            rightCost = cost(right);
        }
    }
    const double power = (low + high) / 2.0;
    const TFitRows rows = FitRows(components, heights, power);
    *best = RobustScales(rows, rows.Model);
    const TScaleFit common = RobustScales(rows, rows.Model.rowwise().sum());
    best->Common = common.Scales.empty() ? 0.0 : common.Scales.front();
    return power;
}
