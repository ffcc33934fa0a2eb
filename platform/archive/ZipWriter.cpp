/*
 * Builds a zip archive in a temporary file and renames it into place once it is complete. Create
 * opens the temporary file, AddFile reads a source wholly into memory and deflates it as one
 * entry, and Close finishes, syncs and renames. An error while writing an entry sets a flag that
 * lasts until the next Create, so later entries may still succeed but Close refuses the archive.
 */
#include "platform/archive/ZipWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {

struct ZipWriter::Impl {
    zipFile zip = nullptr;
    std::string path;
    std::string tempPath;
    bool failed = false;

    // Works in any state, since a null zip and an empty tempPath mark what is already gone; after
    // a successful Close it therefore does nothing.
    void Abandon() {
        if (zip) zipClose(zip, nullptr);
        zip = nullptr;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }
};

namespace {

bool ReadAll(const std::string& path, std::vector<unsigned char>& out, struct stat& info) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    unsigned char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ok;
}

// Flushes a finished file to the disk, so that the rename cannot reveal an empty file after a
// power loss.
bool SyncFile(const std::string& path) {
    // fsync flushes the file, not just what was written through this descriptor, so a read-only
    // one serves for the data minizip wrote.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

ZipWriter::ZipWriter() : mImpl(std::make_unique<Impl>()) {}

ZipWriter::~ZipWriter() { mImpl->Abandon(); }

bool ZipWriter::IsOpen() const { return mImpl->zip != nullptr; }

bool ZipWriter::Create(const std::string& path) {
    mImpl->Abandon();
    mImpl->failed = false;
    if (path.empty()) return false;
    // mkstemp fills in the six X in place. The name stays in the target's folder because rename
    // cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; an archive gets the permissions any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    mImpl->tempPath = temp;
    mImpl->path = path;
    mImpl->zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!mImpl->zip) {
        mImpl->Abandon();
        return false;
    }
    return true;
}

int ZipWriter::AddFile(const std::string& sourcePath, const std::string& entryName) {
    if (!mImpl->zip || entryName.empty()) return -1;
    std::vector<unsigned char> bytes;
    struct stat info {};
    // Read before the entry is opened, so an unreadable source leaves the archive as it was and
    // does not set failed.
    if (!ReadAll(sourcePath, bytes, info)) return -1;

    zip_fileinfo zi{};
    std::tm local{};
    const std::time_t mtime = info.st_mtime;
    if (::localtime_r(&mtime, &local)) {
        zi.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        zi.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        zi.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        zi.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        zi.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // tm counts years from 1900 while minizip takes the full year, so 124 becomes 2024; both
        // count months from 0.
        zi.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    // A plain 32-bit size field cannot hold 0xFFFFFFFF as a size, because that value marks a zip64
    // entry.
    const int zip64 = bytes.size() >= 0xFFFFFFFFu ? 1 : 0;
    if (zipOpenNewFileInZip64(mImpl->zip, entryName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK) {
        mImpl->failed = true;
        return -1;
    }
    bool ok = true;
    std::size_t at = 0;
    while (ok && at < bytes.size()) {
        // The write call takes an unsigned length, so a 2.5 GiB file goes in as pieces of 1, 1 and
        // 0.5 GiB.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        ok = zipWriteInFileInZip(mImpl->zip, bytes.data() + at, static_cast<unsigned>(piece)) == ZIP_OK;
        at += piece;
    }
    // The entry is closed even after a failed write, which is why the call stands before "&& ok".
    ok = zipCloseFileInZip(mImpl->zip) == ZIP_OK && ok;
    if (!ok) mImpl->failed = true;
    return ok ? 0 : -1;
}

bool ZipWriter::Close() {
    if (!mImpl->zip) return false;
    const bool closed = zipClose(mImpl->zip, nullptr) == ZIP_OK;
    // zipClose releases the handle even when it reports an error, so it is cleared at once and
    // Abandon cannot close it twice.
    mImpl->zip = nullptr;
    const bool ok = closed && !mImpl->failed && SyncFile(mImpl->tempPath) &&
                    ::rename(mImpl->tempPath.c_str(), mImpl->path.c_str()) == 0;
    if (!ok) {
        mImpl->Abandon();
        return false;
    }
    mImpl->tempPath.clear();
    return true;
}

}  // namespace platform
