#include "core/calibration/CalibrTable.h"

#include "core/files/ReadWhole.h"
#include "core/files/WorkDir.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QFile>
#include <QSaveFile>

#include <exception>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("CalibrData.dat");

const QString kTableCaption = QStringLiteral("Калибровка");
const QString kReadCaption = QStringLiteral("Чтение файла калибровки");
const QString kWriteCaption = QStringLiteral("Запись файла калибровки");

const QString kCannotOpen =
    QStringLiteral("Не удается открыть файл калибровки!\n Файл будет создан заново.");
const QString kCannotCreate = QStringLiteral("Не удается создать файл калибровки!");
const QString kFileEmpty = QStringLiteral("Файл калибровки пуст!");
const QString kReadError = QStringLiteral("Ошибка чтения файла");
const QString kTableFull = QStringLiteral("Превышен лимит записей!");
const QString kInsertError = QStringLiteral("Ошибка вставки записи");
const QString kDeleteError = QStringLiteral("Ошибка удаления записи");
const QString kChangeError = QStringLiteral("Ошибка изменения записи");

std::vector<TCalibrData>& Table() {
    static std::vector<TCalibrData> table;
    return table;
}

bool NamesRecord(int i) {
    return i >= 0 && i < static_cast<int>(Table().size());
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
        ShowPlain(kTableCaption, kTableFull);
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
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kInsertError);
        return false;
    }
}

bool ChangeCalibr(int index, float startMass, float startAmplitude, float endMass,
                  float endAmplitude, float lambda, float delayTime, quint32 reservedWord,
                  float registrationTime, float massScale, qint32 visualResolution,
                  qint32 baseIncrement, quint32 groupColor) {
    if (index < 0)
        index = 0;
    if (!NamesRecord(index))
        return true;
    try {
        return WriteFields(Table()[static_cast<size_t>(index)], startMass, startAmplitude, endMass,
                           endAmplitude, lambda, delayTime, reservedWord, registrationTime,
                           massScale, visualResolution, baseIncrement, groupColor);
    } catch (const std::exception&) {
        ShowError(kTableCaption, kChangeError);
        return false;
    }
}

bool DeleteCalibr(int index) {
    if (!NamesRecord(index))
        return true;
    try {
        auto& table = Table();
        table.erase(table.begin() + index);
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kDeleteError);
        return false;
    }
}

bool MoveCalibr(int index, bool up, int* selectRow) {
    if (!NamesRecord(index))
        return false;
    const int neighbour = up ? index - 1 : index + 1;
    if (!NamesRecord(neighbour))
        return false;
    auto& table = Table();
    std::swap(table[static_cast<size_t>(index)], table[static_cast<size_t>(neighbour)]);
    if (selectRow)
        *selectRow = neighbour;
    return true;
}

void ClearCalibrTable() {
    Table().clear();
}

QString CalibrNumberText(int number) {
    return QString::number(number);
}

bool LoadCalibrTable() {
    QFile file(WorkFilePath(kFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(kReadCaption, kCannotOpen);
        // Only a missing file is created anew; one that exists but cannot be read is left for
        // the operator to look into.
        if (!file.exists()) {
            QFile created(file.fileName());
            if (!created.open(QIODevice::WriteOnly)) {
                ShowWarning(kReadCaption, kCannotCreate);
                return false;
            }
        }
        return true;
    }

    char countBytes[4];
    const int countRead = ReadWhole(file, countBytes, sizeof countBytes);
    if (countRead < 0) {
        ShowError(kReadCaption, kReadError);
        return true;
    }
    const qint32 count = countRead == 1 ? ReadLE<qint32>(countBytes) : 0;
    if (count < 1) {
        ShowWarning(kReadCaption, kFileEmpty);
        return true;
    }

    unsigned char bytes[TCalibrData::kRecordSize];
    for (qint32 k = 0; k < count; ++k) {
        const int got = ReadWhole(file, reinterpret_cast<char*>(bytes), sizeof bytes);
        if (got < 0) {
            ShowError(kReadCaption, kReadError);
            break;
        }
        if (got == 0)
            break;
        const TCalibrData d = TCalibrData::FromRecord(bytes);
        InsertCalibr(static_cast<int>(CalibrCount()), d.StartMass(), d.StartAmplitude(),
                     d.EndMass(), d.EndAmplitude(), d.Lambda(), d.DelayTime(), d.ReservedWord(),
                     d.RegistrationTime(), d.MassScale(), d.VisualResolution(), d.BaseIncrement(),
                     d.GroupColor());
    }
    return true;
}

bool SaveCalibrTable() {
    // The new table goes to a temporary file that replaces CalibrData.dat only when every byte
    // is written, so a full disk or a crash during the save never costs the previous table.
    QByteArray content;
    content.reserve(4 + TCalibrData::kRecordSize * static_cast<int>(Table().size()));
    AppendLE<qint32>(content, static_cast<qint32>(Table().size()));
    for (const TCalibrData& d : Table()) {
        const TCalibrData::Record r = d.ToRecord();
        content.append(reinterpret_cast<const char*>(r.data()), r.size());
    }

    // Unbuffered, so that the result of the write is what reached the disk: a buffered short
    // write would only surface (or not) when the buffer is flushed.
    QSaveFile file(WorkFilePath(kFileName));
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written)
        written = file.write(content) == content.size();
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written) {
        ShowWarning(kWriteCaption, kCannotCreate);
        return false;
    }
    return true;
}
