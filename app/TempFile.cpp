/*
 * Creates an empty, uniquely named file and keeps its path, which stays empty on failure so that
 * the destructor removes only a file made here.
 */
#include "app/TempFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

TempFile::TempFile(const char* tag) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = (folder && *folder) ? folder : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "tarnwick-";
    pattern += tag;
    pattern += "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkstemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    name.push_back('\0');
    const int fd = mkstemp(name.data());  // created 0600, the name unique
    if (fd < 0) return;
    close(fd);
    mPath = name.data();
}

TempFile::~TempFile() {
    if (!mPath.empty()) std::remove(mPath.c_str());
}
