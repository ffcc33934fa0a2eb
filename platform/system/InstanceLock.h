#pragma once

// The single-instance mutex: an exclusive flock on "<name>.lock" in $XDG_RUNTIME_DIR (or in a
// private folder /tmp/tarnwick-<uid>/ when that is not set). The kernel drops the lock when
// the holder dies, so a crashed saver never locks out the next start.

#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    // Waits up to `waitMs` for another holder to let go. Null when the lock cannot be had in
    // that time or the lock file cannot be opened.
    static std::unique_ptr<InstanceLock> Acquire(const std::string& name, unsigned waitMs);

    // Where the lock file of `name` lives (for logs and tests).
    static std::string LockFilePath(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : mFd(fd) {}
    int mFd;
};

}  // namespace platform
