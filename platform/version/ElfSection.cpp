/*
 * Looks up a section by name in an ELF image and copies its bytes out. ReadElfSection checks the
 * identification bytes, which fix the word size and byte order for an ElfReader, then finds the
 * section header table and the string table holding the names. It walks the headers until a name
 * matches and copies that section if its size is acceptable. Input bytes are fetched through
 * ByteSource::Read, whose memory and file versions both refuse ranges outside the input, so a
 * damaged offset ends in a failed read.
 */
#include "platform/version/ElfSection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A section of this type occupies no bytes in the file, so its offset and size describe nothing
// that could be read.
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint32_t kShnXindex = 0xFFFF;
// Real programs have tens of sections; this bounds the work a damaged header can ask for.
constexpr std::uint64_t kMaxSections = 1u << 16;

struct ElfReader {
    const ByteSource& in;
    bool is64 = false;
    bool bigEndian = false;

    // `size` may be at most 8, the length of the buffer. The bytes 12 34 (hex) give 0x1234 in a
    // big-endian file and 0x3412 in a little-endian one.
    bool Get(std::uint64_t offset, std::size_t size, std::uint64_t& value) const {
        std::uint8_t b[8] = {};
        if (!in.Read(offset, b, size)) return false;
        value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            std::size_t shift = bigEndian ? (size - 1 - i) * 8 : i * 8;
            value |= std::uint64_t(b[i]) << shift;
        }
        return true;
    }
    // An address-sized field: 8 bytes in a 64-bit file, 4 in a 32-bit one.
    bool Word(std::uint64_t offset, std::uint64_t& value) const { return Get(offset, is64 ? 8 : 4, value); }
};

struct SectionHeader {
    std::uint64_t name = 0, type = 0, offset = 0, size = 0, link = 0;
};

// The 64-bit layout widens the flags and address fields that precede the offset, which moves it
// from byte 16 to byte 24.
bool ReadSectionHeader(const ElfReader& r, std::uint64_t at, SectionHeader& sh) {
    if (r.is64) {
        return r.Get(at, 4, sh.name) && r.Get(at + 4, 4, sh.type) && r.Get(at + 24, 8, sh.offset) &&
               r.Get(at + 32, 8, sh.size) && r.Get(at + 40, 4, sh.link);
    }
    return r.Get(at, 4, sh.name) && r.Get(at + 4, 4, sh.type) && r.Get(at + 16, 4, sh.offset) &&
           r.Get(at + 20, 4, sh.size) && r.Get(at + 24, 4, sh.link);
}

}  // namespace

bool MemoryByteSource::Read(std::uint64_t offset, void* out, std::size_t size) const {
    // Subtracting after the first test avoids the overflow that `offset + size` could have. An
    // empty read exactly at the end succeeds.
    if (offset > mSize || size > mSize - offset) return false;
    if (size) std::memcpy(out, mData + offset, size);
    return true;
}

FileByteSource::FileByteSource(const std::string& path) {
    // Non-blocking open: a FIFO given as a module name must not hang the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Set only for a regular file, so IsOpen and Read treat everything else as not opened.
    mFd = fd;
    mSize = static_cast<std::uint64_t>(st.st_size);
}

FileByteSource::~FileByteSource() {
    if (mFd >= 0) ::close(mFd);
}

bool FileByteSource::Read(std::uint64_t offset, void* out, std::size_t size) const {
    if (mFd < 0 || offset > mSize || size > mSize - offset) return false;
    auto* dst = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        ssize_t n = ::pread(mFd, dst, size, static_cast<off_t>(offset));
        // A signal before any byte arrived is no failure; a short read simply continues with the
        // rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the file shrank under us
        dst += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadElfSection(const ByteSource& input, std::string_view name, std::vector<std::uint8_t>& out,
                    std::size_t maxBytes) {
    out.clear();
    std::uint8_t ident[16];
    if (!input.Read(0, ident, sizeof ident)) return false;
    if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') return false;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) return false;

    ElfReader r{input, ident[4] == 2, ident[5] == 2};
    std::uint64_t shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
    std::uint64_t base = r.is64 ? 0x28 : 0x20;  // e_shoff; the 16-bit fields follow e_flags
    // Start of the last three 16-bit header fields: entry size, entry count and string table
    // index.
    std::uint64_t tail = r.is64 ? 0x3A : 0x2E;
    if (!r.Word(base, shoff) || !r.Get(tail, 2, shentsize) || !r.Get(tail + 2, 2, shnum) ||
        !r.Get(tail + 4, 2, shstrndx)) {
        return false;
    }
    // Larger entries are accepted, as the walk steps by the file's own entry size; smaller ones
    // would make headers overlap.
    if (shoff == 0 || shentsize < (r.is64 ? 64u : 40u)) return false;

    // Files with very many sections keep the real count and string-table index in section 0.
    SectionHeader first;
    if (!ReadSectionHeader(r, shoff, first)) return false;
    if (shnum == 0) shnum = first.size;
    if (shstrndx == kShnXindex) shstrndx = first.link;
    if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum) return false;
    // The product cannot overflow: at most 65536 entries of at most 65535 bytes each.
    if (shoff > input.Size() || shnum * shentsize > input.Size() - shoff) return false;

    SectionHeader strtab;
    if (!ReadSectionHeader(r, shoff + shstrndx * shentsize, strtab)) return false;
    if (strtab.type == kShtNobits) return false;

    // One byte more than the name, to compare the terminator too. A search for ".text" reads six
    // bytes, so ".text2" does not match.
    std::vector<char> candidate(name.size() + 1);
    for (std::uint64_t i = 0; i < shnum; ++i) {
        SectionHeader sh;
        if (!ReadSectionHeader(r, shoff + i * shentsize, sh)) return false;
        // The name, with its terminator, must lie inside the string table.
        if (sh.name >= strtab.size || candidate.size() > strtab.size - sh.name) continue;
        if (!input.Read(strtab.offset + sh.name, candidate.data(), candidate.size())) continue;
        if (candidate.back() != '\0' || std::memcmp(candidate.data(), name.data(), name.size()) != 0) continue;
        // The first section of that name decides; the search does not go on to a later one. The
        // limit is tested before the buffer is allocated.
        if (sh.type == kShtNobits || sh.size > maxBytes) return false;
        out.resize(static_cast<std::size_t>(sh.size));
        if (!input.Read(sh.offset, out.data(), out.size())) {
            out.clear();
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace platform
