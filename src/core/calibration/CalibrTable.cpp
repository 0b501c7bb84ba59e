#include "core/calibration/CalibrTable.h"

#include "core/files/RecordTableFile.h"
#include "core/files/WorkDir.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"

#include <exception>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("CalibrData.dat");

const QString kTableCaption = QStringLiteral("Калибровка");
const QString kReadCaption = QStringLiteral("Чтение файла калибровки");
const QString kWriteCaption = QStringLiteral("Запись файла калибровки");

const TRecordFileTexts kFileTexts = {
    .OpenCaption = kReadCaption,
    .CannotOpen = QStringLiteral("Не удается открыть файл калибровки!\n Файл будет создан заново."),
    .ReadCaption = kReadCaption,
    .CannotCreate = QStringLiteral("Не удается создать файл калибровки!"),
    .FileEmpty = QStringLiteral("Файл калибровки пуст!"),
    .ReadError = QStringLiteral("Ошибка чтения файла"),
    .WriteCaption = kWriteCaption,
};

std::vector<TCalibrData>& Table() {
    static std::vector<TCalibrData> table;
    return table;
}

// The file is kept while it could not be read and the table has not changed since.
TTableFileKeeper& FileKeeper() {
    static TTableFileKeeper keeper;
    return keeper;
}

bool NamesRecord(int i) {
    return IsRecordIndex(Table(), i);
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
    return static_cast<unsigned>(Table().size());
}

const TCalibrData& CalibrAt(int i) {
    Q_ASSERT(NamesRecord(i));
    return Table()[static_cast<size_t>(i)];
}

unsigned CalibrStartCode(int i) {
    return NamesRecord(i) ? CalibrAt(i).StartCode() : 0;
}

unsigned CalibrEndCode(int i) {
    return NamesRecord(i) ? CalibrAt(i).EndCode() : 0;
}

unsigned CalibrColor(int i) {
    return NamesRecord(i) ? CalibrAt(i).GroupColor() : 0;
}

bool InsertCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor) {
    auto& table = Table();
    const int count = static_cast<int>(table.size());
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
        table.insert(table.begin() + index, d);
        FileKeeper().Changed();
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
    return ChangeKeptRecord(Table(), FileKeeper(), index, kTableCaption, [&](TCalibrData& d) {
        return WriteFields(d, startMass, startAmplitude, endMass, endAmplitude, lambda, delayTime,
                           reservedWord, registrationTime, massScale, visualResolution,
                           baseIncrement, groupColor);
    });
}

bool DeleteCalibr(int index) {
    return DeleteKeptRecord(Table(), FileKeeper(), index, kTableCaption);
}

bool MoveCalibr(int index, bool up, int* selectRow) {
    return MoveKeptRecord(Table(), FileKeeper(), index, up, selectRow);
}

void ClearCalibrTable() {
    ClearKeptTable(Table(), FileKeeper());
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
    return LoadKeptTable<TCalibrData>(WorkFilePath(kFileName), kFileTexts, FileKeeper(),
                                      AppendFileRange);
}

bool SaveCalibrTable() {
    return SaveKeptTable(WorkFilePath(kFileName), Table(), FileKeeper(), kFileTexts);
}

void ParseCalibrTable(const QByteArray& bytes) {
    ParseRecordTable<TCalibrData>(bytes, kFileTexts, AppendFileRange);
}

QByteArray CalibrTableBytes() {
    return RecordTableContent(Table());
}
