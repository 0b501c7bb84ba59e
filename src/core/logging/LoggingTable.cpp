/*
 * Keeps the logging ranges in one table that is built on first use and bound to ktd.dat, and
 * offers free functions to read fields, insert, change, delete, move and format rows for the grid
 * and the editors. An insert checks the limit first, then looks up both masses' calibration
 * scales, then builds a record whose setters may refuse it, and only a whole record enters the
 * table. Loading and parsing feed each file record back through InsertKarotRecord, so the stored
 * codes are replaced by codes from the current calibration. Changes and real moves mark the table
 * changed, which decides whether a later save rewrites the file.
 */
#include "core/logging/LoggingTable.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/KeptTable.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <exception>

namespace {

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

// A function-local static, so every function below shares the one table and its file name and box
// texts.
TKeptTable<TKarrotData>& Table() {
    static TKeptTable<TKarrotData> table(QStringLiteral("ktd.dat"), kFileTexts);
    return table;
}

// Each function here that indexes Records() directly or formats a row checks this first.
bool NamesRange(int i) {
    return Table().Names(i);
}

// The scales of both masses, start first; false (after the lookup's box) when one is not
// calibrated.
bool CalibratedScales(float startMass, float endMass, float& startScale, float& endScale) {
    // The start mass is looked up first, so when it is not covered only its box appears and the
    // end mass is never looked up.
    startScale = FindMassScale(startMass);
    if (startScale == 0.0f)
        return false;
    endScale = FindMassScale(endMass);
    return endScale != 0.0f;
}

// The value is truncated before formatting, so the text keeps the cut digits instead of rounding
// them up.
QString CutText(float value, int decimals, const QLocale& locale) {
    return FormatGeneral(CutDecimals(value, decimals), locale);
}

} // namespace

int KarotCount() {
    return Table().Count();
}

const TKarrotData& KarotAt(int i) {
    return Table().At(i);
}

// Field does its own range check, so these readers need no NamesRange guard.
qint32 KarotColor(int i) {
    return Table().Field(i, &TKarrotData::Color);
}

QString KarotName(int i) {
    return Table().Field(i, &TKarrotData::Name);
}

float KarotEmbedding(int i) {
    return Table().Field(i, &TKarrotData::Embedding);
}

float KarotPercent(int i) {
    return Table().Field(i, &TKarrotData::Percent);
}

float KarotIntensity(int i) {
    return Table().Field(i, &TKarrotData::Intensity);
}

quint8 KarotInKarot(int i) {
    return Table().Field(i, &TKarrotData::InKarot);
}

quint8 KarotInSum(int i) {
    return Table().Field(i, &TKarrotData::InSum);
}

quint32 KarotStartCode(int i) {
    return Table().Field(i, &TKarrotData::StartCode);
}

quint32 KarotEndCode(int i) {
    return Table().Field(i, &TKarrotData::EndCode);
}

bool SetKarotPercent(int i, float value) {
    // The && short-circuit means Records() is indexed only after the index is known to be valid,
    // and the setter's refusal becomes the result.
    return NamesRange(i) && Table().Records()[static_cast<size_t>(i)].SetPercent(value);
}

bool SetKarotIntensity(int i, float value) {
    return NamesRange(i) && Table().Records()[static_cast<size_t>(i)].SetIntensity(value);
}

bool InsertKarotRecord(int position, float startMass, float endMass, qint32 resolution,
                       const QString& name, float embedding, qint32 color, float percent,
                       float intensity, quint8 inKarot, quint8 inSum, quint8 reserved) {
    const int count = KarotCount();
    // Both a negative and a too-large position append: with count 5, position -1 and position 9
    // both become 5.
    if (position < 0 || position > count)
        position = count;
    // The logging chart and the spectrum chart have series for 30 ranges only.
    if (count >= kKarotTableLimit) {
        // The full-table box is shown before any calibration lookup, so a full table never raises
        // a coverage box.
        ShowPlain(kTableCaption, kRecordLimitText);
        return false;
    }
    float startScale = 0.0f;
    float endScale = 0.0f;
    // An uncovered mass returns here with its box already shown, and no record is built.
    if (!CalibratedScales(startMass, endMass, startScale, endScale))
        return false;
    try {
        // The record is built apart and enters the table only whole.
        TKarrotData d;
        // The codes come from the masses as passed, before SetStartMass and SetEndMass can clamp
        // them. The chain stops at the first refused setter, so a refused percent leaves the later
        // setters unrun and d is discarded.
        const bool accepted = d.SetStartCode(MassToCode(startMass, startScale)) &&
                              d.SetEndCode(MassToCode(endMass, endScale)) &&
                              d.SetStartMass(startMass) && d.SetEndMass(endMass) &&
                              d.SetResolution(resolution) && d.SetColor(color) && d.SetName(name) &&
                              d.SetEmbedding(embedding) && d.SetIntensity(intensity) &&
                              d.SetPercent(percent) && d.SetInKarot(inKarot) && d.SetInSum(inSum) &&
                              d.SetReserved(reserved);
        if (!accepted)
            return false;
        // Inside the try, so an exception from Insert is reported by the same box as one from
        // building the record.
        Table().Insert(position, d);
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kRecordInsertError);
        return false;
    }
}

