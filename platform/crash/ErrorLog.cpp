// ERRORLOG.TXT: the crash report a person reads. Sections: the exception line, system details,
// registers, the bytes at the instruction pointer, the stack, the module list. Everything
// here runs inside the signal handler: fixed storage, system calls and our own formatting.

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/crash/Crash_local.h"
#include "platform/crash/SafeMemory.h"

namespace platform::crash {
namespace {

constexpr std::uint64_t kMegabyte = 1048576;
// A 64-bit process's user address space (47 bits of addresses).
constexpr std::uint64_t kUserAddressSpace = std::uint64_t(1) << 47;
constexpr std::size_t kStackWords = 3072;
constexpr std::size_t kWordsPerLine = 4;
constexpr std::size_t kCodeBytes = 16;
// What the report calls the processor type of an x86-64 machine.
constexpr int kProcessorTypeAmd64 = 8664;

// Rounds up: 0 gives 0, 1 byte gives 1 and 1048577 bytes give 2. The whole user address space,
// 2^47 bytes, gives 134217728, which fits an int.
int Megabytes(std::uint64_t bytes) { return static_cast<int>((bytes + kMegabyte - 1) / kMegabyte); }

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    // Moves the origin to 0000-03-01, so that a leap day falls at the end of its counted year.
    // Unix day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era and day 306 of
    // that year, which comes out as 1 January 1970.
    days += 719468;
    // Division truncates toward zero, so negative days are first lowered by 146096 to get the
    // floor: -1 lands in era -1, as its last day.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // Removes the leap days counted so far before dividing by 365; the last term keeps day 146096,
    // the end of the era, in year 399 rather than 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five in a row from there span 153 days. Results 10 and 11
    // are January and February, which belong to the next civil year, hence the 1 added to the year
    // below.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t NowSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// The values of /proc/meminfo the report shows, in bytes.
struct MemoryFigures {
    std::uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
};

MemoryFigures ReadMemoryFigures() {
    MemoryFigures m;
    char text[8192];
    ReadSmallFile("/proc/meminfo", text, sizeof text);
    m.total = NumberAfter(text, "MemTotal:") * 1024;
    m.available = NumberAfter(text, "MemAvailable:") * 1024;
    m.swapTotal = NumberAfter(text, "SwapTotal:") * 1024;
    m.swapFree = NumberAfter(text, "SwapFree:") * 1024;
    // A zero total is taken as meminfo giving nothing usable. sysinfo counts in units of mem_unit
    // bytes, and its free plus buffer memory leaves out the page cache, so this free figure is
    // usually the lower one.
    if (m.total == 0) {
        struct sysinfo si {};
        if (::sysinfo(&si) == 0) {
            m.total = std::uint64_t(si.totalram) * si.mem_unit;
            m.available = std::uint64_t(si.freeram + si.bufferram) * si.mem_unit;
            m.swapTotal = std::uint64_t(si.totalswap) * si.mem_unit;
            m.swapFree = std::uint64_t(si.freeswap) * si.mem_unit;
        }
    }
    return m;
}

void WriteSystemDetails(ReportBuffer& out, const ModuleTable& modules, const Prepared& s) {
    char when[64];
    FormatFileTime(NowSeconds(), s.utcOffsetSeconds, when, sizeof when);
    out.Printf("Error occurred at %s.\r\n", when);
    out.Printf("%s, run by %s.\r\n", s.programPath, s.userName);
    out.Printf("Operating system:  %s (%s).\r\n", s.osName, s.osVersion);
    out.Printf("%d processor(s), type %d.\r\n", s.processors, kProcessorTypeAmd64);

    const MemoryFigures m = ReadMemoryFigures();
    // The comparison keeps the unsigned subtraction from wrapping if available exceeds total. With
    // 16000 total and 4000 available, used is 12000 and the next line shows 75%; a zero total
    // prints 0 instead of being divided by.
    const std::uint64_t used = m.total > m.available ? m.total - m.available : 0;
    out.Printf("%d%% memory in use.\r\n", m.total ? static_cast<int>(used * 100 / m.total) : 0);
    out.Printf("%d MBytes physical memory.\r\n", Megabytes(m.total));
    out.Printf("%d MBytes physical memory free.\r\n", Megabytes(m.available));
    out.Printf("%d MBytes paging file.\r\n", Megabytes(m.swapTotal));
    out.Printf("%d MBytes paging file free.\r\n", Megabytes(m.swapFree));
    const std::uint64_t mapped = modules.mappedBytes < kUserAddressSpace ? modules.mappedBytes : kUserAddressSpace;
    out.Printf("%d MBytes user address space.\r\n", Megabytes(kUserAddressSpace));
    out.Printf("%d MBytes user address space free.\r\n", Megabytes(kUserAddressSpace - mapped));
}

void WriteRegisters(ReportBuffer& out, const CpuState& c) {
    out.Printf("\r\n");
    out.Printf("Context:\r\n");
    out.Printf("RDI:    0x%016lx  RSI: 0x%016lx  RAX:   0x%016lx\r\n", c.rdi, c.rsi, c.rax);
    out.Printf("RBX:    0x%016lx  RCX: 0x%016lx  RDX:   0x%016lx\r\n", c.rbx, c.rcx, c.rdx);
    out.Printf("RIP:    0x%016lx  RBP: 0x%016lx  SegCs: 0x%08x\r\n", c.rip, c.rbp, unsigned(c.cs));
    out.Printf("EFlags: 0x%016lx  RSP: 0x%016lx  SegSs: 0x%08x\r\n", c.eflags, c.rsp, unsigned(c.ss));
    out.Printf("R8:     0x%016lx  R9:  0x%016lx  R10:   0x%016lx\r\n", c.r8, c.r9, c.r10);
    out.Printf("R11:    0x%016lx  R12: 0x%016lx  R13:   0x%016lx\r\n", c.r11, c.r12, c.r13);
    out.Printf("R14:    0x%016lx  R15: 0x%016lx\r\n", c.r14, c.r15);
}

void WriteCodeBytes(ReportBuffer& out, std::uintptr_t ip) {
    out.Printf("\r\nBytes at CS:EIP:\r\n");
    for (std::size_t i = 0; i < kCodeBytes; ++i) {
        std::uint8_t byte = 0;
        if (SafeCopy(&byte, ip + i, 1)) out.Printf("%02x ", unsigned(byte));
        else out.Printf("?? ");
    }
}

// One line of the stack dump: its words in hex, padding for missing words, then its bytes as
// characters.
void WriteStackLine(ReportBuffer& out, std::uintptr_t address, const std::uint64_t* words,
                    std::size_t count) {
    out.Printf("0x%016lx: ", static_cast<unsigned long>(address));
    for (std::size_t i = 0; i < count; ++i) out.Printf("%016lx ", static_cast<unsigned long>(words[i]));
    // A word takes 16 digits and a space, so 17 blanks per missing word keep the text column
    // aligned in a short last line.
    for (std::size_t i = count; i < kWordsPerLine; ++i) out.Printf("%17s", "");
    char text[kWordsPerLine * 8 + 1];
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 8; ++b) {
            // Taking the low byte first restores memory order on little-endian x86-64: the word
            // 0x0000006f6c6c6548 shows as "Hello...".
            const auto c = static_cast<unsigned char>(words[i] >> (8 * b));
            text[n++] = c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
        }
    }
    text[n] = '\0';
    out.Printf("%s\r\n", text);
}

