#pragma once

// The calibration the logging and null-line tables convert their masses with: two ranges with a
// gap between them (masses in the gap and past the end are not calibrated), read from the
// bytes of a CalibrData.dat as the program reads its file at start-up. Loaded again only when
// another target (the corpus replay runs them all in one process) left a different table.
void FuzzLoadCalibration();

// The scale of the calibration range covering the mass, 0 for none.
float ScaleOf(float mass);
