#pragma once

#include <QtGlobal>

#include <array>
#include <initializer_list>

// Calibration tables that tests and benchmarks start from; each call adds to the table in memory.

// One range over the whole scale, m/z 0.1 to 200 at amplitudes 0 to 1: every logging range a test
// makes lies inside it.
bool InsertWholeScaleCalibr();

// One range per pair of masses, appended, at the amplitudes the simulated board places those
// masses at (registration time 5), so the board's peaks show at their masses.
bool AppendBoardCalibr(std::initializer_list<std::array<float, 2>> masses,
                       qint32 visualResolution = 4096);
