// CRASH.DMP: the minidump of the crashed process, written from the signal handler with fixed
// storage. It follows the conventions of Linux minidumps that standard readers expect: the
// exception code is the signal number and its flags the signal's code; each module carries
// its ELF build id as its CodeView record, so a debugger finds the matching file.
//
// Layout: header and directory first (written last, once every stream's place is known),
// then system info, misc info, the thread context, the stack bytes, the code bytes around the
// instruction pointer, the exception stream, module names and build ids, the module list, the
// thread list and the memory list.

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crash/Crash_local.h"
#include "platform/crash/MiniDumpFormat.h"
#include "platform/crash/SafeMemory.h"

namespace platform::crash {
namespace {

namespace md = platform::minidump;

constexpr std::size_t kStreamCount = 6;
// The most stack kept in the dump; a deeper stack keeps its innermost frames.
constexpr std::uintptr_t kMaxStackBytes = 512 * 1024;
// Without a known stack end, this much above the stack pointer is tried.
constexpr std::uintptr_t kDefaultStackBytes = 64 * 1024;
constexpr std::uintptr_t kCodeAround = 128;
constexpr std::size_t kMaxBuildId = 64;

// Sequential writes that remember where they are; a failed write fails the whole dump.
struct DumpFile {
    int fd;
    std::uint32_t position = 0;
    bool ok = true;

    std::uint32_t Write(const void* data, std::size_t size) {
        const std::uint32_t at = position;
        if (ok && !WriteAll(fd, data, size)) ok = false;
        position += static_cast<std::uint32_t>(size);
        return at;
    }
    void Align4() {
        static const char zeros[4] = {};
        if (position % 4) Write(zeros, 4 - position % 4);
    }
    template <typename T>
    md::Location WriteStruct(const T& value) {
        Align4();
        return {static_cast<std::uint32_t>(sizeof value), Write(&value, sizeof value)};
    }
};

// A MINIDUMP_STRING: byte length, UTF-16 text, a zero character. Bad UTF-8 becomes U+FFFD.
std::uint32_t WriteString(DumpFile& f, const char* text) {
    auto next = [](const unsigned char*& p) -> std::uint32_t {
        const unsigned c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && extra == 0) return 0xFFFD;
        std::uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        for (; extra > 0; --extra) {
            if ((*p & 0xC0) != 0x80) return 0xFFFD;
            cp = cp << 6 | (*p++ & 0x3F);
        }
        return cp > 0x10FFFF ? 0xFFFD : cp;
    };
    std::uint32_t units = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) units += next(p) > 0xFFFF ? 2 : 1;

    f.Align4();
    const std::uint32_t bytes = units * 2;
    const std::uint32_t at = f.Write(&bytes, sizeof bytes);
    std::uint16_t block[256];
    std::size_t n = 0;
    auto put = [&](std::uint16_t unit) {
        block[n++] = unit;
        if (n == 256) {
            f.Write(block, sizeof block);
            n = 0;
        }
    };
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        std::uint32_t cp = next(p);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            put(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            put(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<std::uint16_t>(cp));
        }
    }
    put(0);
    f.Write(block, n * 2);
    return at;
}

template <typename T>
bool ReadAt(std::uintptr_t address, T& value) {
    return SafeCopy(&value, address, sizeof value);
}

// The GNU build id of a loaded 64-bit ELF module, from its program headers in memory.
std::size_t ReadBuildId(const ModuleRecord& m, std::uint8_t* out) {
    std::uint8_t ident[5];
    std::uint64_t phoff = 0;
    std::uint16_t phentsize = 0, phnum = 0;
    if (!SafeCopy(ident, m.base, sizeof ident) || ident[4] != 2) return 0;
    if (!ReadAt(m.base + 0x20, phoff) || !ReadAt(m.base + 0x36, phentsize) || !ReadAt(m.base + 0x38, phnum)) {
        return 0;
    }
    if (phentsize < 56 || phnum == 0 || phoff > m.end - m.base) return 0;

    // The segment loaded from file offset 0 sits at the module's base: it gives the load bias.
    std::uintptr_t bias = 0;
    bool haveBias = false;
    for (std::uint16_t i = 0; i < phnum && !haveBias; ++i) {
        const std::uintptr_t ph = m.base + phoff + std::uintptr_t(i) * phentsize;
        std::uint32_t type = 0;
        std::uint64_t offset = 0, vaddr = 0;
        if (!ReadAt(ph, type) || !ReadAt(ph + 8, offset) || !ReadAt(ph + 16, vaddr)) return 0;
        if (type == 1 && offset == 0) {
            bias = m.base - (vaddr & ~std::uint64_t(0xFFF));
            haveBias = true;
        }
    }
    if (!haveBias) return 0;

    for (std::uint16_t i = 0; i < phnum; ++i) {
        const std::uintptr_t ph = m.base + phoff + std::uintptr_t(i) * phentsize;
        std::uint32_t type = 0;
        std::uint64_t vaddr = 0, size = 0;
        if (!ReadAt(ph, type) || !ReadAt(ph + 16, vaddr) || !ReadAt(ph + 32, size)) return 0;
        if (type != 4) continue;  // PT_NOTE
        std::uint8_t notes[1024];
        if (size > sizeof notes) size = sizeof notes;
        if (!SafeCopy(notes, bias + vaddr, size)) continue;
        for (std::size_t at = 0; at + 12 <= size;) {
            std::uint32_t nameSize, descSize, noteType;
            std::memcpy(&nameSize, notes + at, 4);
            std::memcpy(&descSize, notes + at + 4, 4);
            std::memcpy(&noteType, notes + at + 8, 4);
            const std::size_t name = at + 12;
            const std::size_t desc = name + ((nameSize + 3) & ~3u);
            if (desc > size || descSize > size - desc) break;
            if (noteType == 3 && nameSize == 4 && std::memcmp(notes + name, "GNU", 4) == 0 &&
                descSize > 0 && descSize <= kMaxBuildId) {
                std::memcpy(out, notes + desc, descSize);
                return descSize;
            }
            at = desc + ((descSize + 3) & ~std::size_t(3));
        }
    }
    return 0;
}

