#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace testsupport {

// A program started by a test with its own environment changes and working folder.
class ChildProcess {
public:
    // `env` entries are set (an empty value removes the variable) on top of this process's.
    // A non-empty `outputPath` receives the program's standard output and standard error.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {},
                 const std::string& workDir = "", const std::string& outputPath = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return mPid > 0; }
    int Pid() const { return mPid; }
    // True when the program ended within the time; `code` is its exit status or 128 + signal.
    bool Wait(int timeoutMs, int* code);
    void Kill();

private:
    int mPid = -1;
};

// An Xvfb server on a free display number, for tests that need a real X display.
class VirtualDisplay {
public:
    VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    bool Ok() const { return !mName.empty(); }
    const std::string& Name() const { return mName; }  // ":N"
    // The whole screen as the server shows it, through ImageMagick's import; false when import
    // is missing or fails.
    bool Capture(img::Image& out) const;
    // Ends the server as a logout does (SIGTERM: it takes its windows down, then goes).
    void Stop();
    // Ends the server as a crash does (SIGKILL: the connections just break), then removes the
    // lock and socket files it could not.
    void Kill();

private:
    int mPid = -1;
    std::string mName;
};

}  // namespace testsupport