void WriteStackDump(ReportBuffer& out, std::uintptr_t sp, std::uintptr_t stackEnd) {
    out.Printf("\r\n\r\nStack:\r\n");
    std::uintptr_t end = sp + kStackWords * sizeof(std::uint64_t);
    // Near the top of the address space the sum wraps, and the limit then becomes the highest
    // address.
    if (end < sp) end = UINTPTR_MAX;
    if (stackEnd > sp && stackEnd < end) end = stackEnd;
    std::uint64_t words[kWordsPerLine];
    std::size_t count = 0;
    std::uintptr_t lineAddress = sp;
    for (std::uintptr_t at = sp; at + sizeof(std::uint64_t) <= end && at >= sp; at += sizeof(std::uint64_t)) {
        if (count == 0) lineAddress = at;
        // The first unreadable word ends the dump; words already gathered are still printed after
        // the loop. Ten readable words give two full lines and a third with two.
        if (!SafeCopy(&words[count], at, sizeof(std::uint64_t))) break;
        if (++count == kWordsPerLine) {
            WriteStackLine(out, lineAddress, words, count);
            count = 0;
        }
    }
    if (count > 0) WriteStackLine(out, lineAddress, words, count);
    out.Printf("\r\n");
}

void WriteModuleEntry(ReportBuffer& out, const ModuleRecord& m, const char* path, int number,
                      const Prepared& s) {
    // Asks for the file as it is now, which may have been removed since loading; then size and
    // time stamp print as 0 and the file time stays blank.
    struct stat st {};
    const bool haveFile = ::stat(path, &st) == 0;
    char fileTime[64] = "";
    if (haveFile) FormatFileTime(st.st_mtime, s.utcOffsetSeconds, fileTime, sizeof fileTime);
    // The members have constant initial values, so this static needs no run-time construction and
    // no guard lock inside the handler. Being static also keeps over 4 KB off the handler's stack.
    static const ModuleVersion kNoVersion;
    const ModuleVersion* v = FindModuleVersion(s, path, m.inode);
    // A module without recorded information prints empty texts and versions of 0.0.0.0.
    if (!v) v = &kNoVersion;
    const std::uint64_t size = m.end - m.base;

    out.Printf("Module %d\r\n", number);
    out.Printf("%s\r\n", path);
    out.Printf("Image Base: 0x%016lx  Image Size: 0x%08x\r\n", static_cast<unsigned long>(m.base),
               static_cast<unsigned>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    // ELF has no image checksum; the file's modification time stands in for the link time.
    out.Printf("Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", 0u,
               haveFile ? static_cast<unsigned>(st.st_mtime) : 0u);
    out.Printf("File Size:  %-10lld  File Time:  %s\r\n", haveFile ? static_cast<long long>(st.st_size) : 0LL,
               fileTime);
    out.Printf("Version Information:\r\n");
    out.Printf("   Company:    %s\r\n", v->company);
    out.Printf("   Product:    %s\r\n", v->product);
    out.Printf("   FileDesc:   %s\r\n", v->description);
    out.Printf("   FileVer:    %d.%d.%d.%d\r\n", v->fileVersion[0], v->fileVersion[1], v->fileVersion[2],
               v->fileVersion[3]);
    out.Printf("   ProdVer:    %d.%d.%d.%d\r\n", v->productVersion[0], v->productVersion[1],
               v->productVersion[2], v->productVersion[3]);
    out.Printf("\r\n");
}

void WriteModuleList(ReportBuffer& out, const ModuleTable& modules, const Prepared& s) {
    int number = 1;
    for (std::size_t i = 0; i < modules.count; ++i) {
        WriteModuleEntry(out, modules.items[i], modules.Name(modules.items[i]), number++, s);
    }
}

}  // namespace