bool ChangeKarotRecord(int index, float startMass, float endMass, qint32 resolution,
                       const QString& name, qint32 color, float embedding, quint8 inKarot,
                       quint8 inSum) {
    // The index is checked first, so a change on a missing row shows no calibration box.
    if (!NamesRange(index))
        return false;
    float startScale = 0.0f;
    float endScale = 0.0f;
    if (!CalibratedScales(startMass, endMass, startScale, endScale))
        return false;
    // The table is marked changed before any field is written, so even a partly applied change
    // makes the next save write the file. The setters' results are ignored here: a refused value
    // keeps the field it would have replaced.
    Table().MarkChanged();
    try {
        TKarrotData& d = Table().Records()[static_cast<size_t>(index)];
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
    return Table().Delete(index, kTableCaption);
}

bool MoveKarotRecord(int index, int direction, int* selectRow) {
    // Only 0 and 1 are accepted; for example, direction 2 fails even on an empty table.
    if (direction != int(KarotMove::Up) && direction != int(KarotMove::Down))
        return false;
    const int count = KarotCount();
    // An empty table succeeds for any index, before the index is checked.
    if (count == 0)
        return true;
    if (!NamesRange(index))
        return false;
    // Up on the first range and down on the last change nothing and succeed.
    const int neighbour = direction == int(KarotMove::Up) ? index - 1 : index + 1;
    // The table is marked changed only on a real exchange, so a move that does nothing cannot make
    // a save overwrite a file that could not be read.
    if (SwapRecords(Table().Records(), index, neighbour, selectRow))
        Table().MarkChanged();
    return true;
}

void ClearKarotTable() {
    Table().Clear();
}

QStringList KarotGridTexts(int i, const QLocale& locale) {
    if (!NamesRange(i))
        return {};
    const TKarrotData& d = KarotAt(i);
    QStringList texts;
    // Ten texts for columns 0 to 9, with empty texts at 4, 6 and 7. The resolution is written
    // without the locale, while the cut masses and the embedding use it.
    texts << CutText(d.StartMass(), 3, locale) << CutText(d.EndMass(), 3, locale)
          << QString::number(d.Resolution()) << d.Name() << QString()
          << CutText(d.Embedding(), 3, locale) << QString() << QString()
          << (d.InKarot() == 1 ? kYes : kNo) << (d.InSum() == 1 ? kYes : kNo);
    return texts;
}

TKarotEditorValues KarotEditorValues(int i) {
    // An index that names no range returns the defaults: zeros, an empty name, and both choices at
    // 1 ("Нет").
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
    // The test here is != 0, so a flag of 2 gives choice 0 here, while the grid's == 1 test shows
    // "Нет" for it.
    v.InKarotChoice = d.InKarot() != 0 ? 0 : 1;
    v.InSumChoice = d.InSum() != 0 ? 0 : 1;
    return v;
}

namespace {

// Each record goes through InsertKarotRecord: the codes are recomputed, refused records are
// skipped.
void AppendFileRange(const TKarrotData& d) {
    // Each record is appended at the current count, so file order is kept. The file's percent,
    // intensity and reserved values go through the same setters, and the result is ignored, so a
    // refused record is simply skipped.
    InsertKarotRecord(KarotCount(), d.StartMass(), d.EndMass(), d.Resolution(), d.Name(),
                      d.Embedding(), d.Color(), d.Percent(), d.Intensity(), d.InKarot(), d.InSum(),
                      d.Reserved());
}

} // namespace

bool LoadKarotTable() {
    return Table().Load(AppendFileRange);
}

bool SaveKarotTable() {
    return Table().Save();
}

void ParseKarotTable(const QByteArray& bytes) {
    Table().Parse(bytes, AppendFileRange);
}

QByteArray KarotTableBytes() {
    return Table().Bytes();
}
