#pragma once

#include <QtGlobal>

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

// Board code units: Uo and Um in steps of 0.6 mV, Delay and TimeTick in ticks of 59.6 ns. The
// conversions work in extended precision with the constants held to their full written digits:
// as doubles, 0.0006 and 1666.6666666666667 lose enough that 1000 codes come back as 999.
constexpr long double kVoltsPerCode = 0.0006L;
constexpr long double kCodesPerVolt = 1666.6666666666667L;
constexpr long double kSecondsPerTick = 5.96e-8L;
constexpr long double kTicksPerSecond = 16778523.489932887L;

long double CodeToVolts(unsigned code);
long double TicksToMs(quint32 ticks);
// trunc(value * 1666.6666666666667)
qint64 VoltsToCode(long double volts);
// trunc(milliseconds * 0.001 * 16778523.489932887); 64-bit, as the longest registration time
// (255000 ms, 4278523489 ticks) does not fit a 32-bit long.
qint64 MsToTicks(long double milliseconds);
