#include "core/logging/LoggingTable.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/ReadWhole.h"
#include "core/files/WorkDir.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"
#include "core/text/LittleEndian.h"

#include <QFile>
#include <QSaveFile>

#include <exception>
#include <utility>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("ktd.dat");

const QString kTableCaption = QStringLiteral("Каротаж");
const QString kChangeCaption = QStringLiteral("Калибровка");
const QString kOpenCaption = QStringLiteral("Чтение файла каротажа");
const QString kReadCaption = QStringLiteral("Чтение файла настройки каротажа");
const QString kWriteCaption = QStringLiteral("Запись файла настройки каротажа");
const QString kSaveCaption = QStringLiteral("Сохранение файла настройки каротажа");

const QString kCannotOpen =
    QStringLiteral("Не удается открыть файл настройки каротажа!\n Файл будет создан заново.");
const QString kCannotCreate = QStringLiteral("Не удается создать файл настройки каротажа!");
const QString kFileEmpty = QStringLiteral("Файл настройки каротажа пуст!");
const QString kReadError = QStringLiteral("Ошибка чтения файла настройки каротажа");
const QString kSaveError = QStringLiteral("Ошибка сохранения настройки каротажа");
const QString kTableFull = QStringLiteral("Превышен лимит записей!");
const QString kInsertError = QStringLiteral("Ошибка вставки записи");
const QString kChangeError = QStringLiteral("Ошибка изменения записи");
const QString kDeleteError = QStringLiteral("Ошибка удаления записи");

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

std::vector<TKarrotData>& Table() {
    static std::vector<TKarrotData> table;
    return table;
}

bool NamesRange(int i) {
    return i >= 0 && i < static_cast<int>(Table().size());
}

// The scales of both masses, start first; false (after the lookup's box) when one is not
// calibrated.
bool CalibratedScales(float startMass, float endMass, float& startScale, float& endScale) {
    startScale = FindMassScale(startMass);
    if (startScale == 0.0f)
        return false;
    endScale = FindMassScale(endMass);
    return endScale != 0.0f;
}

// One field of range i; its zero value for an index that names no range.
template <typename T> T FieldOf(int i, T (TKarrotData::*field)() const) {
    return NamesRange(i) ? (Table()[static_cast<size_t>(i)].*field)() : T{};
}

QString CutText(float value, int decimals, const QLocale& locale) {
    return FormatGeneral(CutDecimals(value, decimals), locale);
}

} // namespace

int KarotCount() {
    return static_cast<int>(Table().size());
}

const TKarrotData& KarotAt(int i) {
    Q_ASSERT(NamesRange(i));
    return Table()[static_cast<size_t>(i)];
}

qint32 KarotColor(int i) {
    return FieldOf(i, &TKarrotData::Color);
}

QString KarotName(int i) {
    return FieldOf(i, &TKarrotData::Name);
}

float KarotEmbedding(int i) {
    return FieldOf(i, &TKarrotData::Embedding);
}

float KarotPercent(int i) {
    return FieldOf(i, &TKarrotData::Percent);
}

float KarotIntensity(int i) {
    return FieldOf(i, &TKarrotData::Intensity);
}

quint8 KarotInKarot(int i) {
    return FieldOf(i, &TKarrotData::InKarot);
}

quint8 KarotInSum(int i) {
    return FieldOf(i, &TKarrotData::InSum);
}

quint32 KarotStartCode(int i) {
    return FieldOf(i, &TKarrotData::StartCode);
}

quint32 KarotEndCode(int i) {
    return FieldOf(i, &TKarrotData::EndCode);
}

bool SetKarotPercent(int i, float value) {
    return NamesRange(i) && Table()[static_cast<size_t>(i)].SetPercent(value);
}

bool SetKarotIntensity(int i, float value) {
    return NamesRange(i) && Table()[static_cast<size_t>(i)].SetIntensity(value);
}

bool InsertKarotRecord(int position, float startMass, float endMass, qint32 resolution,
                       const QString& name, float embedding, qint32 color, float percent,
                       float intensity, quint8 inKarot, quint8 inSum, quint8 reserved) {
    auto& table = Table();
    const int count = KarotCount();
    if (position < 0 || position > count)
        position = count;
    // The logging chart and the spectrum chart have series for 30 ranges only.
    if (count >= kKarotTableLimit) {
        ShowPlain(kTableCaption, kTableFull);
        return false;
    }
    float startScale = 0.0f;
    float endScale = 0.0f;
    if (!CalibratedScales(startMass, endMass, startScale, endScale))
        return false;
    try {
        // The record is built apart and enters the table only whole.
        TKarrotData d;
        const bool accepted = d.SetStartCode(MassToCode(startMass, startScale)) &&
                              d.SetEndCode(MassToCode(endMass, endScale)) &&
                              d.SetStartMass(startMass) && d.SetEndMass(endMass) &&
                              d.SetResolution(resolution) && d.SetColor(color) && d.SetName(name) &&
                              d.SetEmbedding(embedding) && d.SetIntensity(intensity) &&
                              d.SetPercent(percent) && d.SetInKarot(inKarot) && d.SetInSum(inSum) &&
                              d.SetReserved(reserved);
        if (!accepted)
            return false;
        table.insert(table.begin() + position, d);
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kInsertError);
        return false;
    }
}

