#pragma once

// The RF amplitude that passes a mass through the filter, as the calibration window proposes it:
// mass x 7.194 x 4 x 0.12575 x 0.002 volts (about 0.007237164 V per a.m.u.), the product formed
// in that order.
double AmplitudeForMass(double mass);

// The amplitude correction of a sync point: a peak seen at currentMass that belongs at newMass
// moves the range's amplitude by (currentMass - newMass) x the same factor.
double SyncPointShift(double currentMass, double newMass);
