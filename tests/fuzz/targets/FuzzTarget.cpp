#include "FuzzTarget.h"

#include "core/files/WorkDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

std::vector<FuzzTarget>& Registry() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

} // namespace

void FuzzCheck(bool condition, const char* what) {
    if (!condition)
        throw FuzzInvariantBroken{what};
}

void FuzzCheck(bool condition, const QString& what) {
    if (!condition)
        throw FuzzInvariantBroken{what.toStdString()};
}

FuzzRegistration::FuzzRegistration(const char* name, FuzzEntry entry) {
    Registry().push_back({name, entry});
}

const std::vector<FuzzTarget>& FuzzTargets() {
    return Registry();
}

const FuzzTarget* FindFuzzTarget(const char* name) {
    for (const FuzzTarget& t : Registry()) {
        if (std::strcmp(t.name, name) == 0)
            return &t;
    }
    return nullptr;
}

QString FuzzWorkDir() {
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/diron-fuzz-XXXXXX"));
        SetWorkDir(dir->path());
    }
    return dir->path();
}

void FuzzPutFile(const QString& fileName, const QByteArray& bytes) {
    QFile f(QDir(FuzzWorkDir()).filePath(fileName));
    FuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
              "the input file could not be written");
}

QByteArray FuzzReadFile(const QString& fileName) {
    QFile f(QDir(FuzzWorkDir()).filePath(fileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FuzzRemoveFile(const QString& fileName) {
    QFile::remove(QDir(FuzzWorkDir()).filePath(fileName));
}
