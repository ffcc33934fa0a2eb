#include "platform/system/Paths.h"

#include <unistd.h>

namespace platform {

std::string ToNativePath(std::string_view designedPath) {
    // The leading ".\" parts are skipped before copying, and "." is built rather than
    // assigned: GCC 12 reports a false -Wrestrict for erase(0, 2) and for assigning a literal.
    std::size_t start = 0;
    while (designedPath.size() - start >= 2 && designedPath[start] == '.' &&
           (designedPath[start + 1] == '\\' || designedPath[start + 1] == '/')) {
        start += 2;
    }
    std::string out(designedPath.substr(start));
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    if (out.empty()) return std::string(1, '.');
    return out;
}

std::string ExecutablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        if (buffer.size() >= 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableDir() {
    std::string path = ExecutablePath();
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
