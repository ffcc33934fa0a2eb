#include "app/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/system/Paths.h"

LogFile gLog;

namespace {

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a full disk loses log lines, never the program
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const char* path) {
    Close();
    const std::string real = platform::ToNativePath(path ? path : ".\\log.txt");
    mFd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return mFd >= 0;
}

void LogFile::Close() {
    if (mFd < 0) return;
    Flush();
    ::close(mFd);
    mFd = -1;
}

void LogFile::WriteLine(const char* text, bool flush) {
    if (mFd < 0) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[4096];
    int n = std::snprintf(line, sizeof line, "%02d:%02d:%02d %s\n", local.tm_hour, local.tm_min,
                          local.tm_sec, text ? text : "");
    if (n < 0) return;
    if (static_cast<std::size_t>(n) >= sizeof line) {
        // Cut to fit, keeping the line ending so the next line starts on its own.
        n = sizeof line - 1;
        line[n - 1] = '\n';
    }
    const auto size = static_cast<std::size_t>(n);
    if (mPending + size > kBufferSize) Flush();
    std::memcpy(mBuffer + mPending, line, size);
    mPending += size;
    if (flush) Flush();
}

void LogFile::Flush() {
    if (mFd < 0 || mPending == 0) return;
    WriteAll(mFd, mBuffer, mPending);
    mPending = 0;
}

int LogFile::FlushForCrash() {
    if (mFd < 0) return -1;
    // Taken before writing, so that a crash inside this very write cannot repeat the lines.
    const std::size_t pending = mPending;
    mPending = 0;
    if (pending <= kBufferSize) WriteAll(mFd, mBuffer, pending);
    return mFd;
}
