#pragma once

// The mass scale 0 ... 200 a.m.u. in 4096 codes of 0.048828125 a.m.u.; codes 1 ... 4095 are
// usable. These two conversions are the only ways between masses and codes.

constexpr unsigned kFirstMassCode = 1;
constexpr unsigned kLastMassCode = 4095;
constexpr double kMassPerCode = 0.048828125; // 200 / 4096

// Mass to code with a calibration scale: trunc(mass * 20.48 / scale), mass kept within
// 0.1 ... 200, the code at most 4095; 0 for a scale not above 0.
unsigned MassToCode(float mass, float scale);

// Code to mass: code * 0.048828125 * factor, code 0 taken as 1 and codes above 4095 as 4096.
long double CodeToMass(unsigned code, float factor);

// Board code units: Uo and Um in steps of 0.6 mV, Delay and TimeTick in ticks of 59.6 ns.
constexpr double kVoltsPerCode = 0.0006;
constexpr double kCodesPerVolt = 1666.6666666666667;
constexpr double kSecondsPerTick = 5.96e-8;
constexpr double kTicksPerSecond = 16778523.489932887;

long double CodeToVolts(unsigned code);
long double TicksToMs(unsigned long ticks);
// trunc(value * 1666.6666666666667)
long VoltsToCode(long double volts);
// trunc(milliseconds * 0.001 * 16778523.489932887)
long MsToTicks(long double milliseconds);
