/*
 * Turns the text of /proc/self/maps into a table of loaded ELF modules, using open, read and fixed
 * buffers. ForEachMapping gathers one line at a time on its stack, ParseLine splits it into a
 * MapsRegion, and the visitor inside ModuleTable::Read folds the regions into module records. A
 * record holds an offset into the table's name storage, so Name and Find depend on an earlier
 * Read. NumberAfter reuses the line parsers on other text.
 */
#include "platform/crash/ProcessMaps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/crash/SafeMemory.h"

namespace platform::crash {
namespace {

constexpr std::size_t kReadChunk = 4096;
// A line is four short fields and a path; a longer line (a path near PATH_MAX) is cut.
constexpr std::size_t kMaxLine = 4096 + 256;

// Leaves p on the first character that is no hex digit, so the caller can check the separator
// there. Without a digit the answer is false, p has not moved and value is 0.
bool ParseHex(const char*& p, std::uint64_t& value) {
    value = 0;
    const char* start = p;
    for (;; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // "7f" gives 7, then 7 * 16 + 15 = 127.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return p != start;
}

bool ParseDecimal(const char*& p, std::uint64_t& value) {
    value = 0;
    const char* start = p;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    return p != start;
}

void SkipSpaces(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
}

void SkipField(const char*& p) {
    while (*p && *p != ' ' && *p != '\t') ++p;
}

// "start-end perms offset dev inode   path"; the path may be missing or hold spaces.
bool ParseLine(const char* line, std::size_t length, MapsRegion& region) {
    const char* p = line;
    std::uint64_t start = 0, end = 0;
    // For "1000-3000 r-xp" this gives 0x1000 and 0x3000 and leaves p on the blank before the
    // permissions.
    if (!ParseHex(p, start) || *p++ != '-' || !ParseHex(p, end)) return false;
    SkipSpaces(p);
    region.readable = *p == 'r';
    SkipField(p);
    SkipSpaces(p);
    if (!ParseHex(p, region.offset)) return false;
    SkipSpaces(p);
    SkipField(p);  // device
    SkipSpaces(p);
    if (!ParseDecimal(p, region.inode)) return false;
    SkipSpaces(p);
    region.start = static_cast<std::uintptr_t>(start);
    region.end = static_cast<std::uintptr_t>(end);
    region.path = p;
    // The path is all that is left of the line, blanks included. A line without one leaves p on
    // the terminating zero, so the length is 0.
    region.pathLength = length - static_cast<std::size_t>(p - line);
    return true;
}

}  // namespace

bool ForEachMapping(MapsVisitor visit, void* context) {
    int fd;
    do {
        fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    char chunk[kReadChunk];
    char line[kMaxLine + 1];
    // These two outlive a single read because a line may begin in one chunk and end in the next.
    std::size_t lineLength = 0;
    bool overlong = false;
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c != '\n') {
                if (lineLength < kMaxLine) line[lineLength++] = c;
                else overlong = true;
                continue;
            }
            line[lineLength] = '\0';
            MapsRegion region;
            // A cut line still gives its addresses; its path is not trusted.
            if (ParseLine(line, lineLength, region)) {
                if (overlong) {
                    region.path = "";
                    region.pathLength = 0;
                }
                visit(region, context);
            }
            lineLength = 0;
            overlong = false;
        }
    }
    ::close(fd);
    return true;
}

bool ModuleTable::Read(std::uintptr_t stackPointer) {
    count = 0;
    namesUsed = 0;
    stackEnd = 0;
    mappedBytes = 0;
    // The module accepted last. Mappings of other kinds in between leave it in place, so a later
    // mapping of the same file still extends it.
    ModuleRecord* current = nullptr;
    return ForEachMapping([&](const MapsRegion& r) {
        mappedBytes += r.end - r.start;
        if (stackPointer >= r.start && stackPointer < r.end) stackEnd = r.end;
        const bool file = r.pathLength > 0 && r.path[0] == '/';
        // Comparing the lengths first keeps memcmp inside both names.
        if (current && file && r.inode == current->inode && r.pathLength == current->nameLength &&
            std::memcmp(r.path, Name(*current), r.pathLength) == 0) {
            // Gaps are taken in: mappings 0x1000-0x2000 and 0x5000-0x6000 of one file make a
            // module that ends at 0x6000.
            current->end = r.end;
            return;
        }
        // Devices are never read: mapping one is no promise that reading it is harmless.
        if (!file || r.offset != 0 || !r.readable || std::strncmp(r.path, "/dev/", 5) == 0) return;
        // namesUsed never exceeds kNameBytes, so the subtraction cannot wrap; the extra byte is
        // for the terminating zero.
        if (count == kMaxModules || r.pathLength + 1 > kNameBytes - namesUsed) return;
        char magic[4];
        // A mapping marked readable can still fault, for instance when its file was truncated,
        // hence SafeCopy. The check comes before a slot is taken, so a rejected file leaves the
        // table as it was.
        if (!SafeCopy(magic, r.start, sizeof magic) || std::memcmp(magic, "\x7f" "ELF", 4) != 0) return;
        current = &items[count++];
        current->base = r.start;
        current->end = r.end;
        current->inode = r.inode;
        current->nameOffset = static_cast<std::uint32_t>(namesUsed);
        current->nameLength = static_cast<std::uint32_t>(r.pathLength);
        std::memcpy(names + namesUsed, r.path, r.pathLength);
        names[namesUsed + r.pathLength] = '\0';
        namesUsed += r.pathLength + 1;
    });
}

const ModuleRecord* ModuleTable::Find(std::uintptr_t address) const {
    for (std::size_t i = 0; i < count; ++i) {
        // The end is exclusive, and an address in a gap between a module's mappings counts as
        // inside it.
        if (address >= items[i].base && address < items[i].end) return &items[i];
    }
    return nullptr;
}

std::size_t ReadSmallFile(const char* path, char* text, std::size_t size) {
    // With no room even for the terminating zero, text is left untouched.
    if (size == 0) return 0;
    std::size_t length = 0;
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // One read may return less than asked, so reading goes on until the end of the file, an
        // error or a full buffer; what arrived before an error is kept.
        while (length + 1 < size) {
            ssize_t n = ::read(fd, text + length, size - 1 - length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            length += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    text[length] = '\0';
    return length;
}

// With the key "VmRSS:", the text "VmRSS:   1234 kB" gives 1234. A key with no digits after it
// gives 0, the same as a missing key.
std::uint64_t NumberAfter(const char* text, const char* key) {
    const char* at = std::strstr(text, key);
    if (!at) return 0;
    at += std::strlen(key);
    SkipSpaces(at);
    std::uint64_t value = 0;
    ParseDecimal(at, value);
    return value;
}

// The result points into path itself: "/usr/lib/libm.so" gives "libm.so", and a path ending in '/'
// gives an empty text.
const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') name = p + 1;
    }
    return name;
}

}  // namespace platform::crash
