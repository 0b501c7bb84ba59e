/*
 * Keeps the working calibration file and its dated predecessors in one folder. KeepAsDated copies
 * the current file under a name from the time of the calibration it holds. It runs before
 * SaveGasCalibration or RestorePreviousCalibration overwrites that file, and both write through
 * SaveWholeFile. LoadWorkGasCalibration reports an unusable working file in a message box and
 * gives nothing.
 */
#include "core/gascalibration/GasCalibrationStore.h"

#include "core/files/SaveWholeFile.h"
#include "core/files/WorkDir.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/message/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("GasCalibration-");
const QString kSuffix = QStringLiteral(".ini");

// Copies the file at `path` to a dated name beside it.
bool KeepAsDated(const QString& path, QString* error) {
    QFile current(path);
    // No file yet means nothing to keep, which is success.
    if (!current.exists())
        return true;
    if (!current.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: файл не открывается (%2)").arg(path, current.errorString());
        return false;
    }
    const QByteArray bytes = current.readAll();
    // Parsed only to learn its time. An unparsable file, or one without a valid time, is named
    // after its modification time instead.
    const std::optional<TGasCalibration> held = ParseGasCalibration(bytes, path, nullptr);
    const QDateTime time =
        held && held->Time.isValid() ? held->Time : QFileInfo(path).lastModified();
    const QDir dir = QFileInfo(path).dir();
    const QString base = PreviousCalibrationFileName(time);
    QString name = base;
    // On a clash, ".../GasCalibration-…-00.ini" becomes "…-00_2.ini", then "_3", until a free name
    // is found.
    for (int k = 2; QFileInfo::exists(dir.filePath(name)); ++k) {
        QString stem = base;
        stem.chop(kSuffix.size());
        name = stem + QStringLiteral("_%1").arg(k) + kSuffix;
    }
    // The bytes are copied as read, not written again from the parsed calibration.
    if (!SaveWholeFile(dir.filePath(name), bytes)) {
        *error = QStringLiteral("%1: файл не записывается").arg(dir.filePath(name));
        return false;
    }
    return true;
}

} // namespace

QString PreviousCalibrationFileName(const QDateTime& time) {
    // Fixed-width, zero-padded fields make name order follow time order.
    return kPrefix + time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + kSuffix;
}

bool SaveGasCalibration(const QString& path, const TGasCalibration& calibration, bool keepPrevious,
                        QString* error) {
    // Keeping comes first, so a failed copy leaves the working file untouched.
    if (keepPrevious && !KeepAsDated(path, error))
        return false;
    if (!SaveWholeFile(path, GasCalibrationText(calibration))) {
        *error = QStringLiteral("%1: файл не записывается").arg(path);
        return false;
    }
    return true;
}

QStringList PreviousCalibrationFiles(const QString& path) {
    const QDir dir = QFileInfo(path).dir();
    QStringList names =
        dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    // QDir::Name sorts oldest first; reversing gives newest first.
    std::reverse(names.begin(), names.end());
    return names;
}

std::optional<TGasCalibration>
RestorePreviousCalibration(const QString& path, const QString& previousName, QString* error) {
    const QString previous = QFileInfo(path).dir().filePath(previousName);
    QFile file(previous);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: файл не открывается (%2)").arg(previous, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Parsing before anything is written means a malformed kept file changes nothing.
    std::optional<TGasCalibration> calibration = ParseGasCalibration(bytes, previous, error);
    if (!calibration)
        return std::nullopt;
    // The kept file itself stays where it is; the working file is copied aside before being
    // overwritten.
    if (!KeepAsDated(path, error))
        return std::nullopt;
    if (!SaveWholeFile(path, bytes)) {
        *error = QStringLiteral("%1: файл не записывается").arg(path);
        return std::nullopt;
    }
    return calibration;
}

std::optional<TGasCalibration> LoadWorkGasCalibration(bool* present) {
    const QString path = WorkFilePath(kGasCalibrationFileName);
    *present = QFileInfo::exists(path);
    if (!*present)
        return std::nullopt;
    QString error;
    std::optional<TGasCalibration> calibration = LoadGasCalibrationFile(path, &error);
    // Only the box reports the fault; the file is not changed.
    if (!calibration)
        ShowError(QStringLiteral("Калибровка по газу"),
                  error + QStringLiteral("\nКонцентрации рассчитываются по библиотеке газов, "
                                         "без калибровки."));
    return calibration;
}
