#include "platform/system/InstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// A name is one file name; anything that could climb out of the folder is replaced.
std::string SafeFileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

// Our own folder, not one someone else made for us to use.
bool UsableFolder(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (::lstat(dir.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// $XDG_RUNTIME_DIR is made for us by the session; the fallback under /tmp is shared ground and
// has to be checked before use.
std::string LockFolder(bool* shared = nullptr) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    bool fallback = !(runtime && runtime[0] == '/');
    if (shared) *shared = fallback;
    return fallback ? "/tmp/tarnwick-" + std::to_string(::getuid()) : std::string(runtime);
}

}  // namespace

std::string InstanceLock::LockFilePath(const std::string& name) {
    return LockFolder() + "/" + SafeFileName(name) + ".lock";
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name, unsigned waitMs) {
    bool shared = false;
    std::string folder = LockFolder(&shared);
    if (shared && !UsableFolder(folder)) return nullptr;
    // O_CLOEXEC: a program we start (Faultpost) must not inherit the lock and keep it alive.
    int fd = ::open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return nullptr;
}

InstanceLock::~InstanceLock() {
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
}

}  // namespace platform
