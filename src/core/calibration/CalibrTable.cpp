#include "core/calibration/CalibrTable.h"

#include "core/files/KeptTable.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"

#include <exception>

namespace {

const QString kTableCaption = QStringLiteral("Калибровка");

TKeptTable<TCalibrData>& Table() {
    static TKeptTable<TCalibrData> table(QStringLiteral("CalibrData.dat"),
                                         RecordFileTexts(QStringLiteral("калибровки")));
    return table;
}

// The setters in the order of a change; the first refusal stops them. The end code is the code
// of the end mass the range keeps (after its correction to StartMass + 0.05), the same code that
// reading the file recomputes: a range must not change between a save and the next start.
bool WriteFields(TCalibrData& d, float startMass, float startAmplitude, float endMass,
                 float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                 float registrationTime, float massScale, qint32 visualResolution,
                 qint32 baseIncrement, quint32 groupColor) {
    return d.SetStartMass(startMass) && d.SetStartAmplitude(startAmplitude) &&
           d.SetStartCode(MassToCode(startMass, massScale)) && d.SetEndMass(endMass) &&
           d.SetEndCode(MassToCode(d.EndMass(), massScale)) && d.SetEndAmplitude(endAmplitude) &&
           d.SetLambda(lambda) && d.SetDelayTime(delayTime) && d.SetReservedWord(reservedWord) &&
           d.SetRegistrationTime(registrationTime) && d.SetMassScale(massScale) &&
           d.SetVisualResolution(visualResolution) && d.SetBaseIncrement(baseIncrement) &&
           d.SetGroupColor(groupColor);
}

} // namespace

unsigned CalibrCount() {
    return static_cast<unsigned>(Table().Count());
}

const TCalibrData& CalibrAt(int i) {
    return Table().At(i);
}

unsigned CalibrStartCode(int i) {
    return Table().Field(i, &TCalibrData::StartCode);
}

unsigned CalibrEndCode(int i) {
    return Table().Field(i, &TCalibrData::EndCode);
}

unsigned CalibrColor(int i) {
    return Table().Field(i, &TCalibrData::GroupColor);
}

bool InsertCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor) {
    const int count = Table().Count();
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    if (count >= kCalibrTableLimit) {
        ShowPlain(kTableCaption, kRecordLimitText);
        return false;
    }
    try {
        // The start fields go first: the end fields are checked against them. The end code
        // follows the end mass as kept (see WriteFields).
        TCalibrData d;
        const bool accepted =
            d.SetStartMass(startMass) && d.SetStartCode(MassToCode(startMass, massScale)) &&
            d.SetStartAmplitude(startAmplitude) && d.SetEndMass(endMass) &&
            d.SetEndCode(MassToCode(d.EndMass(), massScale)) && d.SetEndAmplitude(endAmplitude) &&
            d.SetLambda(lambda) && d.SetDelayTime(delayTime) && d.SetReservedWord(reservedWord) &&
            d.SetRegistrationTime(registrationTime) && d.SetMassScale(massScale) &&
            d.SetVisualResolution(visualResolution) && d.SetBaseIncrement(baseIncrement) &&
            d.SetGroupColor(groupColor);
        if (!accepted)
            return false;
        Table().Insert(index, d);
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kRecordInsertError);
        return false;
    }
}

bool ChangeCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor) {
    return Table().Change(index, kTableCaption, [&](TCalibrData& d) {
        return WriteFields(d, startMass, startAmplitude, endMass, endAmplitude, lambda, delayTime,
                           reservedWord, registrationTime, massScale, visualResolution,
                           baseIncrement, groupColor);
    });
}

bool DeleteCalibr(int index) {
    return Table().Delete(index, kTableCaption);
}

bool MoveCalibr(int index, bool up, int* selectRow) {
    return Table().Move(index, up, selectRow);
}

void ClearCalibrTable() {
    Table().Clear();
}

QString CalibrNumberText(int number) {
    return QString::number(number);
}

namespace {

// Each record goes through InsertCalibr: the codes are recomputed from the masses, refused
// records are dropped and records past the thirtieth raise the limit box.
void AppendFileRange(const TCalibrData& d) {
    InsertCalibr(static_cast<int>(CalibrCount()), d.StartMass(), d.StartAmplitude(), d.EndMass(),
                 d.EndAmplitude(), d.Lambda(), d.DelayTime(), d.ReservedWord(),
                 d.RegistrationTime(), d.MassScale(), d.VisualResolution(), d.BaseIncrement(),
                 d.GroupColor());
}

} // namespace

bool LoadCalibrTable() {
    return Table().Load(AppendFileRange);
}

bool SaveCalibrTable() {
    return Table().Save();
}

void ParseCalibrTable(const QByteArray& bytes) {
    Table().Parse(bytes, AppendFileRange);
}

QByteArray CalibrTableBytes() {
    return Table().Bytes();
}
