#pragma once

// A stand-in for a program the editor starts (the desktop's opener by default), first on PATH
// while it lives: it writes each argument it was given on a line of its own into a record file.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace testsupport {

class RecordingOpener {
public:
    explicit RecordingOpener(const std::string& name = "xdg-open")
        : mRecord(mDir.File("opened.txt")), mOldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const std::string script = mDir.File(name);
        WriteWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + mRecord + "'\n");
        chmod(script.c_str(), 0755);
        setenv("PATH", (mDir.Path() + ":" + mOldPath).c_str(), 1);
    }
    ~RecordingOpener() { setenv("PATH", mOldPath.c_str(), 1); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The lines recorded so far, waiting up to two seconds for `count` of them.
    std::vector<std::string> Lines(std::size_t count) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 200; ++i) {
            lines.clear();
            const std::string text = ReadWholeFile(mRecord);
            std::size_t start = 0;
            for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
                lines.push_back(text.substr(start, end - start));
                start = end + 1;
            }
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }
    std::string Folder() const { return mDir.Path(); }

private:
    TempDir mDir;
    std::string mRecord;
    std::string mOldPath;
};

}  // namespace testsupport
