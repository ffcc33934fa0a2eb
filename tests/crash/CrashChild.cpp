/*
 * Runs a crash in a forked child and lets the parent judge what the crash handler left behind. The
 * fixture lays out folders and a script in place of the sender; its Crash call forks, installs the
 * handler in the child, faults there, and then waits for the script's record when the exit code
 * points to a handled crash. The report text is split into lines and facts, which a
 * section-by-section check compares with values read afresh from the system. Parent and child
 * share only files: variables set in the child do not change in the parent.
 */
#include "tests/crash/CrashChild.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/crash/CrashHandler.h"

namespace fs = std::filesystem;

namespace crashtest {
namespace {

// Read through volatiles so that the compiler emits the faulting access as written.
volatile std::uintptr_t gLowAddress = 0x10;
// Nothing here sets it; being volatile, it makes the compiler assume that the recursion can end.
volatile bool gStopRecursion = false;
// Set in the child before the handler is installed. It lives at namespace scope so that the
// captureless lambda passed as logDescriptor can reach it.
int gChildLogFd = -1;

[[gnu::noinline]] void Throw() { throw std::runtime_error("escaped"); }
// The exception cannot cross the noexcept boundary, so std::terminate runs and by default aborts:
// the child gets SIGABRT while an exception is active.
void EscapeThroughNoexcept() noexcept { Throw(); }

// Each call takes at least 4096 bytes of stack, so 8 MB last for fewer than 2048 calls. The write
// touches the frame, and the addition after the inner call keeps it from becoming a tail call that
// reuses the frame.
[[gnu::noinline]] int Recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (gStopRecursion) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

// The script records its working folder, the argument count and one argument a line; a single
// argument "tarnwick" gives three lines. It writes to a temporary name and renames at the end, so
// record.txt appears only when complete.
constexpr const char* kStandIn =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "{ pwd -P; echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$dir/record.tmp\"\n"
    "mv \"$dir/record.tmp\" \"$dir/record.txt\"\n";

}  // namespace

// Address 0x10 lies in the first page, which is normally unmapped, so the store raises SIGSEGV
// with that fault address. ExpectEverySection looks for this value in the report.
[[gnu::noinline]] void CrashByWritingLowAddress() {
    *reinterpret_cast<volatile int*>(gLowAddress) = 1;
}

[[gnu::noinline]] void CrashByReadingLowAddress() {
    (void)*reinterpret_cast<volatile int*>(gLowAddress);
}

[[gnu::noinline]] void CrashByIntegerDivide() {
    // Written as the instruction itself: the sanitizers would turn a C++ division by zero into
    // their own report.
    volatile unsigned zero = 0;
    unsigned value = 1;
    unsigned divisor = zero;
    // divl divides edx:eax by its operand, so edx is cleared to make the dividend 1; 1 / 0 then
    // raises SIGFPE. Listing rdx as clobbered also keeps the divisor out of that register, where
    // the xorl would overwrite it.
    asm volatile("xorl %%edx, %%edx\n\tdivl %1" : "+a"(value) : "r"(divisor) : "rdx", "cc");
}

void CrashByAbort() { std::abort(); }

void CrashByEscapingException() { EscapeThroughNoexcept(); }

void CrashByCallingUnreadableCode() {
    // The page is mapped but allows no access, so the call faults while fetching its first
    // instruction. The instruction pointer itself is then an address whose bytes cannot be read.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    reinterpret_cast<void (*)()>(page)();
}

// No instruction faults here: the signal carries the code of a sent signal, not that of a bad
// access.
void CrashBySendingSegv() { ::kill(::getpid(), SIGSEGV); }

void CrashByStackOverflow() { Recurse(0); }

// `ended` stays false both when the fork fails and when the time runs out; only in the first case
// is pid still -1.
ChildOutcome RunInChild(const std::function<void()>& body, int timeoutMs) {
    ChildOutcome outcome;
    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        // Crashes passed on to the system leave no core file behind.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // Should the body return, _exit skips the exit handlers and the stdio buffers inherited
        // from the test program, which would otherwise run or be written a second time.
        body();
        ::_exit(99);
    }
    outcome.pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // waitpid has no timeout of its own. With WNOHANG it returns 0 while the child runs, so
        // the loop polls every 10 ms.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // The kill is followed by a blocking wait so that no zombie remains; the status it yields
        // is not reported, since the child did not end by itself.
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outcome.ended = true;
    outcome.exited = WIFEXITED(status);
    // Exit code and signal exclude each other: _exit(99) gives 99 and 0, while death by SIGABRT
    // gives -1 and 6.
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

// Works in two passes, because the code bytes and the stack are found relative to a heading line
// and need the lines after it.
ParsedReport ParseReport(const std::string& text) {
    ParsedReport r;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        // A last line without its line end is still kept: "a\r\nb" gives "a" and "b". Text that
        // does end in "\r\n" adds no empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.find('\n') != std::string::npos) r.onlyCrLf = false;
        r.lines.push_back(line);
        at = end + 2;
    }
    r.endsWithLineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const std::string& line = r.lines[i];
        // The prefix is 10 characters long, so the 16 hex digits start at index 10. stoull throws
        // if no digit is found there.
        if (line.rfind("RIP:    0x", 0) == 0) r.rip = std::stoull(line.substr(10, 16), nullptr, 16);
        const std::size_t rsp = line.find("RSP: 0x");
        if (line.rfind("EFlags:", 0) == 0 && rsp != std::string::npos) {
            r.rsp = std::stoull(line.substr(rsp + 7, 16), nullptr, 16);
        }
        if (line == "Bytes at CS:EIP:" && i + 1 < r.lines.size()) r.codeBytes = r.lines[i + 1];
        if (line == "Stack:") {
            // An empty line or the end of the report closes the stack block.
            for (std::size_t j = i + 1; j < r.lines.size() && !r.lines[j].empty(); ++j) {
                r.stackLines.push_back(r.lines[j]);
            }
        }
    }
    return r;
}

