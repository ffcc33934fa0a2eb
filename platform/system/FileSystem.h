#pragma once

// The few file-system questions the data layer asks, on real (native) paths.

#include <string>

namespace platform {

// The working directory (no trailing slash); empty when it cannot be read.
std::string GetWorkingDirectory();
// 0 on success, -1 on failure.
int SetWorkingDirectory(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// Creates one folder (not its parents) with the usual permissions; true when it was made.
bool MakeDirectory(const std::string& path);

}  // namespace platform
