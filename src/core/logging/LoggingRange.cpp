/*
 * Implements a logging range's field rules and its 59-byte image. The setters clamp, correct or
 * refuse values. ToRecord and FromRecord write and read the fields at the same fixed little-endian
 * offsets, applying no rule.
 */
#include "core/logging/LoggingRange.h"

#include "core/link/MassCodes.h"
#include "core/text/Cp1251.h"
#include "core/text/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kLowestMass = 1.0f;
constexpr float kHighestMass = 250.0f;
constexpr quint32 kEndCodeStep = 20;

} // namespace

QString TKarrotData::Name() const {
    // A name that fills all 20 bytes has no terminator, so find stops at the end and all 20 bytes
    // are decoded.
    const auto end = std::find(name_.begin(), name_.end(), '\0');
    return FromCp1251(QByteArray(name_.data(), int(end - name_.begin())));
}

bool TKarrotData::SetStartMass(float v) {
    // The negated comparison also sends NaN to the lowest mass, which a plain v < kLowestMass
    // would let through.
    if (!(v >= kLowestMass))
        v = kLowestMass;
    else if (v > kHighestMass)
        v = kHighestMass;
    startMass_ = v;
    return true;
}

bool TKarrotData::SetStartCode(quint32 v) {
    startCode_ = std::clamp<quint32>(v, kFirstMassCode, kLastMassCode);
    return true;
}

bool TKarrotData::SetEndMass(float v) {
    if (!(v >= kLowestMass))
        v = kLowestMass;
    else if (v > kHighestMass)
        v = kHighestMass;
    else if (startMass_ >= v)
        v = static_cast<float>(static_cast<double>(startMass_) + 1.0);
    endMass_ = v;
    return true;
}

bool TKarrotData::SetEndCode(quint32 v) {
    if (v < kFirstMassCode)
        v = kFirstMassCode;
    else if (v > kLastMassCode)
        v = kLastMassCode;
    else if (startCode_ >= v)
        v = std::min<quint32>(startCode_ + kEndCodeStep, kLastMassCode);
    endCode_ = v;
    return true;
}

bool TKarrotData::SetResolution(qint32 v) {
    resolution_ = (v == 1024 || v == 2048 || v == 3072 || v == 4096) ? v : 4096;
    return true;
}

bool TKarrotData::SetName(const QString& name) {
    const QByteArray bytes = ToCp1251(name);
    // Zero-filling first clears the tail of a longer previous name. A text of 20 or more bytes is
    // cut to 20 and left without a terminator.
    name_.fill('\0');
    std::memcpy(name_.data(), bytes.constData(), std::min<size_t>(bytes.size(), kNameSize));
    return true;
}

bool TKarrotData::SetEmbedding(float v) {
    // Zero, negative values and NaN all fail the test, so the previous embedding stays.
    if (v > 0.0f)
        embedding_ = v;
    return true;
}

bool TKarrotData::SetColor(qint32 v) {
    color_ = v;
    return true;
}

bool TKarrotData::SetPercent(float v) {
    // Written as a negation so that NaN is refused too; 101.0 itself is refused as well.
    if (!(v >= 0.0f && v < 101.0f))
        return false;
    percent_ = v;
    return true;
}

bool TKarrotData::SetIntensity(float v) {
    // Negative values and NaN are refused, and the field keeps its value.
    if (!(v >= 0.0f))
        return false;
    intensity_ = v;
    return true;
}

bool TKarrotData::SetInKarot(quint8 v) {
    inKarot_ = v;
    return true;
}

bool TKarrotData::SetInSum(quint8 v) {
    inSum_ = v;
    return true;
}

bool TKarrotData::SetReserved(quint8 v) {
    reserved_ = v;
    return true;
}

TKarrotData::Record TKarrotData::ToRecord() const {
    // FromRecord reads the same offsets, so a record written here reads back field for field.
    Record r{};
    unsigned char* p = r.data();
    WriteLE<float>(p + 0, startMass_);
    WriteLE<quint32>(p + 4, startCode_);
    WriteLE<float>(p + 8, endMass_);
    WriteLE<quint32>(p + 12, endCode_);
    WriteLE<qint32>(p + 16, resolution_);
    std::memcpy(p + 20, name_.data(), kNameSize);
    WriteLE<float>(p + 40, embedding_);
    WriteLE<qint32>(p + 44, color_);
    WriteLE<float>(p + 48, percent_);
    WriteLE<float>(p + 52, intensity_);
    p[56] = inKarot_;
    p[57] = inSum_;
    p[58] = reserved_;
    return r;
}

TKarrotData TKarrotData::FromRecord(const unsigned char* p) {
    // The caller must supply 59 readable bytes; nothing is checked, so values outside the setters'
    // rules come back as stored.
    TKarrotData d;
    d.startMass_ = ReadLE<float>(p + 0);
    d.startCode_ = ReadLE<quint32>(p + 4);
    d.endMass_ = ReadLE<float>(p + 8);
    d.endCode_ = ReadLE<quint32>(p + 12);
    d.resolution_ = ReadLE<qint32>(p + 16);
    std::memcpy(d.name_.data(), p + 20, kNameSize);
    d.embedding_ = ReadLE<float>(p + 40);
    d.color_ = ReadLE<qint32>(p + 44);
    d.percent_ = ReadLE<float>(p + 48);
    d.intensity_ = ReadLE<float>(p + 52);
    d.inKarot_ = p[56];
    d.inSum_ = p[57];
    d.reserved_ = p[58];
    return d;
}
