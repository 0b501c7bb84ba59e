#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// One logging range: a named mass range whose peak intensity the logging run measures, the scan
// codes of its masses, how densely it is scanned, how it counts and how it is drawn.
//
// Its image in ktd.dat is 59 bytes, little-endian, without padding:
//   0 StartMass f32, 4 StartCode u32, 8 EndMass f32, 12 EndCode u32, 16 Resolution i32,
//   20 Name char[20] (Windows-1251, zero-terminated when shorter than 20 bytes),
//   40 Embedding f32, 44 Color i32 (0x00BBGGRR), 48 Percent f32, 52 Intensity f32,
//   56 InKarot u8, 57 InSum u8, 58 Reserved u8.
//
// The setters keep every field within its rules. Only SetPercent and SetIntensity refuse a value
// (false, the field keeps its value); the others store a corrected value and return true. Set the
// start fields before the end fields: the end fields are checked against them.
class TKarrotData {
public:
    static constexpr int kRecordSize = 59;
    static constexpr int kNameSize = 20;
    using Record = std::array<unsigned char, kRecordSize>;

    float StartMass() const { return startMass_; }
    quint32 StartCode() const { return startCode_; }
    float EndMass() const { return endMass_; }
    quint32 EndCode() const { return endCode_; }
    qint32 Resolution() const { return resolution_; }
    // The name up to its terminator (all 20 bytes when it has none).
    QString Name() const;
    float Embedding() const { return embedding_; }
    qint32 Color() const { return color_; }
    float Percent() const { return percent_; }
    float Intensity() const { return intensity_; }
    quint8 InKarot() const { return inKarot_; }
    quint8 InSum() const { return inSum_; }
    quint8 Reserved() const { return reserved_; }

    // Below 1 (or not a number) becomes 1.0, above 250 becomes 250.0.
    bool SetStartMass(float v);
    // Held to 1 ... 4095.
    bool SetStartCode(quint32 v);
    // Below 1 becomes 1.0, above 250 becomes 250.0; otherwise a value not above StartMass becomes
    // StartMass + 1.0.
    bool SetEndMass(float v);
    // Below 1 becomes 1, above 4095 becomes 4095; otherwise a value not above StartCode becomes
    // StartCode + 20, held at 4095 (a range near the top of the scale keeps a valid end).
    bool SetEndCode(quint32 v);
    // 1024, 2048, 3072 or 4096; anything else becomes 4096.
    bool SetResolution(qint32 v);
    // The first 20 bytes of the text in Windows-1251, zero-filled after its end.
    bool SetName(const QString& name);
    // Stored only when above 0; otherwise the field keeps its value.
    bool SetEmbedding(float v);
    bool SetColor(qint32 v);
    // Accepts 0 <= v < 101.
    bool SetPercent(float v);
    // Accepts v >= 0.
    bool SetIntensity(float v);
    bool SetInKarot(quint8 v);
    bool SetInSum(quint8 v);
    bool SetReserved(quint8 v);

    // The 59 bytes as they lie in ktd.dat.
    Record ToRecord() const;
    // The fields exactly as stored, without the setters' rules (the table reads a file back
    // through its insert, which applies the rules and recomputes the codes).
    static TKarrotData FromRecord(const unsigned char* bytes);

private:
    float startMass_ = 0.0f;
    quint32 startCode_ = 0;
    float endMass_ = 0.0f;
    quint32 endCode_ = 0;
    qint32 resolution_ = 0;
    std::array<char, kNameSize> name_{};
    float embedding_ = 0.0f;
    qint32 color_ = 0;
    float percent_ = 0.0f;
    float intensity_ = 0.0f;
    quint8 inKarot_ = 0;
    quint8 inSum_ = 0;
    quint8 reserved_ = 0;
};
