/*
 * Provides validating setters and the 56-byte little-endian record form of one calibration range.
 * ToRecord and FromRecord place the fourteen fields at the same fixed 4-byte offsets, so a record
 * read back matches the record written. Only the mass and code setters check their values. The end
 * setters compare against the current start, so the start must be set first.
 */
#include "core/calibration/CalibrRange.h"

#include "core/link/MassCodes.h"
#include "core/text/LittleEndian.h"

#include <bit>

bool TCalibrData::SetStartMass(float v) {
    // The negated test refuses NaN as well as 0 and negatives.
    if (!(v > 0.0f))
        return false;
    startMass_ = v;
    return true;
}

bool TCalibrData::SetStartCode(quint32 v) {
    if (v < kFirstMassCode || v > kLastMassCode)
        return false;
    startCode_ = v;
    return true;
}

bool TCalibrData::SetEndMass(float v) {
    // The fallback is computed in double, then rounded to float. For example, with StartMass 10 an
    // end of 9 becomes about 10.05.
    if (!(v > 0.0f) || !(v > startMass_))
        v = static_cast<float>(static_cast<double>(startMass_) + 0.05);
    endMass_ = v;
    return true;
}

bool TCalibrData::SetEndCode(quint32 v) {
    // EndCode may reach 4096, one past the highest start code. For example, with StartCode 100 an
    // end of 50 becomes 101.
    if (v == 0 || v > 4096 || v <= startCode_)
        v = startCode_ + 1;
    endCode_ = v;
    return true;
}

bool TCalibrData::SetStartAmplitude(float v) {
    startAmplitude_ = v;
    return true;
}

bool TCalibrData::SetEndAmplitude(float v) {
    endAmplitude_ = v;
    return true;
}

bool TCalibrData::SetLambda(float v) {
    lambda_ = v;
    return true;
}

bool TCalibrData::SetDelayTime(float v) {
    delayTime_ = v;
    return true;
}

bool TCalibrData::SetReservedWord(quint32 v) {
    reservedWord_ = v;
    return true;
}

bool TCalibrData::SetRegistrationTime(float v) {
    registrationTime_ = v;
    return true;
}

bool TCalibrData::SetMassScale(float v) {
    massScale_ = v;
    return true;
}

bool TCalibrData::SetVisualResolution(qint32 v) {
    visualResolution_ = v;
    return true;
}

bool TCalibrData::SetBaseIncrement(qint32 v) {
    baseIncrement_ = v;
    return true;
}

bool TCalibrData::SetGroupColor(quint32 v) {
    groupColor_ = v;
    return true;
}

namespace {

// Floats travel as their IEEE bit patterns so that every stored value comes back bit for bit.
void PutFloat(unsigned char* at, float v) {
    // bit_cast carries the exact bits, so NaN payloads and signed zeros survive.
    WriteLE<quint32>(at, std::bit_cast<quint32>(v));
}
float GetFloat(const unsigned char* at) {
    return std::bit_cast<float>(ReadLE<quint32>(at));
}

} // namespace

TCalibrData::Record TCalibrData::ToRecord() const {
    // The zero-filled record gets each field at its offset: start mass at 0, start code at 4, and
    // so on up to group colour at 52.
    Record r{};
    unsigned char* p = r.data();
    PutFloat(p + 0, startMass_);
    WriteLE<quint32>(p + 4, startCode_);
    PutFloat(p + 8, startAmplitude_);
    PutFloat(p + 12, endMass_);
    WriteLE<quint32>(p + 16, endCode_);
    PutFloat(p + 20, endAmplitude_);
    PutFloat(p + 24, lambda_);
    PutFloat(p + 28, delayTime_);
    WriteLE<quint32>(p + 32, reservedWord_);
    PutFloat(p + 36, registrationTime_);
    PutFloat(p + 40, massScale_);
    WriteLE<qint32>(p + 44, visualResolution_);
    WriteLE<qint32>(p + 48, baseIncrement_);
    WriteLE<quint32>(p + 52, groupColor_);
    return r;
}

TCalibrData TCalibrData::FromRecord(const unsigned char* p) {
    // Reads 56 bytes from the pointer with no bounds check, so the caller must supply a whole
    // record.
    TCalibrData d;
    d.startMass_ = GetFloat(p + 0);
    d.startCode_ = ReadLE<quint32>(p + 4);
    d.startAmplitude_ = GetFloat(p + 8);
    d.endMass_ = GetFloat(p + 12);
    d.endCode_ = ReadLE<quint32>(p + 16);
    d.endAmplitude_ = GetFloat(p + 20);
    d.lambda_ = GetFloat(p + 24);
    d.delayTime_ = GetFloat(p + 28);
    d.reservedWord_ = ReadLE<quint32>(p + 32);
    d.registrationTime_ = GetFloat(p + 36);
    d.massScale_ = GetFloat(p + 40);
    d.visualResolution_ = ReadLE<qint32>(p + 44);
    d.baseIncrement_ = ReadLE<qint32>(p + 48);
    d.groupColor_ = ReadLE<quint32>(p + 52);
    return d;
}
