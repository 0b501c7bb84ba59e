#include "core/logging/LoggingTable.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/RecordTableFile.h"
#include "core/files/WorkDir.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <exception>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("ktd.dat");

const QString kTableCaption = QStringLiteral("Каротаж");
const QString kChangeCaption = QStringLiteral("Калибровка");

// A missing ktd.dat is created and reported empty; a save that fails after the file was opened
// has its own error box.
const TRecordFileTexts kFileTexts = {
    .OpenCaption = QStringLiteral("Чтение файла каротажа"),
    .CannotOpen =
        QStringLiteral("Не удается открыть файл настройки каротажа!\n Файл будет создан заново."),
    .ReadCaption = QStringLiteral("Чтение файла настройки каротажа"),
    .CannotCreate = QStringLiteral("Не удается создать файл настройки каротажа!"),
    .FileEmpty = QStringLiteral("Файл настройки каротажа пуст!"),
    .ReadError = QStringLiteral("Ошибка чтения файла настройки каротажа"),
    .EmptyBoxWhenCreated = true,
    .WriteCaption = QStringLiteral("Запись файла настройки каротажа"),
    .SaveFailCaption = QStringLiteral("Сохранение файла настройки каротажа"),
    .SaveFail = QStringLiteral("Ошибка сохранения настройки каротажа"),
};

const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

std::vector<TKarrotData>& Table() {
    static std::vector<TKarrotData> table;
    return table;
}

// The file is kept while it could not be read and the table has not changed since.
TTableFileKeeper& FileKeeper() {
    static TTableFileKeeper keeper;
    return keeper;
}

bool NamesRange(int i) {
    return IsRecordIndex(Table(), i);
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
        ShowPlain(kTableCaption, kRecordLimitText);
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
        FileKeeper().Changed();
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kRecordInsertError);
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
    FileKeeper().Changed();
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
        ShowError(kChangeCaption, kRecordChangeError);
        return false;
    }
}

bool DeleteKarotRecord(int index) {
    return DeleteKeptRecord(Table(), FileKeeper(), index, kTableCaption);
}

bool MoveKarotRecord(int index, int direction, int* selectRow) {
    if (direction != int(KarotMove::Up) && direction != int(KarotMove::Down))
        return false;
    const int count = KarotCount();
    if (count == 0)
        return true;
    if (!NamesRange(index))
        return false;
    // Up on the first range and down on the last change nothing and succeed.
    const int neighbour = direction == int(KarotMove::Up) ? index - 1 : index + 1;
    if (SwapRecords(Table(), index, neighbour, selectRow))
        FileKeeper().Changed();
    return true;
}

void ClearKarotTable() {
    ClearKeptTable(Table(), FileKeeper());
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

namespace {

// Each record goes through InsertKarotRecord: the codes are recomputed, refused records are
// skipped.
void AppendFileRange(const TKarrotData& d) {
    InsertKarotRecord(KarotCount(), d.StartMass(), d.EndMass(), d.Resolution(), d.Name(),
                      d.Embedding(), d.Color(), d.Percent(), d.Intensity(), d.InKarot(), d.InSum(),
                      d.Reserved());
}

} // namespace

bool LoadKarotTable() {
    return LoadKeptTable<TKarrotData>(WorkFilePath(kFileName), kFileTexts, FileKeeper(),
                                      AppendFileRange);
}

bool SaveKarotTable() {
    return SaveKeptTable(WorkFilePath(kFileName), Table(), FileKeeper(), kFileTexts);
}

void ParseKarotTable(const QByteArray& bytes) {
    ParseRecordTable<TKarrotData>(bytes, kFileTexts, AppendFileRange);
}

QByteArray KarotTableBytes() {
    return RecordTableContent(Table());
}
