#pragma once

#include <QString>

#include <map>

// What a calibration with standard gases gives the analysis: the response of every gas on this
// instrument (peak height per ppm at each of its masses) and the background height of each m/z
// with nothing in the sample. The isotope peaks of air on the masses of trace gases (15N on 15,
// 14N15N on 29, 16O18O on 34...) are in the responses of nitrogen and oxygen, as the zero gas
// measured them, so the fit takes them off with the air it finds. With these the fitted amounts
// are ppm as they stand: no normalisation, so a sample diluted by air shows it.

//
// How far a response's shape may be off the instrument's (relative, one standard deviation per
// peak) depends on where it comes from. A pure gas measured on the instrument: about 2 %, the
// spread of a step's averaged heights. A certified mixture: the cylinder's fit shares the heights
// of the masses several of its gases give by the library's shapes through one transmission, with
// each gas's scale held within 5 % of the common one where the heights leave it open, so 5 %. The
// library's own pattern taken over: about 10 %, as far as published patterns differ from one ion
// source to another.
inline constexpr double kPurePatternUncertainty = 0.02;
inline constexpr double kSpanPatternUncertainty = 0.05;
inline constexpr double kLibraryPatternUncertainty = 0.10;

struct TCalibratedResponses {
    QString Label; // how the composition's files name the calibration
    // gas short name -> m/z -> peak height per ppm
    std::map<QString, std::map<int, double>> Responses;
    std::map<int, double> Backgrounds; // m/z -> height with a zero gas
    // gas short name -> the relative uncertainty of its response's shape (one of the figures
    // above, by where the response comes from); a gas not named here is fitted as if its shape
    // were exact
    std::map<QString, double> PatternUncertainty;
};

// The heights less the backgrounds; masses without a background keep their height.
std::map<int, double> CorrectedHeights(const std::map<int, double>& heights,
                                       const TCalibratedResponses& calibration);
