/*
 * Builds a package image: a header, then one index record per entry with its name, then the
 * contents in that same order. EncodeIndex does the layout for both producers and must succeed
 * before they add contents, since its offsets fix where each content starts. WritePackage streams
 * files from disk through CopyScrambled into a temporary file and renames it at the end, while
 * EncodePackage appends contents held in memory. CollectFolder supplies the file list for
 * WritePackage, and it alone sorts entries and rejects names that clash. Names and contents are
 * scrambled with a key derived from the entry's size, so the size used for the index must be the
 * size used for the contents.
 */
#include "app/PackageWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/PackageFormat.h"

namespace fs = std::filesystem;

namespace crateforge {

namespace {

// Folds only ASCII letters, independent of locale, and compares the other bytes as unsigned
// values. Folding goes to lower case, which decides where punctuation sorts: '_' (95) comes before
// 'B', compared as 'b' (98). When one name is a prefix of the other, the shorter comes first.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The header and the index of a package whose entries have these names and sizes, their
// contents following the index in the same order. False when the format cannot hold them.
bool EncodeIndex(const std::vector<std::pair<const std::string*, std::uint64_t>>& entries,
                 std::string& index, std::string& error) {
    // The first pass adds up the header and all index records, which gives the offset of the first
    // content. Names of 10 and 12 bytes give kHeaderSize + 2 * kEntryHeaderSize + 22; if the first
    // entry holds 100 bytes, the second content starts 100 bytes later.
    std::uint64_t offset = package::kHeaderSize;
    for (const auto& [name, size] : entries) {
        if (name->empty() || name->size() > package::kMaxNameLength) {
            error = "entry name of " + std::to_string(name->size()) + " bytes: " + *name;
            return false;
        }
        offset += package::kEntryHeaderSize + name->size();
    }
    index.clear();
    index.reserve(static_cast<std::size_t>(offset));
    std::uint8_t header[package::kHeaderSize];
    package::PutU32(header, package::kMagic);
    package::PutU32(header + 4, package::kVersion);
    package::PutU32(header + 8, static_cast<std::uint32_t>(entries.size()));
    index.append(reinterpret_cast<const char*>(header), sizeof header);

    for (const auto& [name, size] : entries) {
        // Checked in 64 bits before the casts below, so that neither the size nor the offset of an
        // accepted entry is cut when stored in 32 bits.
        if (offset + size > 0xFFFFFFFFull) {
            error = "package would pass 4 GiB at " + *name;
            return false;
        }
        package::EntryHeader h;
        h.size = static_cast<std::uint32_t>(size);
        h.offset = static_cast<std::uint32_t>(offset);
        h.nameLength = static_cast<std::uint16_t>(name->size());
        std::uint8_t raw[package::kEntryHeaderSize];
        package::EncodeEntryHeader(h, raw);
        index.append(reinterpret_cast<const char*>(raw), sizeof raw);
        // Scramble works in place, so it gets a copy and the caller's name stays readable.
        std::string scrambledName = *name;
        package::Scramble(reinterpret_cast<std::uint8_t*>(scrambledName.data()), scrambledName.size(),
                          package::KeyForSize(h.size));
        index += scrambledName;
        offset += size;
    }
    return true;
}

// Reads errno, so it has to run before any cleanup call that could change it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Appends the scrambled contents of one file to `out`; false when the file cannot be read or
// its size is not the size listed in the index.
bool CopyScrambled(const SourceFile& file, std::FILE* out, std::string& error) {
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    if (!in) {
        error = SystemError("cannot read " + file.path);
        return false;
    }
    // The same key EncodeIndex used for the name. The narrowing loses nothing, because EncodeIndex
    // has already refused sizes beyond 32 bits.
    const std::uint8_t key = package::KeyForSize(static_cast<std::uint32_t>(file.size));
    std::vector<std::uint8_t> chunk(1 << 16);
    std::uint64_t copied = 0;
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
        if (got == 0) break;
        copied += got;
        // Stops before writing surplus bytes of a file that grew. With a listed size of 100 and
        // 150 bytes read, nothing of that chunk is written and the size check below reports the
        // change; a file that shrank to 60 ends the loop normally and fails the same check.
        if (copied > file.size) break;
        package::Scramble(chunk.data(), got, key);
        if (std::fwrite(chunk.data(), 1, got, out) != got) {
            error = SystemError("cannot write the package");
            ok = false;
            break;
        }
    }
    // fread returns 0 both at the end and on an error. The error is tested before the size, so a
    // failed read is not reported as a changed size.
    if (ok && std::ferror(in)) {
        error = SystemError("cannot read " + file.path);
        ok = false;
    }
    if (ok && copied != file.size) {
        error = file.path + " changed size while it was packed";
        ok = false;
    }
    std::fclose(in);
    return ok;
}

}  // namespace

