#include "ScopedWorkDir.h"

#include "core/files/WorkDir.h"

namespace {
// Folders alive at once: a fixture replaced by a new one (dir_ = make_unique...) dies after its
// successor was made; the folder from before the first of them comes back with the last.
int gLive = 0;
QString gBefore;
} // namespace

ScopedWorkDir::ScopedWorkDir() : previous_(WorkDir()) {
    if (gLive++ == 0)
        gBefore = previous_;
    SetWorkDir(dir_.path());
}

ScopedWorkDir::~ScopedWorkDir() {
    if (--gLive == 0)
        SetWorkDir(gBefore);
    else if (WorkDir() == dir_.path())
        SetWorkDir(previous_);
}