md::ContextAmd64 MakeContext(const CpuState& c) {
    md::ContextAmd64 x{};
    x.contextFlags = md::kContextFull;
    x.mxCsr = c.mxcsr;
    x.segCs = c.cs;
    x.segSs = c.ss;
    x.segFs = c.fs;
    x.segGs = c.gs;
    x.eFlags = static_cast<std::uint32_t>(c.eflags);
    x.rax = c.rax;
    x.rcx = c.rcx;
    x.rdx = c.rdx;
    x.rbx = c.rbx;
    x.rsp = c.rsp;
    x.rbp = c.rbp;
    x.rsi = c.rsi;
    x.rdi = c.rdi;
    x.r8 = c.r8;
    x.r9 = c.r9;
    x.r10 = c.r10;
    x.r11 = c.r11;
    x.r12 = c.r12;
    x.r13 = c.r13;
    x.r14 = c.r14;
    x.r15 = c.r15;
    x.rip = c.rip;
    if (c.hasFloatState) std::memcpy(x.fltSave, c.floatState, sizeof x.fltSave);
    return x;
}

// Copies readable memory from `start` on, up to `end`, into the file; answers the bytes kept
// (the copy stops at the first unreadable page).
std::uint32_t WriteMemory(DumpFile& f, std::uintptr_t start, std::uintptr_t end, std::uint32_t& rva) {
    f.Align4();
    rva = f.position;
    std::uint8_t chunk[4096];
    std::uintptr_t at = start;
    while (at < end) {
        // Chunks end on page boundaries so that one unreadable page costs only itself.
        std::uintptr_t next = (at & ~std::uintptr_t(sizeof chunk - 1)) + sizeof chunk;
        if (next > end || next < at) next = end;
        const std::size_t size = next - at;
        if (!SafeCopy(chunk, at, size)) break;
        f.Write(chunk, size);
        at = next;
    }
    return static_cast<std::uint32_t>(at - start);
}

}  // namespace

