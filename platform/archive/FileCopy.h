#pragma once

// The few file questions and the copy that the crash-report sender's archive handling needs,
// on real (native) paths.

#include <cstdint>
#include <string>

namespace platform {

// True when anything (a file, a folder, a dangling link) is at `path`.
bool PathExists(const std::string& path);

// The size of a regular file that can be opened for reading; false for anything else.
bool ReadableFileSize(const std::string& path, std::uint64_t& size);

// Copies the file at `from` to a new file `to`; fails when `to` exists already (it is never
// overwritten) or the copy cannot be completed, and then leaves no partial copy behind.
bool CopyFileExclusive(const std::string& from, const std::string& to);

}  // namespace platform