bool CollectFolder(const std::string& folder, const std::string& skip, std::vector<SourceFile>& out,
                   std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    const fs::path root(folder);
    // Collected apart from `out`, which is assigned only after every check has passed.
    std::vector<SourceFile> found;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // Kept separate from `ec`, so an entry whose type cannot be determined, such as a dangling
        // link, is passed over instead of ending the listing.
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        // Compares file identity rather than spelling, so a differently written path to the same
        // file matches. If `skip` does not exist yet, the call gives false and the entry stays.
        if (!skip.empty() && fs::equivalent(entry.path(), skip, entryError)) continue;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        // Must come before the separators are replaced: a file named "a\b.txt" and a file "b.txt"
        // in folder "a" would otherwise both become "data\a\b.txt".
        if (relative.find('\\') != std::string::npos) {
            error = "a file name holds a backslash, which the package uses as its separator: " +
                    entry.path().string();
            return false;
        }
        SourceFile file;
        file.name = "data\\" + relative;
        std::replace(file.name.begin(), file.name.end(), '/', '\\');
        file.path = entry.path().string();
        file.size = entry.file_size(ec);
        if (ec) break;
        found.push_back(std::move(file));
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified, so sorting makes the result repeatable. The exact comparison
    // breaks ties, and names equal without case end up side by side, which lets the next loop
    // compare neighbours only.
    std::sort(found.begin(), found.end(), [](const SourceFile& a, const SourceFile& b) {
        const int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (CompareNoCase(found[i - 1].name, found[i].name) == 0) {
            error = "names differ only in case: " + found[i - 1].name + " and " + found[i].name;
            return false;
        }
    }
    out = std::move(found);
    return true;
}

bool WritePackage(const std::vector<SourceFile>& files, const std::string& packagePath,
                  std::string& error) {
    // Holds pointers to the names in `files`, so nothing is copied. Encoding the index first means
    // that a layout failure leaves no temporary file behind.
    std::vector<std::pair<const std::string*, std::uint64_t>> layout;
    layout.reserve(files.size());
    for (const SourceFile& f : files) layout.emplace_back(&f.name, f.size);
    std::string index;
    if (!EncodeIndex(layout, index, error)) return false;

    // mkstemp replaces the six X characters in place, so `temporary` then holds the real name.
    // Staying in the target's folder keeps both names on one file system, as rename needs.
    std::string temporary = packagePath + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = SystemError("cannot create a temporary file beside " + packagePath);
        return false;
    }
    // mkstemp makes the file private; a package is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        error = SystemError("cannot write " + temporary);
        // Without a stream nothing else owns the descriptor, so it is closed here; later fclose
        // closes it.
        close(fd);
        unlink(temporary.c_str());
        return false;
    }

    bool ok = std::fwrite(index.data(), 1, index.size(), out) == index.size();
    if (!ok) error = SystemError("cannot write the package");
    for (std::size_t i = 0; ok && i < files.size(); ++i) ok = CopyScrambled(files[i], out, error);
    // fflush hands the buffered bytes to the system and fsync sends them to the disk, both before
    // the rename gives the file its final name.
    if (ok && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) {
        error = SystemError("cannot write the package");
        ok = false;
    }
    // The stream is closed in every case, and its failure is reported only if no earlier error is
    // already in `error`.
    if (std::fclose(out) != 0 && ok) {
        error = SystemError("cannot write the package");
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), packagePath.c_str()) != 0) {
        error = SystemError("cannot rename the package into " + packagePath);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// An empty string means that the layout was refused, and the reason is dropped. A package without
// entries is still not empty, because it has its header.
std::string EncodePackage(const std::vector<MemoryEntry>& entries) {
    std::vector<std::pair<const std::string*, std::uint64_t>> layout;
    layout.reserve(entries.size());
    for (const MemoryEntry& e : entries) layout.emplace_back(&e.name, e.bytes.size());
    std::string image, error;
    if (!EncodeIndex(layout, image, error)) return {};
    for (const MemoryEntry& e : entries) {
        std::string bytes = e.bytes;
        package::Scramble(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(),
                          package::KeyForSize(static_cast<std::uint32_t>(bytes.size())));
        image += bytes;
    }
    return image;
}

}  // namespace crateforge
