#pragma once

// Text formatting that a signal handler may use: no allocation, no locale, no lock. The crash
// report is written with it while the program's heap and stdio may be in any state.

#include <cstdarg>
#include <cstddef>

namespace platform::crash {

// The printf subset the crash report uses: flags '-' and '0', a field width, a precision for
// strings, the length modifiers l, ll and z, and the conversions d i u x X s c p %. Writes at
// most cap - 1 characters and a terminating zero (nothing when cap is 0); answers the number
// of characters written.
std::size_t SafeFormatV(char* out, std::size_t cap, const char* format, va_list args);
std::size_t SafeFormat(char* out, std::size_t cap, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes all of [data, data + size) to `fd` (retrying after interruptions); false on an error.
bool WriteAll(int fd, const void* data, std::size_t size);

// The crash report's output buffer: pieces of text are formatted behind the pending text and
// written to the file in large blocks. Before a piece is formatted, the pending text is
// written out when a piece of the largest size might not fit any more, so the buffer never
// overflows; a piece longer than kMaxPiece characters is cut.
class ReportBuffer {
public:
    static constexpr std::size_t kSize = 8192;
    static constexpr std::size_t kMaxPiece = 1024;
    // Pending text above this is written out before the next piece (room for a full piece
    // and its terminator always remains).
    static constexpr std::size_t kFlushAbove = kSize - kMaxPiece - 1;

    explicit ReportBuffer(int fd) : mFd(fd) {}
    ReportBuffer(const ReportBuffer&) = delete;
    ReportBuffer& operator=(const ReportBuffer&) = delete;

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintfV(const char* format, va_list args);
    // Writes the pending text; false when a write failed (the text is dropped either way).
    bool Flush();
    std::size_t Pending() const { return mPending; }
    bool Failed() const { return mFailed; }

private:
    int mFd;
    std::size_t mPending = 0;
    bool mFailed = false;
    char mText[kSize];
};

}  // namespace platform::crash
