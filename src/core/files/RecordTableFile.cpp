#include "core/files/RecordTableFile.h"

#include "core/files/PathIsTaken.h"
#include "core/files/ReadWhole.h"
#include "core/files/SaveWholeFile.h"

#include <QFile>

#include <memory>

namespace {

// The open warning for a file that is there: the first line of the table's text (which names
// the file), then what becomes of the file instead of its re-creation.
QString KeptFileText(const QString& cannotOpen) {
    return cannotOpen.section(QLatin1Char('\n'), 0, 0) +
           QStringLiteral("\n Файл не будет перезаписан, пока таблица не изменится.");
}

} // namespace

TTableFileLoad LoadRecordTableFile(const QString& path, int recordSize,
                                   const TRecordFileTexts& texts,
                                   const std::function<void(const unsigned char* record)>& insert) {
    // Read only: loading never writes, so a file that cannot be written (read-only, or locked by
    // a copy being taken) is still read rather than replaced by an empty one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Only a missing file is created anew; one that exists but cannot be read is left for
        // the operator to look into.
        if (PathIsTaken(path)) {
            ShowWarning(texts.OpenCaption, KeptFileText(texts.CannotOpen));
            return TTableFileLoad::Unreadable;
        }
        ShowWarning(texts.OpenCaption, texts.CannotOpen);
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly)) {
            ShowWarning(texts.ReadCaption, texts.CannotCreate);
            return TTableFileLoad::NotCreated;
        }
        created.close();
        if (texts.EmptyBoxWhenCreated)
            ShowWarning(texts.ReadCaption, texts.FileEmpty);
        return TTableFileLoad::Created;
    }

    char countBytes[4];
    const int countRead = ReadWhole(file, countBytes, sizeof countBytes);
    if (countRead < 0) {
        ShowError(texts.ReadCaption, texts.ReadError);
        return TTableFileLoad::Unreadable;
    }
    const qint32 count = countRead == 1 ? ReadLE<qint32>(countBytes) : 0;
    if (count < 1) {
        ShowWarning(texts.ReadCaption, texts.FileEmpty);
        return TTableFileLoad::Read;
    }

    // Whole records only: a short last record ends the reading.
    const auto record = std::make_unique<unsigned char[]>(static_cast<size_t>(recordSize));
    for (qint32 k = 0; k < count; ++k) {
        const int got = ReadWhole(file, reinterpret_cast<char*>(record.get()), recordSize);
        if (got < 0) {
            ShowError(texts.ReadCaption, texts.ReadError);
            return TTableFileLoad::Unreadable;
        }
        if (got == 0)
            break;
        insert(record.get());
    }
    return TTableFileLoad::Read;
}

bool SaveRecordTableFile(const QString& path, const QByteArray& content,
                         const TRecordFileTexts& texts) {
    const TWholeFileSave saved = ReplaceWholeFile(path, content);
    if (saved == TWholeFileSave::Saved)
        return true;
    if (saved == TWholeFileSave::NotOpened || texts.SaveFailCaption.isEmpty())
        ShowWarning(texts.WriteCaption, texts.CannotCreate);
    else
        ShowError(texts.SaveFailCaption, texts.SaveFail);
    return false;
}