bool WriteMiniDump(int fd, const CrashInfo& info, const ModuleTable& modules, const Prepared& s) {
    DumpFile f{fd};
    md::Header header{};
    md::Directory directory[kStreamCount]{};
    f.Write(&header, sizeof header);
    const std::uint32_t directoryRva = f.Write(directory, sizeof directory);
    std::size_t streams = 0;

    // System info.
    md::SystemInfo system{};
    system.processorArchitecture = md::kArchitectureAmd64;
    system.processorLevel = s.processorLevel;
    system.processorRevision = s.processorRevision;
    system.numberOfProcessors = static_cast<std::uint8_t>(s.processors > 255 ? 255 : s.processors);
    system.majorVersion = s.osMajor;
    system.minorVersion = s.osMinor;
    system.buildNumber = s.osBuild;
    system.platformId = md::kPlatformLinux;
    std::memcpy(system.vendorId, s.cpuVendor, sizeof system.vendorId);
    system.versionInformation = s.cpuVersion;
    system.featureInformation = s.cpuFeatures;
    system.amdExtendedCpuFeatures = s.cpuAmdFeatures;
    system.csdVersionRva = WriteString(f, s.osDetails);
    directory[streams++] = {md::kSystemInfoStream, f.WriteStruct(system)};

    md::MiscInfo misc{};
    misc.sizeOfInfo = sizeof misc;
    misc.flags1 = md::kMiscInfoProcessId;
    misc.processId = static_cast<std::uint32_t>(::getpid());
    directory[streams++] = {md::kMiscInfoStream, f.WriteStruct(misc)};

    const md::Location context = f.WriteStruct(MakeContext(info.cpu));

    // The crashing thread's stack, from the stack pointer to the end of its mapping.
    const std::uintptr_t sp = info.cpu.rsp;
    std::uintptr_t stackEnd = modules.stackEnd > sp ? modules.stackEnd : sp + kDefaultStackBytes;
    if (stackEnd - sp > kMaxStackBytes) stackEnd = sp + kMaxStackBytes;
    md::MemoryDescriptor stack{sp, {0, 0}};
    stack.memory.dataSize = WriteMemory(f, sp, stackEnd, stack.memory.rva);

    md::MemoryDescriptor code{info.cpu.rip - kCodeAround, {0, 0}};
    code.memory.dataSize = WriteMemory(f, code.startOfMemoryRange, info.cpu.rip + kCodeAround, code.memory.rva);

    md::ExceptionStream exception{};
    exception.threadId = info.threadId;
    exception.exceptionRecord.exceptionCode = static_cast<std::uint32_t>(info.signal);
    exception.exceptionRecord.exceptionFlags = static_cast<std::uint32_t>(info.signalCode);
    exception.exceptionRecord.exceptionAddress = info.sentByProcess ? info.cpu.rip : info.faultAddress;
    exception.threadContext = context;
    directory[streams++] = {md::kExceptionStream, f.WriteStruct(exception)};

    // Module names and build ids first, then the list that points at them. The list is
    // written in pieces: its entries are found again in the same order.
    // Only one thread ever writes a dump: fixed storage keeps the handler's stack small.
    static std::uint32_t nameRva[ModuleTable::kMaxModules];
    static md::Location cvRecord[ModuleTable::kMaxModules];
    for (std::size_t i = 0; i < modules.count; ++i) {
        nameRva[i] = WriteString(f, modules.Name(modules.items[i]));
        std::uint8_t record[4 + kMaxBuildId];
        const std::size_t idSize = ReadBuildId(modules.items[i], record + 4);
        cvRecord[i] = {0, 0};
        if (idSize > 0) {
            std::memcpy(record, &md::kCvSignatureElfBuildId, 4);
            f.Align4();
            cvRecord[i] = {static_cast<std::uint32_t>(4 + idSize), f.Write(record, 4 + idSize)};
        }
    }
    f.Align4();
    const std::uint32_t moduleCount = static_cast<std::uint32_t>(modules.count);
    const std::uint32_t moduleListRva = f.Write(&moduleCount, sizeof moduleCount);
    for (std::size_t i = 0; i < modules.count; ++i) {
        const ModuleRecord& m = modules.items[i];
        const char* path = modules.Name(m);
        md::Module entry{};
        entry.baseOfImage = m.base;
        const std::uint64_t size = m.end - m.base;
        entry.sizeOfImage = static_cast<std::uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
        struct stat st {};
        if (::stat(path, &st) == 0) entry.timeDateStamp = static_cast<std::uint32_t>(st.st_mtime);
        entry.moduleNameRva = nameRva[i];
        if (const ModuleVersion* v = FindModuleVersion(s, path, m.inode)) {
            md::FixedFileInfo& vi = entry.versionInfo;
            vi.signature = 0xFEEF04BDu;
            vi.structVersion = 0x00010000u;
            vi.fileVersionMs = std::uint32_t(v->fileVersion[0]) << 16 | v->fileVersion[1];
            vi.fileVersionLs = std::uint32_t(v->fileVersion[2]) << 16 | v->fileVersion[3];
            vi.productVersionMs = std::uint32_t(v->productVersion[0]) << 16 | v->productVersion[1];
            vi.productVersionLs = std::uint32_t(v->productVersion[2]) << 16 | v->productVersion[3];
            vi.fileFlagsMask = v->flagsMask;
            vi.fileFlags = v->flags;
            vi.fileOs = v->fileOs;
            vi.fileType = v->fileType;
        }
        entry.cvRecord = cvRecord[i];
        f.Write(&entry, sizeof entry);
    }
    directory[streams++] = {md::kModuleListStream,
                            {static_cast<std::uint32_t>(4 + modules.count * sizeof(md::Module)), moduleListRva}};

    // One thread: the one that crashed. The others run on; stopping them takes ptrace.
    struct {
        std::uint32_t count = 1;
        md::Thread thread{};
    } threads;
    static_assert(sizeof threads == 4 + sizeof(md::Thread));
    threads.thread.threadId = info.threadId;
    threads.thread.stack = stack;
    threads.thread.context = context;
    directory[streams++] = {md::kThreadListStream, f.WriteStruct(threads)};

    struct {
        std::uint32_t count = 0;
        md::MemoryDescriptor ranges[2]{};
    } memory;
    if (stack.memory.dataSize > 0) memory.ranges[memory.count++] = stack;
    if (code.memory.dataSize > 0) memory.ranges[memory.count++] = code;
    f.Align4();
    directory[streams++] = {md::kMemoryListStream,
                            {static_cast<std::uint32_t>(4 + memory.count * sizeof(md::MemoryDescriptor)),
                             f.Write(&memory, 4 + memory.count * sizeof(md::MemoryDescriptor))}};

    header.signature = md::kSignature;
    header.version = md::kVersion;
    header.streamCount = static_cast<std::uint32_t>(streams);
    header.streamDirectoryRva = directoryRva;
    header.timeDateStamp = static_cast<std::uint32_t>(::time(nullptr));
    if (::pwrite(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        ::pwrite(fd, directory, sizeof directory, directoryRva) != static_cast<ssize_t>(sizeof directory)) {
        return false;
    }
    return f.ok;
}

}  // namespace platform::crash
