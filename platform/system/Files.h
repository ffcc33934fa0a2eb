#pragma once

// Whole-file helpers for the few places that write files the user must never find half
// written (settings, archives) and read small files from outside with a size bound.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes `contents` to a temporary file beside `path`, flushes it to disk, renames it over
// `path` and flushes the folder, so that a crash or power loss leaves either the old file or
// the new one. Missing parent folders are created (mode 0700). On failure `path` is untouched,
// the temporary file is removed and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         std::string* error = nullptr);

// Reads the whole file when it is at most `maxBytes` long. False for a missing, unreadable or
// larger file (`out` is then empty).
bool ReadSmallFile(const std::string& path, std::string& out, std::size_t maxBytes);

// Creates `path` and its missing parents with `mode`; true when the folder exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace platform
