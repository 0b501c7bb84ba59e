#include "FuzzTarget.h"

#include <cstring>

namespace {

std::vector<FuzzTarget>& Registry() {
    // A function-local static, so registrations made by other files' static initializers find it
    // built, whatever order those initializers run in.
    static std::vector<FuzzTarget> targets;
    return targets;
}

} // namespace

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

void FuzzCheckFault(const QString& error, const QString& fileName, const QByteArray& text) {
    const QString prefix = fileName + QStringLiteral(", строка ");
    FuzzCheck(error.startsWith(prefix), "a fault does not name the file and a line");
    const qsizetype colon = error.indexOf(QLatin1Char(':'), prefix.size());
    bool ok = false;
    const qsizetype line = error.mid(prefix.size(), colon - prefix.size()).toLongLong(&ok);
    FuzzCheck(ok && line >= 1 && line <= text.count('\n') + 1,
              "a fault names a line the text does not have");
    FuzzCheck(colon > 0 && error.size() > colon + 2, "a fault does not say what is wrong");
}
