/*
 * Replaces files by way of a temporary one and reads files under a size limit. The order of the
 * write carries its guarantee: the new contents are written, flushed and closed under the
 * temporary name before the rename makes them visible, and the folder is flushed last. Once the
 * temporary file exists, a failed step skips the later ones and leads to the common cleanup.
 */
#include "platform/system/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Reads errno, so it has to run before another system call replaces the value.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

// write may take only part of the data, so the rest is offered again until none is left. Empty
// data succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string ParentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool MakeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st {};
    // Something already there decides the answer: a folder keeps its mode, and anything else is a
    // failure.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = ParentOf(path);
    // Works upwards first: for "/a/b/c" it asks for "/a/b", which asks for "/a", and the folders
    // are then made from the top down.
    if (parent != path && parent != "/" && parent != ".") {
        if (!MakeDirectories(parent, mode)) return false;
    }
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    // Another process may have made the folder since the check above, which is as good as making
    // it here.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomically(const std::string& requestedPath, std::string_view contents,
                         std::string* error) {
    // Replace the file a link points to, not the link (settings kept in a dotfiles folder).
    std::string path = requestedPath;
    struct stat linkStat {};
    if (::lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    std::string folder = ParentOf(path);
    if (!MakeDirectories(folder)) {
        SetError(error, "cannot create folder " + folder);
        return false;
    }
    // It lies in the target's folder because rename cannot cross file systems. mkostemp fills in
    // the X's in place, so `temp` then holds the real name.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create " + temp);
        return false;
    }
    struct stat old {};
    // mkostemp creates the file with mode 0600. A replaced file passes its own mode on; a new one
    // stays at 0600.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, contents);
    if (!ok) SetError(error, "cannot write " + temp);
    if (ok && ::fsync(fd) != 0) {
        SetError(error, "cannot flush " + temp);
        ok = false;
    }
    // close runs even after a failure, to release the descriptor, but its error is reported only
    // if no earlier one was.
    if (::close(fd) != 0 && ok) {
        SetError(error, "cannot close " + temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot rename " + temp + " to " + path);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is only durable once the folder entry is on disk.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReadSmallFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // This size is only a first test. The loop counts the bytes that really arrive, since files
    // under /proc, for one, report a size of 0.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<unsigned long long>(st.st_size) <= maxBytes;
    if (ok) {
        char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            if (out.size() + static_cast<std::size_t>(n) > maxBytes) {  // grew while we read
                ok = false;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A read that failed midway must not hand over part of a file.
    if (!ok) out.clear();
    return ok;
}

}  // namespace platform
