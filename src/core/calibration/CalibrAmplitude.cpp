/*
 * Converts a mass, or a mass shift, to RF amplitude with one fixed factor.
 */
#include "core/calibration/CalibrAmplitude.h"

double AmplitudeForMass(double mass) {
    return mass * 7.194 * 4 * 0.12575 * 0.002;
}

double SyncPointShift(double currentMass, double newMass) {
    return (currentMass - newMass) * 7.194 * 4 * 0.12575 * 0.002;
}
