/*
 * Opens a pseudo-terminal whose master descriptor the simulator uses without blocking, while the
 * program opens the slave path. The slave path can also be reached through an optional symlink.
 * Open may be called again to replace the terminal, and each time the link is swapped over to the
 * new slave in one rename. On destruction the link is removed only if it still points at this
 * port's slave.
 */
#include "PtyPort.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
// Built straight after the failing call, before anything else can overwrite errno.
std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}
} // namespace

PtyPort::PtyPort(std::string linkPath) : linkPath_(std::move(linkPath)) {
    if (linkPath_.empty())
        return;
    // Never replace a file that is not a link of ours.
    struct stat st {};
    // A missing path passes; an existing link is replaced later by Open.
    if (lstat(linkPath_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw std::runtime_error(linkPath_ + " exists and is not a symbolic link");
}

PtyPort::~PtyPort() {
    Close();
    RemoveLink();
}

void PtyPort::Open() {
    Close();
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        throw SystemError("posix_openpt");
    if (grantpt(fd_) != 0 || unlockpt(fd_) != 0)
        throw SystemError("grantpt/unlockpt");
    const char* name = ptsname(fd_);
    if (name == nullptr)
        throw SystemError("ptsname");
    slavePath_ = name;

    // Raw bytes both ways, no echo, until the program sets the line up itself.
    const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0)
        throw SystemError("open " + slavePath_);
    termios tio{};
    // If the attributes cannot be read, the slave keeps its defaults and Open still succeeds.
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(slave, TCSANOW, &tio);
    }
    close(slave);

    const int flags = fcntl(fd_, F_GETFL);
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    UpdateLink();
}

void PtyPort::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

void PtyPort::UpdateLink() {
    if (linkPath_.empty())
        return;
    // Replace the link in one step, so that it never dangles or is missing.
    const std::string temporary = linkPath_ + ".new." + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(slavePath_.c_str(), temporary.c_str()) != 0)
        throw SystemError("symlink " + temporary);
    if (rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        unlink(temporary.c_str());
        throw SystemError("rename to " + linkPath_);
    }
}

void PtyPort::RemoveLink() {
    if (linkPath_.empty())
        return;
    char target[4096];
    // readlink does not terminate the text, hence one byte kept free and the terminator below.
    const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n < 0)
        return;
    target[n] = '\0';
    // A link that now points at another slave is left alone.
    if (slavePath_ == target)
        unlink(linkPath_.c_str());
}

} // namespace sim
