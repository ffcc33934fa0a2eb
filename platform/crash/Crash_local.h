#pragma once

// Shared inside platform/crash: everything the handler needs, prepared at start-up into fixed
// storage, and the two writers of the report files.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/crash/CrashInfo.h"
#include "platform/crash/ProcessMaps.h"
#include "platform/crash/SafeFormat.h"

namespace platform::crash {

// The version information of one module, read at start-up (the reader allocates).
struct ModuleVersion {
    static constexpr std::size_t kTextSize = 199;  // the report prints at most 197 characters
    char path[PATH_MAX] = {};
    std::uint64_t inode = 0;
    std::uint16_t fileVersion[4] = {};
    std::uint16_t productVersion[4] = {};
    std::uint32_t flagsMask = 0, flags = 0, fileOs = 0, fileType = 0;
    char company[kTextSize] = {};
    char product[kTextSize] = {};
    char description[kTextSize] = {};
};

struct Prepared {
    static constexpr std::size_t kMaxSenderArgs = 8;
    static constexpr std::size_t kMaxVersions = 16;

    char placeText[256] = {};
    char programPath[PATH_MAX] = {};  // "Unknown" when the system does not say
    char userName[256] = {};
    char osName[128] = {};     // uname's system name
    char osVersion[128] = {};  // uname's release
    char osDetails[512] = {};  // the whole uname line, for the minidump
    std::uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    int processors = 1;
    std::uint16_t processorLevel = 0, processorRevision = 0;
    std::uint32_t cpuVendor[3] = {}, cpuVersion = 0, cpuFeatures = 0, cpuAmdFeatures = 0;
    long utcOffsetSeconds = 0;  // local time = UTC + this, as it was at start-up

    // The report folder with a trailing '/', and the two files in it; empty until set.
    std::atomic<bool> folderReady{false};
    char folder[PATH_MAX] = {};
    char errorLogPath[PATH_MAX + 16] = {};
    char dumpPath[PATH_MAX + 16] = {};

    char senderPath[PATH_MAX] = {};
    char senderArgText[4096] = {};
    char* senderArgv[kMaxSenderArgs + 2] = {};
    char senderCommand[PATH_MAX + 4096] = {};  // as logged after "Calling "
    int (*logDescriptor)() = nullptr;

    ModuleVersion versions[kMaxVersions];
    std::atomic<std::size_t> versionCount{0};
};

Prepared& PreparedState();

// The module's version information recorded at start-up, or null.
const ModuleVersion* FindModuleVersion(const Prepared& state, const char* path, std::uint64_t inode);

// "%d/%d/%d %02d:%02d:%02d" (month, day, year, hour, minute, second) of the local time of
// `unixSeconds`, seconds rounded down to even; empty outside the years 1980 to 2107.
void FormatFileTime(std::int64_t unixSeconds, long utcOffsetSeconds, char* out, std::size_t size);
// Hours, minutes and seconds of the local time now.
void LocalClock(long utcOffsetSeconds, int& hour, int& minute, int& second);

// Writes ERRORLOG.TXT's text through `out`; `modules` has been read for this crash.
void WriteErrorLog(ReportBuffer& out, const CrashInfo& info, const ModuleTable& modules,
                   const Prepared& state);

// Writes CRASH.DMP into `fd`; false when a write failed.
bool WriteMiniDump(int fd, const CrashInfo& info, const ModuleTable& modules, const Prepared& state);

}  // namespace platform::crash
