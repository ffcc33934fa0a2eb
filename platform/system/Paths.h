#pragma once

#include <string>
#include <string_view>

namespace platform {

// Program paths keep their designed form (relative, backslashes, compared without case);
// only the file layer turns them into real paths. Backslashes become slashes; a leading
// ".\" is dropped.
std::string ToNativePath(std::string_view designedPath);

// The running program's file (from /proc/self/exe) and the folder that holds it, without a
// trailing slash. Empty when the system does not say.
std::string ExecutablePath();
std::string ExecutableDir();

}  // namespace platform
