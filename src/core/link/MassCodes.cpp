/*
 * Converts between masses, volts, milliseconds and board codes; every conversion to a code
 * truncates toward zero.
 */
#include "core/link/MassCodes.h"

unsigned MassToCode(float mass, float scale) {
    // Negated comparisons also catch NaN: a NaN mass becomes 0.1, a NaN scale returns 0.
    if (!(mass > 0.0f))
        mass = 0.1f;
    if (!(mass < 200.0f))
        mass = 200.0f;
    if (!(scale > 0.0f))
        return 0;
    // Mass 44 at scale 1 gives 901.12, stored as 901; mass 200 at scale 1 gives 4096, capped to
    // 4095.
    const double code = static_cast<double>(mass) * 20.48 / static_cast<double>(scale);
    if (code > 4095.0)
        return 4095;
    return static_cast<unsigned>(code);
}

long double CodeToMass(unsigned code, float factor) {
    if (code == 0)
        code = 1;
    // Code 4096 maps to exactly 200 times the factor.
    if (code > 4095)
        code = 4096;
    return static_cast<long double>(code) * static_cast<long double>(kMassPerCode) *
           static_cast<long double>(factor);
}

long double CodeToVolts(unsigned code) {
    return static_cast<long double>(code) * kVoltsPerCode;
}

long double TicksToMs(quint32 ticks) {
    return static_cast<long double>(ticks) * kSecondsPerTick * 1000.0L;
}

qint64 VoltsToCode(long double volts) {
    return static_cast<qint64>(volts * kCodesPerVolt);
}

qint64 MsToTicks(long double milliseconds) {
    return static_cast<qint64>(milliseconds * 0.001L * kTicksPerSecond);
}
