#include "app/LogFile.h"

#include <cstring>
#include <ctime>

#include "platform/system/Paths.h"

LogFile gLog;

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const char* path) {
    Close();
    const std::string real = platform::ToNativePath(path ? path : ".\\log.txt");
    mFile = std::fopen(real.c_str(), "w");
    return mFile != nullptr;
}

void LogFile::Close() {
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
}

void LogFile::WriteLine(const char* text, bool flush) {
    if (!mFile) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[4096];
    int n = std::snprintf(line, sizeof line, "%02d:%02d:%02d %s\n", local.tm_hour, local.tm_min,
                          local.tm_sec, text ? text : "");
    if (n < 0) return;
    if (static_cast<size_t>(n) >= sizeof line) {
        // Cut to fit, keeping the line ending so the next line starts on its own.
        n = sizeof line - 1;
        line[n - 1] = '\n';
    }
    std::fwrite(line, 1, static_cast<size_t>(n), mFile);
    if (flush) std::fflush(mFile);
}

int LogFile::Descriptor() const { return mFile ? fileno(mFile) : -1; }
