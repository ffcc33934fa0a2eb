#pragma once

// The few file-system questions the data layer asks, on real (native) paths.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The working directory (no trailing slash); empty when it cannot be read.
std::string GetWorkingDirectory();
// 0 on success, -1 on failure.
int SetWorkingDirectory(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// Creates one folder (not its parents) with the usual permissions; true when it was made.
bool MakeDirectory(const std::string& path);

// Whether a file name matches a pattern of * and ? (compared without case, as the program's
// names are). "*.*" matches every name, also one without a dot.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);
// The names of the regular files (also through links) directly in `folder` that match
// `pattern`, in no particular order; empty when the folder cannot be read.
std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern);
// Removes a folder with everything below it (a link inside is removed, never followed); true
// when nothing of it is left, also when there was none.
bool RemoveFolderTree(const std::string& path);
// Copies a file over `to` (replacing it) and gives the copy the ordinary read-write
// permissions, whatever the source's were. False when the copy failed; a half-written copy
// is removed.
bool CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace platform