void FormatFileTime(std::int64_t unixSeconds, long utcOffsetSeconds, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    const std::int64_t local = unixSeconds + utcOffsetSeconds;
    std::int64_t days = local / 86400;
    std::int64_t secondsOfDay = local % 86400;
    // C++ division leaves a negative remainder for times before 1970: local -1 gives day 0 and
    // second -1, corrected here to day -1 and second 86399.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        --days;
    }
    int year, month, day;
    CivilFromDays(days, year, month, day);
    // The DOS date of the original format covers 1980 to 2107 and keeps two-second steps.
    if (year < 1980 || year > 2107) return;
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay / 60 % 60);
    // Clearing the lowest bit rounds down to even: 1700000001 with offset 3600 is 23:13:21 and
    // prints as "11/14/2023 23:13:20".
    const int second = static_cast<int>(secondsOfDay % 60) & ~1;
    SafeFormat(out, size, "%d/%d/%d %02d:%02d:%02d", month, day, year, hour, minute, second);
}

// Adds the offset taken at start-up instead of calling localtime, which is not async-signal-safe,
// so a daylight-saving change during the run is not followed. Seconds are not rounded to even
// here.
void LocalClock(long utcOffsetSeconds, int& hour, int& minute, int& second) {
    std::int64_t secondsOfDay = (NowSeconds() + utcOffsetSeconds) % 86400;
    if (secondsOfDay < 0) secondsOfDay += 86400;
    hour = static_cast<int>(secondsOfDay / 3600);
    minute = static_cast<int>(secondsOfDay / 60 % 60);
    second = static_cast<int>(secondsOfDay % 60);
}

void WriteErrorLog(ReportBuffer& out, const CrashInfo& info, const ModuleTable& modules,
                   const Prepared& s) {
    const CpuState& c = info.cpu;
    // The instruction pointer may lie in no module, for example after a call through a null
    // pointer; then the path is empty and the name reads "Unknown".
    const ModuleRecord* faulting = modules.Find(c.rip);
    const char* faultingPath = faulting ? modules.Name(*faulting) : "";
    const char* faultingName = faulting ? FileNameOf(faultingPath) : "Unknown";

    out.Printf("%s caused %s (0x%08x) \r\nin module %s at %04x:%016lx.\r\n\r\n", faultingPath,
               ExceptionDescription(info.exceptionCode), info.exceptionCode, faultingName,
               unsigned(c.cs), static_cast<unsigned long>(c.rip));
    out.Printf("Exception handler called in %s.\r\n", s.placeText);
    WriteSystemDetails(out, modules, s);
    // A stack overflow has its own code and gets no such line. A SIGSEGV sent by a process has
    // parameterCount 0 and is skipped too, since its parameters hold no address.
    if (info.exceptionCode == kCodeAccessViolation && info.parameterCount >= 2) {
        // Only a write is called one; a read and an instruction fetch both read the location.
        out.Printf("%s location %016lx caused an access violation.\r\n",
                   info.parameters[0] == 1 ? "Write to" : "Read from",
                   static_cast<unsigned long>(info.parameters[1]));
    }
    WriteRegisters(out, c);
    WriteCodeBytes(out, c.rip);
    WriteStackDump(out, c.rsp, modules.stackEnd);
    WriteModuleList(out, modules, s);
    out.Printf("\r\n===== [end of %s] =====\r\n", "ERRORLOG.TXT");
}

}  // namespace platform::crash
