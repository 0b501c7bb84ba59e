#pragma once

#include <QString>

#include <map>

// What a calibration with standard gases gives the analysis: the response of every gas on this
// instrument (peak height per ppm at each of its masses) and the background height of each m/z
// with nothing in the sample. The isotope peaks of air on the masses of trace gases (15N on 15,
// 14N15N on 29, 16O18O on 34...) are in the responses of nitrogen and oxygen, as the zero gas
// measured them, so the fit takes them off with the air it finds. With these the fitted amounts
// are ppm as they stand: no normalisation, so a sample diluted by air shows it.

struct TCalibratedResponses {
    QString Label; // how the composition's files name the calibration
    // gas short name -> m/z -> peak height per ppm
    std::map<QString, std::map<int, double>> Responses;
    std::map<int, double> Backgrounds; // m/z -> height with a zero gas
};

// The heights less the backgrounds; masses without a background keep their height.
std::map<int, double> CorrectedHeights(const std::map<int, double>& heights,
                                       const TCalibratedResponses& calibration);
