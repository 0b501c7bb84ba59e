/*
 * Maps a LAS well's fields to lowercase keys and reads and writes them as UTF-8 key=value lines.
 * Field is the one mapping from key to member; LasWellKeys gives the order LasWellText writes in,
 * and ParseLasWellText sets members through SetLasWellValue, so a key the text leaves out keeps
 * its value in `well`.
 */
#include "core/export/LasWellFile.h"

#include <QFile>

namespace {

// Keys match exactly: "Well" finds nothing.
QString* Field(TLasWell& well, const QString& key) {
    if (key == QLatin1String("company"))
        return &well.Company;
    if (key == QLatin1String("well"))
        return &well.Well;
    if (key == QLatin1String("field"))
        return &well.Field;
    if (key == QLatin1String("location"))
        return &well.Location;
    if (key == QLatin1String("service"))
        return &well.Service;
    if (key == QLatin1String("uwi"))
        return &well.Uwi;
    if (key == QLatin1String("country"))
        return &well.Country;
    return nullptr;
}

} // namespace

QStringList LasWellKeys() {
    return {QStringLiteral("company"),  QStringLiteral("well"),    QStringLiteral("field"),
            QStringLiteral("location"), QStringLiteral("service"), QStringLiteral("uwi"),
            QStringLiteral("country")};
}

bool SetLasWellValue(TLasWell& well, const QString& key, const QString& value) {
    QString* field = Field(well, key);
    if (!field)
        return false;
    *field = value;
    return true;
}

bool ParseLasWellText(const QByteArray& text, TLasWell& well, QString* error) {
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Split at the first '=', so "well=A=1" sets "A=1"; without one, left(-1) is the whole
        // line, refused just below.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        // Stops at the first bad line; members set by earlier lines stay changed in `well`.
        if (equals < 0 || !SetLasWellValue(well, key, line.mid(equals + 1).trimmed())) {
            if (error)
                *error = equals < 0 ? QStringLiteral("line %1: not a key=value line").arg(n + 1)
                                    : QStringLiteral("line %1: unknown key '%2' (known: %3)")
                                          .arg(n + 1)
                                          .arg(key, LasWellKeys().join(QStringLiteral(", ")));
            return false;
        }
    }
    return true;
}

QByteArray LasWellText(const TLasWell& well) {
    // A copy, because Field takes a non-const well.
    TLasWell copy = well;
    QByteArray text;
    for (const QString& key : LasWellKeys()) {
        // Newlines become spaces so each value stays on its own line; trimmed, as the parser trims
        // it on reading back.
        const QString value =
            QString(*Field(copy, key)).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += (key + QLatin1Char('=') + value.trimmed()).toUtf8() + '\n';
    }
    return text;
}

bool ReadLasWellFile(const QString& path, TLasWell& well, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be opened (%2)").arg(path, file.errorString());
        return false;
    }
    QString why;
    if (!ParseLasWellText(file.readAll(), well, &why)) {
        if (error)
            *error = QStringLiteral("%1, %2").arg(path, why);
        return false;
    }
    return true;
}
