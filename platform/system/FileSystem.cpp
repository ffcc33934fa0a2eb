/*
 * Queries and changes real paths, using POSIX calls for the single steps and std::filesystem for
 * listing, removing and copying. File-system failures come back as return values, because the
 * std::filesystem calls are given an error_code instead of being left to throw. The working
 * directory belongs to the whole process, so changing it changes what relative paths mean to the
 * other functions.
 */
#include "platform/system/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

std::string GetWorkingDirectory() {
    std::vector<char> buffer(4096);
    // ERANGE means the buffer was too small, so it doubles from 4096 bytes up to a last try at 2
    // MiB. Other errors give up at once.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

int SetWorkingDirectory(const std::string& path) { return chdir(path.c_str()) == 0 ? 0 : -1; }

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The process's umask takes its bits off 0777. A folder that already exists gives false.
bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127 are
    // where char is signed.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Wildcard match with one back-tracking point (the last star), linear in practice.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            // The star first stands for nothing. Each later mismatch returns here and lets it take
            // one more character: for "*.txt" and "a.txt.txt" it grows until it covers "a.txt".
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so the match holds only if nothing but stars was left in the pattern.
    return p == pattern.size();
}

std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error during the walk ends it, and the names found so far are returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        std::string name = it->path().filename().string();
        if (MatchesFilePattern(name, pattern)) names.push_back(std::move(name));
    }
    return names;
}

bool RemoveFolderTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    // symlink_status looks at the link itself, so a dangling link still counts as something left.
    return !ec && !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // When both paths lead to one file there is nothing to copy, and the removal below would
    // delete the source itself.
    if (fs::equivalent(from, to, ec)) return true;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        // A read-only copy left by an earlier run must not block the replacement.
        std::error_code removeError;
        if (fs::is_directory(to, removeError) || !fs::remove(to, removeError) ||
            !fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
            fs::remove(to, removeError);
            return false;
        }
    }
    // A copy can take over the source's mode, so a read-only source would give a read-only copy;
    // this sets 0644.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    return true;
}

}  // namespace platform
