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

    // The count and then the whole records up to it, as far as the file holds them; the bytes
    // read go to the parser before a read error's box, so the records read before it are kept.
    QByteArray bytes(4, '\0');
    const int countRead = ReadWhole(file, bytes.data(), 4);
    if (countRead < 0) {
        ShowError(texts.ReadCaption, texts.ReadError);
        return TTableFileLoad::Unreadable;
    }
    const qint32 count = countRead == 1 ? ReadLE<qint32>(bytes.constData()) : 0;
    bool readError = false;
    if (count >= 1) {
        const auto record = std::make_unique<char[]>(static_cast<size_t>(recordSize));
        for (qint32 k = 0; k < count; ++k) {
            const int got = ReadWhole(file, record.get(), recordSize);
            readError = got < 0;
            if (got != 1)
                break;
            bytes.append(record.get(), recordSize);
        }
    } else {
        bytes.clear();
    }
    ParseRecordTableBytes(bytes, recordSize, texts, insert);
    if (readError) {
        ShowError(texts.ReadCaption, texts.ReadError);
        return TTableFileLoad::Unreadable;
    }
    return TTableFileLoad::Read;
}

void ParseRecordTableBytes(const QByteArray& bytes, int recordSize, const TRecordFileTexts& texts,
                           const std::function<void(const unsigned char* record)>& insert) {
    const qint32 count = bytes.size() >= 4 ? ReadLE<qint32>(bytes.constData()) : 0;
    if (count < 1) {
        ShowWarning(texts.ReadCaption, texts.FileEmpty);
        return;
    }
    // Whole records only: a short last record ends the reading.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 whole = (bytes.size() - 4) / recordSize;
    const qint64 present = qMin<qint64>(count, whole);
    for (qint64 k = 0; k < present; ++k)
        insert(data + 4 + k * recordSize);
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

TRecordFileTexts RecordFileTexts(const QString& ofWhat) {
    const QString readCaption = QStringLiteral("Чтение файла ") + ofWhat;
    return {
        .OpenCaption = readCaption,
        .CannotOpen = QStringLiteral("Не удается открыть файл ") + ofWhat +
                      QStringLiteral("!\n Файл будет создан заново."),
        .ReadCaption = readCaption,
        .CannotCreate = QStringLiteral("Не удается создать файл ") + ofWhat + QStringLiteral("!"),
        .FileEmpty = QStringLiteral("Файл ") + ofWhat + QStringLiteral(" пуст!"),
        .ReadError = QStringLiteral("Ошибка чтения файла"),
        .WriteCaption = QStringLiteral("Запись файла ") + ofWhat,
    };
}
