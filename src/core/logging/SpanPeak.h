#pragma once

class TCodePackage;

// The peak of a span of mass codes in the code package's current spectrum, with its neighbours.
struct TSpanPeak {
    // The highest intensity over codes startCode + 1 ... endCode; 0 when none is above 0.
    float Peak = 0.0f;
    // The peak averaged with the first scanned point above and the last scanned point below the
    // code just past the span (within 4 codes; codes outside the table read as 0): the neighbours
    // are those of the code past the span, not of the peak.
    float Value = 0.0f;
};

// Reads the package's intensities and scan flags without changing anything; the caller holds
// ChartLock where the scan may change them.
TSpanPeak MeasureSpanPeak(TCodePackage& package, unsigned startCode, unsigned endCode);
