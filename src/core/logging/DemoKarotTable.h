#pragma once

// Logging ranges to begin with on the simulated board (diron --demo-table): the characteristic
// peaks of the three lightest hydrocarbons, inside the demonstration calibration's ranges.
//   15.5 ... 16.5 a.m.u.  "Метан"  (red)
//   29.5 ... 30.5 a.m.u.  "Этан"   (green)
//   43.5 ... 44.5 a.m.u.  "Пропан" (blue)
//
// Written to ktd.dat in the working folder through the table's own operations (the codes come
// from the calibration in CalibrData.dat), and only when there is no ktd.dat yet and there is a
// calibration to convert the masses: an operator's table is never replaced. Both tables in
// memory are left empty (the windows load the files). True when the file was written.
bool SeedDemoKarotTable();
