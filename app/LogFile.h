#pragma once

#include <cstddef>

// The program's text log: "%02d:%02d:%02d %s\n" lines with the local time, in log.txt of the
// base folder, emptied at every start. Lines are written one by one, except while realtime
// runs, when they collect in a buffer of our own so that logging does not stall frames. The
// buffer is plain memory written with write(2), so the crash handler can still put the lines
// that were waiting into the file before its own.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes a file already open, then opens `path` (".\log.txt" when null) truncated.
    // A log that cannot be opened leaves logging silently off.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return mFd >= 0; }

    // Appends one finished message as a time-stamped line; `flush` false keeps it buffered.
    void WriteLine(const char* text, bool flush);
    void Flush();

    // The descriptor of the open file after writing out what was buffered, or -1. For the
    // crash handler: it uses only write(2).
    int FlushForCrash();
    int Descriptor() const { return mFd; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    int mFd = -1;
    std::size_t mPending = 0;
    char mBuffer[kBufferSize];
};

extern LogFile gLog;
