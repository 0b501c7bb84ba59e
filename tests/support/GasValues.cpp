/*
 * Fills a default TGasValue with only the given fields, decoding both names from UTF-8.
 */
#include "GasValues.h"

TGasValue GasValue(const char* shortName, double ppm, TGasState state, double detectionLimit,
                   int witsItem, const char* name) {
    TGasValue gas;
    gas.ShortName = QString::fromUtf8(shortName);
    gas.Name = QString::fromUtf8(name);
    gas.WitsItem = witsItem;
    gas.Ppm = ppm;
    gas.DetectionLimit = detectionLimit;
    gas.State = state;
    return gas;
}
