#include "core/logging/KarotNames.h"

#include "core/text/Cp1251.h"
#include "core/text/LittleEndian.h"

#include <QFile>

namespace {

// The 59-byte record of ktd.dat: the fields this reader needs.
constexpr int kRecordSize = 59;
constexpr int kNameOffset = 20;
constexpr int kNameSize = 20;
constexpr int kPercentOffset = 48;
constexpr int kIntensityOffset = 52;

} // namespace

QStringList KarotRangeNames(const QString& ktdPath, QString* error) {
    QFile file(ktdPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be opened (%2)").arg(ktdPath, file.errorString());
        return {};
    }
    const QByteArray data = file.readAll();
    QStringList names;
    if (data.size() < 4)
        return names;
    const qint32 count = ReadLE<qint32>(data.constData());
    for (qint64 k = 0; k < count; ++k) {
        const qint64 offset = 4 + k * kRecordSize;
        if (offset + kRecordSize > data.size())
            break;
        const char* record = data.constData() + offset;
        const float percent = ReadLE<float>(record + kPercentOffset);
        const float intensity = ReadLE<float>(record + kIntensityOffset);
        if (!(percent >= 0.0F && percent < 101.0F) || !(intensity >= 0.0F))
            continue;
        QByteArray name(record + kNameOffset, kNameSize);
        const qsizetype end = name.indexOf('\0');
        if (end >= 0)
            name.truncate(end);
        names.append(FromCp1251(name));
    }
    return names;
}
