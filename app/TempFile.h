#pragma once

// A private temporary file: a fresh name in the system's temporary folder, created empty and
// readable by its owner only, and removed when the object goes. Copy and paste pass the
// scene's clipboard data through one, so no other user or process can place or read a file
// under a name we would use.

#include <string>

class TempFile {
public:
    // `tag` becomes part of the name. Path() is empty when no file could be made.
    explicit TempFile(const char* tag);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return mPath; }
    bool IsValid() const { return !mPath.empty(); }

private:
    std::string mPath;
};
