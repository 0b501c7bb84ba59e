#pragma once

// The calibration the logging and null-line tables convert their masses with: two ranges with a
// gap between them (masses in the gap and past the end are not calibrated), loaded from a
// CalibrData.dat file as the program does at start-up. Loaded again only when another target
// (the corpus replay runs them all in one process) left a different table.
void FuzzLoadCalibration();
