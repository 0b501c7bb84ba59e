#pragma once

// A null-line table to begin with on the simulated board (diron --demo-table): one range over
// the air peak of nitrogen, 27.5 ... 28.5 a.m.u., kept out of the subtraction ("Нет"), so that
// after "Установить" the spectrum falls to its baseline everywhere but there.
//
// Written to NullLineData.dat in the working folder through the table's own operations (the
// codes come from the calibration in CalibrData.dat), and only when there is no such file yet and
// there is a calibration: an operator's table is never replaced. Both tables in memory are left
// empty (the windows load the files). True when the file was written.
bool SeedDemoNullLineTable();
