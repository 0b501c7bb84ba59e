#pragma once

// What the logging cycle reads from the settings window at every cycle.
struct TLoggingCycleSettings {
    // "Точек в массиве": samples averaged per range, 3 ... 15 in steps of 2.
    int CarPoint = 5;
    // "Обработка": drop the largest and the smallest sample before averaging.
    bool CarMajor = true;
    // "Интенсивность по оси Х": plot the smoothed intensity instead of the percentage.
    bool IntensityOnX = false;
};