// `from` must not be negative; converted to an unsigned index it would lie past the end and
// nothing would be found.
int FindLine(const ParsedReport& r, const std::string& prefix, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < r.lines.size(); ++i) {
        if (r.lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
}

void CrashFixture::SetUp() {
    base = dir.File("base");
    bin = dir.File("bin");
    fs::create_directories(base);
    fs::create_directories(bin);
    sender = bin + "/sender";
    // Must match the name used in the script, which writes into its own folder.
    record = bin + "/record.txt";
    logPath = dir.File("log.txt");
    testsupport::WriteWholeFile(sender, kStandIn);
    ::chmod(sender.c_str(), 0755);
}

ChildOutcome CrashFixture::Crash(void (*crash)(), const Options& options) {
    const std::string senderPath = options.sender.empty() ? sender : options.sender;
    const ChildOutcome outcome = RunInChild([&] {
        // With O_CLOEXEC the descriptor is not passed on to a program started through exec.
        gChildLogFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        static const char kEarlier[] = "10:00:00 Command line: '/s'\n";
        // The codes 97 and 98 mark a failed preparation and 99 a crash function that returned. All
        // stay below 128, so the check after the run does not take them for a handled crash.
        if (::write(gChildLogFd, kEarlier, sizeof kEarlier - 1) < 0) ::_exit(97);
        platform::CrashHandlerSetup setup;
        setup.placeText = "ExceptionAttacher - AfxWinMain";
        setup.senderPath = senderPath;
        setup.senderArgs = options.senderArgs;
        setup.logDescriptor = [] { return gChildLogFd; };
        if (!platform::InstallCrashHandler(setup)) ::_exit(98);
        if (options.setFolder) platform::SetCrashReportFolder(base);
        crash();
    });
    // A child killed by a signal has exitCode -1 and is not waited for, nor is one that failed its
    // setup. The record's lines are dropped here; a test can ask for them again and gets them at
    // once if the file exists.
    if (outcome.exited && outcome.exitCode > 128) WaitForSenderRecord();
    return outcome;
}

std::vector<std::string> CrashFixture::WaitForSenderRecord(int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Existence is enough, because the script renames the finished file into place.
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadWholeFile(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {
// fork keeps the executable, so the path read in the parent also holds for the child that crashed.
std::string ThisProgram() { return fs::read_symlink("/proc/self/exe").string(); }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

bool Matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// The lines of a module entry starting at `at` ("Module %d").
std::vector<std::string> ModuleEntry(const ParsedReport& r, int at) {
    // `at` must be a valid index. The end is clamped, so an entry cut short by the report's end
    // gives fewer than 12 lines.
    return std::vector<std::string>(r.lines.begin() + at, r.lines.begin() + std::min<std::size_t>(r.lines.size(), at + 12));
}

}  // namespace

std::string ModuleHolding(const void* code) {
    Dl_info info{};
    // dladdr returns 0 on failure; an address in no loaded file gives an empty string.
    if (::dladdr(code, &info) == 0 || info.dli_fname == nullptr) return {};
    // The main program is named as it was started; the report reads the real file.
    return fs::canonical(fs::path(info.dli_fname).is_absolute() ? info.dli_fname : "/proc/self/exe").string();
}

void ExpectEverySection(const ParsedReport& r, const std::string& faultingModule) {
    const std::string program = ThisProgram();
    const std::string module = faultingModule.empty() ? program : faultingModule;
    // The fixed indices below go up to 26, so a shorter report must stop here. From the stack on,
    // lengths vary and positions are searched for.
    ASSERT_GT(r.lines.size(), 40u);
    EXPECT_TRUE(r.onlyCrLf);
    EXPECT_EQ(r.lines[0], module + " caused an Access Violation (0xc0000005) ");
    char rip[32];
    std::snprintf(rip, sizeof rip, "%016lx", static_cast<unsigned long>(r.rip));
    // The address comes from the register block, so this also checks that the heading and the
    // registers agree.
    EXPECT_EQ(r.lines[1], "in module " + FileName(module) + " at 0033:" + rip + ".");
    EXPECT_EQ(r.lines[2], "");
    EXPECT_EQ(r.lines[3], "Exception handler called in ExceptionAttacher - AfxWinMain.");

    // System details.
    EXPECT_TRUE(Matches(r.lines[4], R"(Error occurred at \d{1,2}/\d{1,2}/\d{4} \d\d:\d\d:\d[02468]\.)")) << r.lines[4];
    // The expected name comes from the user database by real user id, not from the environment.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(r.lines[5], program + ", run by " + user->pw_name + ".");
    utsname names{};
    ::uname(&names);
    EXPECT_EQ(r.lines[6], std::string("Operating system:  ") + names.sysname + " (" + names.release + ").");
    EXPECT_TRUE(Matches(r.lines[7], R"(\d+ processor\(s\), type 8664\.)")) << r.lines[7];
    EXPECT_TRUE(Matches(r.lines[8], R"(\d{1,3}% memory in use\.)")) << r.lines[8];
    const char* memoryLines[] = {"physical memory", "physical memory free", "paging file", "paging file free",
                                 "user address space", "user address space free"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Matches(r.lines[9 + i], (std::string(R"(\d+ MBytes )") + memoryLines[i] + R"(\.)").c_str()))
            << r.lines[9 + i];
    }
    EXPECT_EQ(r.lines[15], "Write to location 0000000000000010 caused an access violation.");

    // Registers.
    EXPECT_EQ(r.lines[16], "");
    EXPECT_EQ(r.lines[17], "Context:");
    const char* registerLines[] = {
        R"(RDI:    0x[0-9a-f]{16}  RSI: 0x[0-9a-f]{16}  RAX:   0x[0-9a-f]{16})",
        R"(RBX:    0x[0-9a-f]{16}  RCX: 0x[0-9a-f]{16}  RDX:   0x[0-9a-f]{16})",
        R"(RIP:    0x[0-9a-f]{16}  RBP: 0x[0-9a-f]{16}  SegCs: 0x00000033)",
        R"(EFlags: 0x[0-9a-f]{16}  RSP: 0x[0-9a-f]{16}  SegSs: 0x0000002b)",
        R"(R8:     0x[0-9a-f]{16}  R9:  0x[0-9a-f]{16}  R10:   0x[0-9a-f]{16})",
        R"(R11:    0x[0-9a-f]{16}  R12: 0x[0-9a-f]{16}  R13:   0x[0-9a-f]{16})",
        R"(R14:    0x[0-9a-f]{16}  R15: 0x[0-9a-f]{16})",
    };
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Matches(r.lines[18 + i], registerLines[i])) << r.lines[18 + i];

    // The code at the instruction pointer is the program's own: readable.
    EXPECT_EQ(r.lines[25], "");
    EXPECT_EQ(r.lines[26], "Bytes at CS:EIP:");
    EXPECT_TRUE(Matches(r.codeBytes, "([0-9a-f]{2} ){16}")) << r.codeBytes;

    // The stack from the stack pointer up, four words a line.
    ASSERT_FALSE(r.stackLines.empty());
    char firstAddress[32];
    std::snprintf(firstAddress, sizeof firstAddress, "0x%016lx: ", static_cast<unsigned long>(r.rsp));
    EXPECT_EQ(r.stackLines[0].rfind(firstAddress, 0), 0u) << r.stackLines[0];
    // Up to 3072 words at four a line make 768 lines.
    EXPECT_LE(r.stackLines.size(), 3072u / 4);
    for (const std::string& line : r.stackLines) {
        // Each missing word on a short line is replaced by 17 blanks, the width of 16 digits and a
        // space, so the text column stays aligned. That column has 8 characters a word, hence 8 to
        // 32.
        ASSERT_TRUE(Matches(line, R"(0x[0-9a-f]{16}: ([0-9a-f]{16} ){1,4}( {17}){0,3}[ -~]{8,32})")) << line;
    }

    // The module list: numbered from 1, the program first among them with its version block.
    int at = FindLine(r, "Module 1");
    ASSERT_GE(at, 0);
    int programEntry = -1, libcEntry = -1;
    // FindLine returns -1 after the last entry, which ends the loop. Each heading must equal the
    // running number, so a gap or a repeat fails.
    for (int number = 1; at >= 0; ++number) {
        ASSERT_EQ(r.lines[at], "Module " + std::to_string(number));
        const std::string& path = r.lines[at + 1];
        if (path == program) programEntry = at;
        if (FileName(path).rfind("libc.so", 0) == 0) libcEntry = at;
        EXPECT_TRUE(Matches(r.lines[at + 2], R"(Image Base: 0x[0-9a-f]{16}  Image Size: 0x[0-9a-f]{8})")) << r.lines[at + 2];
        EXPECT_TRUE(Matches(r.lines[at + 3], R"(Checksum:   0x00000000  Time Stamp: 0x[0-9a-f]{8})")) << r.lines[at + 3];
        EXPECT_EQ(r.lines[at + 6].rfind("   Company:    ", 0), 0u);
        at = FindLine(r, "Module ", at + 1);
    }
    ASSERT_GE(programEntry, 0);
    const auto entry = ModuleEntry(r, programEntry);
    // The size is compared with the file on disk. Seconds end in an even digit because the
    // report's times go in steps of two.
    EXPECT_TRUE(Matches(entry[4], (R"(File Size:  )" + std::to_string(fs::file_size(program)) +
                                   R"( *  File Time:  \d{1,2}/\d{1,2}/\d{4} \d\d:\d\d:\d[02468])").c_str()))
        << entry[4];
    EXPECT_EQ(entry[5], "Version Information:");
    // The name has 300 characters, of which the report is expected to keep the first 197.
    EXPECT_EQ(entry[6], "   Company:    " + TestCompanyName().substr(0, 197));
    EXPECT_EQ(entry[7], "   Product:    Tarnwick Screen Saver");
    EXPECT_EQ(entry[8], std::string("   FileDesc:   ") + kTestFileDescription);
    EXPECT_EQ(entry[9], "   FileVer:    4.7.11.2");
    EXPECT_EQ(entry[10], "   ProdVer:    5.8.12.3");
    EXPECT_EQ(entry[11], "");
    ASSERT_GE(libcEntry, 0);
    EXPECT_EQ(ModuleEntry(r, libcEntry)[9], "   FileVer:    0.0.0.0");  // no version block

    EXPECT_EQ(r.lines.back(), "===== [end of ERRORLOG.TXT] =====");
    EXPECT_TRUE(r.endsWithLineEnd);
}

}  // namespace crashtest
