#pragma once

// The columns of a .ppm.csv that go to LAS curves, with their mnemonics.
struct TPpmLasCurve {
    const char* Column; // the .ppm.csv column
    const char* Mnemonic;
    const char* Unit;
    const char* Description;
    int Decimals;
};

// The gases of the library that have a LAS mnemonic, total gas and the ratios, in the order of
// the curves.
inline constexpr TPpmLasCurve kPpmLasCurves[] = {
    {"C1", "C1", "PPM", "Метан C1", 1},
    {"C2", "C2", "PPM", "Этан C2", 1},
    {"C3", "C3", "PPM", "Пропан C3", 1},
    {"iC4", "IC4", "PPM", "Изобутан iC4", 1},
    {"nC4", "NC4", "PPM", "Бутан nC4", 1},
    {"iC5", "IC5", "PPM", "Изопентан iC5", 1},
    {"nC5", "NC5", "PPM", "Пентан nC5", 1},
    {"CO2", "CO2", "PPM", "Диоксид углерода CO2", 1},
    {"H2S", "H2S", "PPM", "Сероводород H2S", 1},
    {"N2", "N2", "PPM", "Азот N2", 1},
    {"O2", "O2", "PPM", "Кислород O2", 1},
    {"Ar", "AR", "PPM", "Аргон Ar", 1},
    {"TG", "TGAS", "%", "Суммарный газ C1-nC5", 4},
    {"Wh", "WH", "%", "Влажность газа Wh", 4},
    {"Bh", "BH", "", "Баланс газа Bh", 4},
    {"Ch", "CH", "", "Характер газа Ch", 4},
};
