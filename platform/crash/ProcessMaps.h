#pragma once

// The memory map of this process (/proc/self/maps) and the ELF modules in it, read with
// open/read into fixed storage so that the crash handler can use it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace platform::crash {

struct MapsRegion {
    std::uintptr_t start = 0, end = 0;
    std::uint64_t offset = 0;
    std::uint64_t inode = 0;
    bool readable = false;
    const char* path = "";  // the line's own storage: valid during the visit only
    std::size_t pathLength = 0;
};

using MapsVisitor = void (*)(const MapsRegion& region, void* context);

// Calls `visit` for every line of /proc/self/maps, in address order. False when the file
// cannot be read. Uses about 9 KB of stack and nothing else.
bool ForEachMapping(MapsVisitor visit, void* context);

template <typename F>
bool ForEachMapping(F&& visit) {
    using Visitor = std::remove_reference_t<F>;
    return ForEachMapping(
        [](const MapsRegion& region, void* context) { (*static_cast<Visitor*>(context))(region); },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

// A loaded module: the file mapped at offset 0 that starts with the ELF signature, with the
// mappings of the same file that follow it.
struct ModuleRecord {
    std::uintptr_t base = 0, end = 0;
    std::uint64_t inode = 0;
    std::uint32_t nameOffset = 0, nameLength = 0;  // in ModuleTable::names
};

struct ModuleTable {
    static constexpr std::size_t kMaxModules = 1024;
    static constexpr std::size_t kNameBytes = 128 * 1024;

    ModuleRecord items[kMaxModules];
    std::size_t count = 0;
    char names[kNameBytes];
    std::size_t namesUsed = 0;
    // The end of the mapping that holds the stack pointer given to Read (0 when none does).
    std::uintptr_t stackEnd = 0;
    // Every mapping's size added up.
    std::uint64_t mappedBytes = 0;

    // Fills the table from /proc/self/maps. Modules past the capacity are left out.
    bool Read(std::uintptr_t stackPointer);
    const char* Name(const ModuleRecord& m) const { return names + m.nameOffset; }
    // The module whose mappings hold `address`, or null.
    const ModuleRecord* Find(std::uintptr_t address) const;
};

// Reads a small file (a /proc text) into `text` with a terminating zero, cut to size - 1
// characters; answers its length (0 when it cannot be read).
std::size_t ReadSmallFile(const char* path, char* text, std::size_t size);
// The decimal number after the first `key` in `text` (blanks skipped); 0 without the key.
std::uint64_t NumberAfter(const char* text, const char* key);

// The part of a path after its last '/' (the whole text when there is none).
const char* FileNameOf(const char* path);

}  // namespace platform::crash
