#pragma once

// A calibration table to begin with on the simulated board (diron --demo-table): five ranges
// over the peaks of a mud-gas sample in air, so that a fresh working folder can scan at once and
// every whole m/z a gas analysis of C1 ... nC5, CO2, H2S and air needs is scanned with half an
// a.m.u. on either side:
//   11.5 ... 19.5 a.m.u.  m/z 12-19: methane, water, oxygen's and CO2's fragments (red)
//   25.5 ... 34.5 a.m.u.  m/z 26-34: nitrogen, ethane, propane, oxygen, H2S (green)
//   37.5 ... 46.5 a.m.u.  m/z 38-46: argon, propane, butanes, pentanes, CO2 (blue)
//   55.5 ... 58.5 a.m.u.  m/z 56-58: butanes' and pentanes' heavy fragments (purple)
//   71.5 ... 72.5 a.m.u.  m/z 72: the pentanes' molecular ion (teal)
// The amplitudes are those the calibration window proposes for the masses.
//
// Written to CalibrData.dat in the working folder through the table's own operations, and only
// when there is no such file yet: an operator's table is never replaced. The table in memory is
// left empty (the calibration window loads the file). True when the file was written.
bool SeedDemoCalibrTable();
