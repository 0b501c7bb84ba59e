#pragma once

// A calibration table to begin with on the simulated board (diron --demo-table): three ranges
// around the main peaks of a mud-gas sample, so that a fresh working folder can scan at once.
//   12 ... 19.5 a.m.u.  methane and water (red)
//   26 ... 33   a.m.u.  nitrogen, ethane and oxygen (green)
//   38 ... 45.5 a.m.u.  argon, propane and carbon dioxide (blue)
// The amplitudes are those the calibration window proposes for the masses.
//
// Written to CalibrData.dat in the working folder through the table's own operations, and only
// when there is no such file yet: an operator's table is never replaced. The table in memory is
// left empty (the calibration window loads the file). True when the file was written.
bool SeedDemoCalibrTable();
