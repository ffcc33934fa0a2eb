#pragma once

#include <cstdio>
#include <string>

// The program's text log: "%02d:%02d:%02d %s\n" lines with the local time, in log.txt of the
// base folder, emptied at every start. Lines are flushed one by one, except while realtime
// runs, so that logging does not stall frames.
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
    bool IsOpen() const { return mFile != nullptr; }

    // Appends one finished message as a time-stamped line; `flush` false keeps it buffered.
    void WriteLine(const char* text, bool flush);

    // The descriptor of the open file, or -1; the crash handler writes its last line there.
    int Descriptor() const;

private:
    std::FILE* mFile = nullptr;
};

extern LogFile gLog;
