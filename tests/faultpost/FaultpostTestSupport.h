#pragma once

// Faultpost's tests: its resources installed for the time of a test, a report folder of files,
// recording stand-ins for the programs it starts (xdg-email, dbus-send), and a look into the
// archives it writes.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "faultpost/ReportFiles.h"
#include "platform/res/Resources.h"
#include "tests/support/TestSupport.h"

namespace fptest {

// The program the dialog tests take for the crashed one: Faultpost itself, built beside the
// tests, with its version block and icon.
inline constexpr const char* kCrashedName = "faultpost";
inline constexpr const char* kCrashedTitle = "Faultpost crash report sender";

// Installs Faultpost's resource table while it lives (the saver's comes back after).
class FaultpostResourcesScope {
public:
    FaultpostResourcesScope();
    ~FaultpostResourcesScope();
    FaultpostResourcesScope(const FaultpostResourcesScope&) = delete;
    FaultpostResourcesScope& operator=(const FaultpostResourcesScope&) = delete;

private:
    const res::ResourceTable* mPrevious;
};

// A program of the given name, put first on PATH while the object lives, that records its
// arguments (one per line) in record.txt beside it and exits with `exitCode`.
class RecordingProgram {
public:
    explicit RecordingProgram(const std::string& name, int exitCode = 0);
    ~RecordingProgram();
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    // The arguments of the last run; none when it did not run (within `timeoutMs`).
    std::optional<std::vector<std::string>> WaitForRecord(int timeoutMs = 5000) const;
    bool Ran() const;

private:
    testsupport::TempDir mDir;
    std::string mSavedPath;
};

// Writes `size` bytes (a repeating pattern, or random-looking bytes when `noisy`).
void WriteFileOfSize(const std::string& path, std::size_t size, bool noisy = false);

// The archive as python's zipfile reads it: its entry names in order, once every entry's CRC
// checked out. None when it is no valid zip file (or python3 is missing).
std::optional<std::vector<std::string>> ZipEntries(const std::string& zipPath);
// The bytes of one entry.
std::string ZipEntryBytes(const std::string& zipPath, const std::string& entry);

// The running test program's file.
std::string ThisProgramPath();

}  // namespace fptest
