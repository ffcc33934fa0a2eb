/*
 * Percent-encodes a path into a file URI and hands it to a dbus-send child process. Each request
 * first reaps children that have ended, then starts a new one and remembers its pid, so finished
 * children remain as zombies only until the next request.
 */
#include "platform/desktop/FileProperties.h"

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/system/Process.h"

namespace platform {
namespace {

// Requests still running, reaped whenever another is made.
std::vector<int>& Pending() {
    static std::vector<int> pids;
    return pids;
}

void ReapFinished() {
    // WNOHANG answers 0 for a child still running, which keeps its entry. ECHILD means there is
    // nothing left to wait for, so that pid is dropped too.
    std::erase_if(Pending(), [](int pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace

std::string FileUri(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes must be unsigned: a negative char would give a negative index into kHex. A space,
    // 0x20, becomes "%20".
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool ShowFileProperties(const std::string& path) {
    ReapFinished();
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return false;
    const std::vector<std::string> args = {
        "--session",
        "--type=method_call",
        "--dest=org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1.ShowItemProperties",
        "array:string:" + FileUri(absolute.lexically_normal().string()),
        "string:",
    };
    const int pid = SpawnProcess("dbus-send", args);
    if (pid < 0) return false;
    Pending().push_back(pid);
    return true;
}

}  // namespace platform
