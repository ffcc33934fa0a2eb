#include "platform/crash/SafeMemory.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::crash {
namespace {

// process_vm_readv on ourselves answers EFAULT for unreadable memory instead of faulting. Some
// sandboxes forbid it; then a pipe does the same: write(2) from an unreadable address fails
// with EFAULT, and what was written is read back.
std::atomic<bool> gVmReadForbidden{false};
int gPipe[2] = {-1, -1};

bool CopyThroughPipe(char* out, std::uintptr_t address, std::size_t size) {
    constexpr std::size_t kChunk = 4096;  // atomic pipe writes; the pipe holds far more
    if (gPipe[0] < 0) return false;
    while (size > 0) {
        const std::size_t chunk = size < kChunk ? size : kChunk;
        ssize_t written;
        do {
            written = ::write(gPipe[1], reinterpret_cast<const void*>(address), chunk);
        } while (written < 0 && errno == EINTR);
        std::size_t drained = 0;
        while (written > 0 && drained < static_cast<std::size_t>(written)) {
            ssize_t n = ::read(gPipe[0], out + drained, static_cast<std::size_t>(written) - drained);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            drained += static_cast<std::size_t>(n);
        }
        if (written != static_cast<ssize_t>(chunk)) return false;
        out += chunk;
        address += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace

void PrepareSafeMemory() {
    if (gPipe[0] >= 0) return;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
}

bool SafeCopy(void* out, std::uintptr_t address, std::size_t size) {
    if (size == 0) return true;
    if (address + size < address) return false;
    if (!gVmReadForbidden.load(std::memory_order_relaxed)) {
        iovec local{out, size};
        iovec remote{reinterpret_cast<void*>(address), size};
        ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (n >= 0) return static_cast<std::size_t>(n) == size;
        if (errno == EFAULT || errno == ESRCH) return false;
        if (errno != ENOSYS && errno != EPERM && errno != EACCES) return false;
        gVmReadForbidden.store(true, std::memory_order_relaxed);
    }
    return CopyThroughPipe(static_cast<char*>(out), address, size);
}

}  // namespace platform::crash
