#pragma once

#include "core/analysis/CalibratedResponses.h"
#include "core/analysis/GasComposition.h"
#include "core/analysis/GasLibrary.h"
#include "core/analysis/Nnls.h"
#include "core/analysis/NormalNnls.h"
#include "core/analysis/PivotedQr.h"

#include <Eigen/Dense>

#include <QDateTime>

#include <map>
#include <optional>
#include <vector>

// The concentrations of a mixture from one cycle's peak heights. The heights are modelled as
// the sum over the gases of amount x sensitivity x fragment share at each m/z (the pattern scaled
// to a sum of 1, so the sensitivity counts all the gas's ions), and the amounts are found by
// weighted non-negative least squares. Normalised over all fitted gases they are mole fractions.
//
// Which gases are fitted follows the heights given: a mass without a height (or with one that
// is not a finite number) is not scanned and leaves the fit, a gas whose base peak is not
// scanned is NotMeasured, and a mass that no fitted gas produces carries no information and
// leaves the fit too. Every number of the result is finite whatever the heights.

// The noise of a peak height: sigma = Relative x |height| + Floor, in the units of the heights.
// The defaults suit heights in counts: 1 % of the peak (source and emission drift) on top of
// about one count of amplifier noise. The weights of the fit are 1 / sigma, and the detection
// limits scale with sigma.
struct TNoiseModel {
    double Relative = 0.01;
    double Floor = 1.0;
};

// The detection limit is capped here (the whole sample): it stays finite for a gas the heights
// cannot tell from the others, and for heights that are all zero.
inline constexpr double kDetectionLimitCapPpm = 1e6;
// Likewise the condition number of a fit whose columns depend on each other.
inline constexpr double kConditionNumberCap = 1e16;

// What an analysis works out besides the concentrations, detection limits, total gas and the
// relative residual. A caller that only writes the .ppm.csv record leaves both out.
struct TAnalysisExtras {
    bool ConditionNumber = true; // else the composition's ConditionNumber is 0
    bool PerMass = true;         // the composition's Heights and Residuals; else both empty
};

class TGasAnalyser {
public:
    explicit TGasAnalyser(TGasLibrary library, TNoiseModel noise = {});

    const TGasLibrary& Library() const { return library_; }
    const TNoiseModel& Noise() const { return noise_; }

    // From now on fits with the responses of a calibration with standard gases: the heights less
    // its backgrounds and air ratios, each gas's column its heights per ppm, the amounts ppm as
    // they come out. A gas of the library the calibration has no response for is not measured.
    // The calibrated fit is robust: a height the responses miss by many sigmas counts the less.
    // Without a calibration (nullopt) the library's sensitivities and patterns, normalised.
    void SetCalibration(std::optional<TCalibratedResponses> calibration);
    const std::optional<TCalibratedResponses>& Calibration() const { return calibration_; }

    // The composition for peak heights by m/z. Calls with the same set of masses reuse the
    // model and start the search from the previous cycle's free gases.
    TGasComposition Analyse(const std::map<int, double>& heights, const QDateTime& time = {});
    // The same for heights[k] at masses[k] (ascending; NaN for a mass not scanned), written into
    // `result`, whose storage is reused: an analyser that is handed the same masses and result
    // cycle after cycle allocates nothing beyond the extras asked for.
    void Analyse(const std::vector<int>& masses, const std::vector<double>& heights,
                 const QDateTime& time, TGasComposition& result, TAnalysisExtras extras = {});

private:
    struct TModel {
        std::vector<int> Scanned;       // the masses with a height, ascending
        std::vector<int> Gases;         // library indices of the fitted gases
        std::vector<int> Rows;          // the masses that enter the fit, ascending
        std::vector<int> RowOfHeight;   // per scanned mass: its row, or -1
        std::vector<double> Background; // per row: the calibration's zero-gas height, or 0
        Eigen::MatrixXd Design;         // rows x fitted gases
    };
    void BuildModel(const std::vector<int>& scanned);
    // fit_ for the heights h_ and the weights weight_: by the normal equations where the columns
    // allow, else by the QR (a_ and b_ are then the weighted design and heights).
    // `final`: the fit whose amounts are reported, else one that sets the next one's weights.
    void Fit(const std::vector<int>& warmStart, bool final);
    // The variance of every fitted amount, into variance_ (-1 where it has none).
    void ComputeVariances();
    double ConditionNumber();

    TGasLibrary library_;
    TNoiseModel noise_;
    std::vector<char> totalGas_; // per library gas: one of the hydrocarbons of total gas
    std::optional<TCalibratedResponses> calibration_;
    TModel model_;
    bool haveModel_ = false;

    // Working storage, kept from cycle to cycle.
    TNnlsSolver solver_;
    TNnlsOptions options_;
    std::vector<int> firstFree_; // the gases free in the previous cycle's first fit
    TNnlsResult fit_;
    TNormalNnls normal_;
    bool solverFactorisedFit_ = false; // fit_ came from solver_, else from normal_
    std::vector<int> warmStart_;
    TPivotedQr freeQr_;
    std::vector<int> scanned_;
    std::vector<double> scannedHeights_;
    std::vector<int> mapMasses_;
    std::vector<double> mapHeights_;
    Eigen::VectorXd h_;
    Eigen::VectorXd weight_;
    Eigen::VectorXd sigmaInverse_; // per row: 1 / the height's noise
    Eigen::MatrixXd a_;
    Eigen::VectorXd b_;
    Eigen::VectorXd variance_;
    Eigen::VectorXd residual_;
    std::vector<double> work_;
    std::vector<double> rowSquares_;
    Eigen::MatrixXd normalised_;
    Eigen::MatrixXd gram_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen_;
};

// The short names of the hydrocarbons that make up total gas.
bool IsTotalGasHydrocarbon(const QString& shortName);
