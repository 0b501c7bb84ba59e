#include "FuzzTarget.h"

#include <cstring>

namespace {

std::vector<FuzzTarget>& Registry() {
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