bool ChangeKarotRecord(int index, float startMass, float endMass, qint32 resolution,
                       const QString& name, qint32 color, float embedding, quint8 inKarot,
                       quint8 inSum) {
    if (!NamesRange(index))
        return false;
    float startScale = 0.0f;
    float endScale = 0.0f;
    if (!CalibratedScales(startMass, endMass, startScale, endScale))
        return false;
    try {
        TKarrotData& d = Table()[static_cast<size_t>(index)];
        d.SetStartMass(startMass);
        d.SetStartCode(MassToCode(startMass, startScale));
        d.SetEndCode(MassToCode(endMass, endScale));
        d.SetEndMass(endMass);
        d.SetResolution(resolution);
        d.SetName(name);
        d.SetColor(color);
        d.SetEmbedding(embedding);
        d.SetInKarot(inKarot);
        d.SetInSum(inSum);
        return true;
    } catch (const std::exception&) {
        ShowError(kChangeCaption, kChangeError);
        return false;
    }
}

bool DeleteKarotRecord(int index) {
    if (!NamesRange(index))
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

bool MoveKarotRecord(int index, int direction, int* selectRow) {
    if (direction != int(KarotMove::Up) && direction != int(KarotMove::Down))
        return false;
    const int count = KarotCount();
    if (count == 0)
        return true;
    if (!NamesRange(index))
        return false;
    const int neighbour = direction == int(KarotMove::Up) ? index - 1 : index + 1;
    if (!NamesRange(neighbour))
        return true;
    auto& table = Table();
    std::swap(table[static_cast<size_t>(index)], table[static_cast<size_t>(neighbour)]);
    if (selectRow)
        *selectRow = neighbour;
    return true;
}

void ClearKarotTable() {
    Table().clear();
}

QStringList KarotGridTexts(int i, const QLocale& locale) {
    if (!NamesRange(i))
        return {};
    const TKarrotData& d = KarotAt(i);
    QStringList texts;
    texts << CutText(d.StartMass(), 3, locale) << CutText(d.EndMass(), 3, locale)
          << QString::number(d.Resolution()) << d.Name() << QString()
          << CutText(d.Embedding(), 3, locale) << QString() << QString()
          << (d.InKarot() == 1 ? kYes : kNo) << (d.InSum() == 1 ? kYes : kNo);
    return texts;
}

TKarotEditorValues KarotEditorValues(int i) {
    TKarotEditorValues v;
    if (!NamesRange(i))
        return v;
    const TKarrotData& d = KarotAt(i);
    v.StartMass = d.StartMass();
    v.EndMass = d.EndMass();
    v.Resolution = d.Resolution();
    v.Name = d.Name();
    v.Color = d.Color();
    v.Embedding = d.Embedding();
    v.InKarotChoice = d.InKarot() != 0 ? 0 : 1;
    v.InSumChoice = d.InSum() != 0 ? 0 : 1;
    return v;
}

bool LoadKarotTable() {
    QFile file(WorkFilePath(kFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(kOpenCaption, kCannotOpen);
        // Only a missing file is created anew; one that exists but cannot be read is left for
        // the operator to look into.
        if (file.exists())
            return true;
        QFile created(file.fileName());
        if (!created.open(QIODevice::WriteOnly)) {
            ShowWarning(kReadCaption, kCannotCreate);
            return false;
        }
        created.close();
        ShowWarning(kReadCaption, kFileEmpty);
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

    unsigned char bytes[TKarrotData::kRecordSize];
    for (qint32 k = 0; k < count; ++k) {
        const int got = ReadWhole(file, reinterpret_cast<char*>(bytes), sizeof bytes);
        if (got < 0) {
            ShowError(kReadCaption, kReadError);
            break;
        }
        if (got == 0)
            break;
        const TKarrotData d = TKarrotData::FromRecord(bytes);
        InsertKarotRecord(KarotCount(), d.StartMass(), d.EndMass(), d.Resolution(), d.Name(),
                          d.Embedding(), d.Color(), d.Percent(), d.Intensity(), d.InKarot(),
                          d.InSum(), d.Reserved());
    }
    return true;
}

bool SaveKarotTable() {
    QByteArray content;
    content.reserve(4 + TKarrotData::kRecordSize * KarotCount());
    AppendLE<qint32>(content, static_cast<qint32>(KarotCount()));
    for (const TKarrotData& d : Table()) {
        const TKarrotData::Record r = d.ToRecord();
        content.append(reinterpret_cast<const char*>(r.data()), r.size());
    }

    // The new table goes to a temporary file that replaces ktd.dat only when every byte is
    // written, so a full disk or a crash during the save never costs the previous table.
    // Unbuffered, so that the result of the write is what reached the disk.
    QSaveFile file(WorkFilePath(kFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ShowWarning(kWriteCaption, kCannotCreate);
        return false;
    }
    if (file.write(content) != content.size() || !file.commit()) {
        file.cancelWriting();
        ShowError(kSaveCaption, kSaveError);
        return false;
    }
    return true;
}
