#pragma once

#include <QtGlobal>

#include <array>

// One calibrated mass range ("group"): which masses it covers, the RF amplitudes that pass its
// first and last mass, the DC-to-RF ratio, the board's timing at each point, how densely it is
// scanned, a DC offset and the colour it is drawn in.
//
// On file the record is fourteen 4-byte little-endian fields, 56 bytes, in the order of the
// getters below. The setters enforce the field rules: StartMass and StartCode refuse bad values
// (returning false and keeping the field), EndMass and EndCode substitute a corrected value,
// everything else is stored as given. Set the start fields before the end fields.
class TCalibrData {
public:
    static constexpr int kRecordSize = 56;
    using Record = std::array<unsigned char, kRecordSize>;

    float StartMass() const { return startMass_; }
    quint32 StartCode() const { return startCode_; }
    float StartAmplitude() const { return startAmplitude_; }
    float EndMass() const { return endMass_; }
    quint32 EndCode() const { return endCode_; }
    float EndAmplitude() const { return endAmplitude_; }
    float Lambda() const { return lambda_; }
    float DelayTime() const { return delayTime_; }
    quint32 ReservedWord() const { return reservedWord_; }
    float RegistrationTime() const { return registrationTime_; }
    float MassScale() const { return massScale_; }
    qint32 VisualResolution() const { return visualResolution_; }
    qint32 BaseIncrement() const { return baseIncrement_; }
    quint32 GroupColor() const { return groupColor_; }

    // Refused unless above 0.
    bool SetStartMass(float v);
    // Refused unless 1 ... 4095.
    bool SetStartCode(quint32 v);
    // A value not above 0 or not above StartMass becomes StartMass + 0.05.
    bool SetEndMass(float v);
    // 0, a value above 4096 or one not above StartCode becomes StartCode + 1.
    bool SetEndCode(quint32 v);
    bool SetStartAmplitude(float v);
    bool SetEndAmplitude(float v);
    bool SetLambda(float v);
    bool SetDelayTime(float v);
    bool SetReservedWord(quint32 v);
    bool SetRegistrationTime(float v);
    bool SetMassScale(float v);
    bool SetVisualResolution(qint32 v);
    bool SetBaseIncrement(qint32 v);
    bool SetGroupColor(quint32 v);

    // The 56 bytes of the record as they lie in CalibrData.dat.
    Record ToRecord() const;
    // The fields exactly as stored, without the setters' rules (the table reads them back
    // through its insert, which applies the rules and recomputes the codes).
    static TCalibrData FromRecord(const unsigned char* bytes);

private:
    float startMass_ = 0.0f;
    quint32 startCode_ = 0;
    float startAmplitude_ = 0.0f;
    float endMass_ = 0.0f;
    quint32 endCode_ = 0;
    float endAmplitude_ = 0.0f;
    float lambda_ = 0.0f;
    float delayTime_ = 0.0f;
    quint32 reservedWord_ = 65535;
    float registrationTime_ = 0.0f;
    float massScale_ = 1.0f;
    qint32 visualResolution_ = 4096;
    qint32 baseIncrement_ = 0;
    quint32 groupColor_ = 0;
};
