#include "core/nullline/NullLineTable.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/RecordTableFile.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QMutexLocker>

#include <exception>
#include <vector>

namespace {

const QString kFileName = QStringLiteral("NullLineData.dat");

const QString kTableCaption = QStringLiteral("Нулевая линия");
// The delete and change failures have always carried these captions; operators know the boxes
// by them.
const QString kDeleteCaption = QStringLiteral("Нилевая линия");
const QString kChangeCaption = QStringLiteral("Калибровка");
const QString kReadCaption = QStringLiteral("Чтение файла нулевой линии");
const QString kWriteCaption = QStringLiteral("Запись файла нулевой линии");

const TRecordFileTexts kFileTexts = {
    .OpenCaption = kReadCaption,
    .CannotOpen =
        QStringLiteral("Не удается открыть файл нулевой линии!\n Файл будет создан заново."),
    .ReadCaption = kReadCaption,
    .CannotCreate = QStringLiteral("Не удается создать файл нулевой линии!"),
    .FileEmpty = QStringLiteral("Файл нулевой линии пуст!"),
    .ReadError = QStringLiteral("Ошибка чтения файла"),
    .WriteCaption = kWriteCaption,
};

std::vector<TNullLine>& Table() {
    static std::vector<TNullLine> table;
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

// A mass becomes a code through the calibration range that covers it; an uncovered mass shows
// the coverage box and gives 0.
unsigned CodeOfMass(float mass) {
    return MassToCode(mass, FindMassScale(mass));
}

// The codes come from the masses as given, end mass first; the setter then corrects the masses
// and the codes.
void WriteRange(TNullLine& record, float startMass, float endMass, quint8 subtract) {
    const unsigned endCode = CodeOfMass(endMass);
    const unsigned startCode = CodeOfMass(startMass);
    record.Set(startMass, endMass, float(startCode), float(endCode), subtract);
}

} // namespace

void TNullLine::Set(float startMass, float endMass, float startCode, float endCode,
                    quint8 subtract) {
    subtract_ = subtract;
    startMass_ = startMass > 0.0f ? startMass : 0.05f;
    endMass_ = (endMass > 0.0f && endMass > startMass_) ? endMass : startMass_ + 0.05f;
    startCode_ = (startCode > 0.0f && startCode < 4096.0f) ? startCode : 1.0f;
    endCode_ = (endCode > 0.0f && endCode <= 4096.0f && endCode > startCode_) ? endCode
                                                                              : startCode_ + 1.0f;
}

TNullLine::Record TNullLine::ToRecord() const {
    Record r{};
    WriteLE<float>(r.data() + 0, startMass_);
    WriteLE<float>(r.data() + 4, endMass_);
    WriteLE<float>(r.data() + 8, startCode_);
    WriteLE<float>(r.data() + 12, endCode_);
    r[16] = subtract_;
    return r;
}

TNullLine TNullLine::FromRecord(const unsigned char* bytes) {
    TNullLine d;
    d.startMass_ = ReadLE<float>(bytes + 0);
    d.endMass_ = ReadLE<float>(bytes + 4);
    d.startCode_ = ReadLE<float>(bytes + 8);
    d.endCode_ = ReadLE<float>(bytes + 12);
    d.subtract_ = bytes[16];
    return d;
}

unsigned NullLineCount() {
    return static_cast<unsigned>(Table().size());
}

const TNullLine& NullLineAt(int i) {
    Q_ASSERT(NamesRecord(i));
    return Table()[static_cast<size_t>(i)];
}

int NullLineStartCode(int i) {
    return NamesRecord(i) ? static_cast<int>(NullLineAt(i).StartCode()) : 0;
}

int NullLineEndCode(int i) {
    return NamesRecord(i) ? static_cast<int>(NullLineAt(i).EndCode()) : 0;
}

quint8 NullLineSubtract(int i) {
    return NamesRecord(i) ? NullLineAt(i).Subtract() : 0;
}

bool InsertNullLine(int index, float startMass, float endMass, quint8 subtract) {
    auto& table = Table();
    const int count = static_cast<int>(table.size());
    index = qBound(0, index, count);
    if (count >= kNullLineTableLimit) {
        ShowPlain(kTableCaption, kRecordLimitText);
        return false;
    }
    try {
        TNullLine record;
        WriteRange(record, startMass, endMass, subtract);
        table.insert(table.begin() + index, record);
        FileKeeper().Changed();
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kRecordInsertError);
        return false;
    }
}

bool ChangeNullLine(int index, float startMass, float endMass, quint8 subtract) {
    return ChangeKeptRecord(Table(), FileKeeper(), index, kChangeCaption, [&](TNullLine& d) {
        WriteRange(d, startMass, endMass, subtract);
        return true;
    });
}

bool DeleteNullLine(int index) {
    return DeleteKeptRecord(Table(), FileKeeper(), index, kDeleteCaption);
}

bool MoveNullLine(int index, bool up, int* selectRow) {
    return MoveKeptRecord(Table(), FileKeeper(), index, up, selectRow);
}

void ClearNullLineTable() {
    ClearKeptTable(Table(), FileKeeper());
}

namespace {

// Each record goes through InsertNullLine: the codes are recomputed from the masses and records
// past the sixtieth raise the limit box.
void AppendFileRange(const TNullLine& d) {
    InsertNullLine(static_cast<int>(NullLineCount()), d.StartMass(), d.EndMass(), d.Subtract());
}

} // namespace

bool LoadNullLineTable() {
    return LoadKeptTable<TNullLine>(WorkFilePath(kFileName), kFileTexts, FileKeeper(),
                                    AppendFileRange);
}

bool SaveNullLineTable() {
    return SaveKeptTable(WorkFilePath(kFileName), Table(), FileKeeper(), kFileTexts);
}

void ParseNullLineTable(const QByteArray& bytes) {
    ParseRecordTable<TNullLine>(bytes, kFileTexts, AppendFileRange);
}

QByteArray NullLineTableBytes() {
    return RecordTableContent(Table());
}

void SetNullLine(TCodePackage& package) {
    QMutexLocker lock(&package.PackageLock);
    // The history holds the intensities as stored; "Установить" is only offered after a drop,
    // so no baseline was subtracted from them.
    package.CaptureNullLine();
    for (int i = 0; i < static_cast<int>(NullLineCount()); ++i) {
        if (NullLineSubtract(i) != 0)
            continue;
        const int last = qMin(NullLineEndCode(i), TCodePackage::kTableSize - 1);
        for (int code = NullLineStartCode(i); code <= last; ++code)
            package.NullPoint(code).SetIntensity(0.0f);
    }
}
