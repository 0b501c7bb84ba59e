#pragma once

#include <QStringList>

// diron-analyse calibrate: a calibration with standard gases made from recorded heights by the
// steps the window takes, in the order given, written to GasCalibration.ini as the window writes
// it.
//   diron-analyse calibrate [--library FILE] [--calibration EARLIER.ini] [--cycles N]
//                           [--spread-limit PCT] [--force] STEP [CUT]... -o GasCalibration.ini
//   STEP: --zero air|N2 HEIGHTS.csv | --span CERTIFICATE.txt HEIGHTS.csv
//       | --pure GAS=PPM HEIGHTS.csv | --verify CERTIFICATE.txt HEIGHTS.csv
//   CUT (after a step, for its file): --lines FROM-TO | --from TIME | --to TIME
// Returns the exit code: 0 done, 1 bad input (the file, the line and the fault on standard
// error; nothing written), 2 a wrong call.
int RunCalibrate(const QStringList& arguments);

// The help text of the command.
QString CalibrateHelp();
