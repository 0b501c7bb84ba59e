#include "core/nullline/NullLineTable.h"

#include "core/calibration/CalibrPoints.h"
#include "core/files/KeptTable.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QMutexLocker>

#include <exception>

namespace {

const QString kTableCaption = QStringLiteral("Нулевая линия");
// The delete and change failures have always carried these captions; operators know the boxes
// by them.
const QString kDeleteCaption = QStringLiteral("Нилевая линия");
const QString kChangeCaption = QStringLiteral("Калибровка");

TKeptTable<TNullLine>& Table() {
    static TKeptTable<TNullLine> table(QStringLiteral("NullLineData.dat"),
                                       RecordFileTexts(QStringLiteral("нулевой линии")));
    return table;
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
    return static_cast<unsigned>(Table().Count());
}

const TNullLine& NullLineAt(int i) {
    return Table().At(i);
}

int NullLineStartCode(int i) {
    return static_cast<int>(Table().Field(i, &TNullLine::StartCode));
}

int NullLineEndCode(int i) {
    return static_cast<int>(Table().Field(i, &TNullLine::EndCode));
}

quint8 NullLineSubtract(int i) {
    return Table().Field(i, &TNullLine::Subtract);
}

bool InsertNullLine(int index, float startMass, float endMass, quint8 subtract) {
    const int count = Table().Count();
    index = qBound(0, index, count);
    if (count >= kNullLineTableLimit) {
        ShowPlain(kTableCaption, kRecordLimitText);
        return false;
    }
    try {
        TNullLine record;
        WriteRange(record, startMass, endMass, subtract);
        Table().Insert(index, record);
        return true;
    } catch (const std::exception&) {
        ShowError(kTableCaption, kRecordInsertError);
        return false;
    }
}

bool ChangeNullLine(int index, float startMass, float endMass, quint8 subtract) {
    return Table().Change(index, kChangeCaption, [&](TNullLine& d) {
        WriteRange(d, startMass, endMass, subtract);
        return true;
    });
}

bool DeleteNullLine(int index) {
    return Table().Delete(index, kDeleteCaption);
}

bool MoveNullLine(int index, bool up, int* selectRow) {
    return Table().Move(index, up, selectRow);
}

void ClearNullLineTable() {
    Table().Clear();
}

namespace {

// Each record goes through InsertNullLine: the codes are recomputed from the masses and records
// past the sixtieth raise the limit box.
void AppendFileRange(const TNullLine& d) {
    InsertNullLine(static_cast<int>(NullLineCount()), d.StartMass(), d.EndMass(), d.Subtract());
}

} // namespace

bool LoadNullLineTable() {
    return Table().Load(AppendFileRange);
}

bool SaveNullLineTable() {
    return Table().Save();
}

void ParseNullLineTable(const QByteArray& bytes) {
    Table().Parse(bytes, AppendFileRange);
}

QByteArray NullLineTableBytes() {
    return Table().Bytes();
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
