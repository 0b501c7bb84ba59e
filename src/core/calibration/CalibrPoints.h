#pragma once

#include "core/link/CodePackage.h"

// Turning calibration ranges into the code package's scan points, and the mass coverage lookup.
// Generation runs on the user-interface thread with the scan and the spectrum polling stopped.

// Index -1 scans every range of the calibration table in table order (a later range overwrites
// the points it shares with an earlier one); any other index scans that one range. The points
// are always cleared first. False only when the table is empty; an index that names no range
// leaves nothing to scan and returns true.
bool PrepareCalibrPoints(TCodePackage& package, int rangeOrAll);

// The MassScale of the first range with StartMass <= mass <= EndMass. When the table is empty or
// no range covers the mass, 0 after an error box.
float FindMassScale(float mass);

// Every point 0 ... 4095 becomes unscanned with Intensity 0 (codes stay), under PackageLock.
void ClearScanPoints(TCodePackage& package);

// Writes points StartCode ... EndCode of one range: RF amplitude A runs from StartAmplitude in
// single-precision steps of (EndAmplitude - StartAmplitude) / point count; Um = trunc(A * 1666.67),
// Uo = trunc(A * Lambda * 1666.67) + BaseIncrement, Delay and TimeTick are the times in board
// ticks. Uo and Delay are held to 0 ... 65535. Every point is scanned, with IonSum 65535. Returns
// the code after the last one written. Does not take PackageLock: the scan must be stopped.
unsigned FillRangePoints(TCodePackage& package, unsigned startCode, unsigned endCode,
                         float startAmplitude, float endAmplitude, float lambda, int baseIncrement,
                         float delayTime, float registrationTime);

// Leaves scanned a share of the range's points by its visual resolution: 1024 every fifth (the
// fifth first), 3072 four of five (every fifth left out), 4096 all, anything else every second
// (the second first). A range ending outside 1 ... 4095, or not ending above its start, is left
// as it is (true); a start outside 1 ... 4095 gives false. Under PackageLock.
bool ThinScanPoints(TCodePackage& package, int visualResolution, unsigned startCode,
                    unsigned endCode);
