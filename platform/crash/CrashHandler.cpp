// The crash handler: start-up preparation (install, report folder, module versions), the
// signal and terminate handlers, and the sequence after a crash: report, dump, log, sender.

#include "platform/crash/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pwd.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/crash/Crash_local.h"
#include "platform/crash/SafeMemory.h"
#include "platform/system/Paths.h"
#include "platform/version/FileVersionInfo.h"

extern char** environ;

namespace platform {
namespace crash {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The handler's own needs are a few tens of kilobytes; the rest is headroom.
constexpr std::size_t kAltStackBytes = 256 * 1024;

Prepared gPrepared;
posix_spawnattr_t gSpawnAttributes;
bool gSpawnAttributesReady = false;
std::terminate_handler gPreviousTerminate = nullptr;
std::atomic<bool> gCppException{false};
bool gInstalled = false;

// 0 while no crash is being reported; then the reporting thread's id; kDone once the report
// is over and the crash was left to the system.
constexpr int kDone = -1;
std::atomic<int> gReporter{0};

// Fixed storage of the one report.
CrashInfo gInfo;
ModuleTable gModules;
alignas(ReportBuffer) unsigned char gReportStorage[sizeof(ReportBuffer)];

int CurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

// Copies `text` into fixed storage, cut to fit; false when it had to be cut.
bool CopyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n == text.size();
}

std::string UserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name) {
        return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user && *user ? user : "Unknown";
}

void PrepareSystemDetails(Prepared& s) {
    const std::string program = ExecutablePath();
    CopyText(s.programPath, sizeof s.programPath, program.empty() ? "Unknown" : program);
    CopyText(s.userName, sizeof s.userName, UserName());

    utsname names{};
    if (::uname(&names) == 0) {
        CopyText(s.osName, sizeof s.osName, names.sysname);
        CopyText(s.osVersion, sizeof s.osVersion, names.release);
        SafeFormat(s.osDetails, sizeof s.osDetails, "%s %s %s %s", names.sysname, names.release,
                   names.version, names.machine);
        // "6.1.0-18-amd64": major, minor and the third number.
        std::uint32_t parts[3] = {};
        const char* p = names.release;
        for (int i = 0; i < 3 && *p; ++i) {
            while (*p >= '0' && *p <= '9') parts[i] = parts[i] * 10 + static_cast<std::uint32_t>(*p++ - '0');
            if (*p != '.') break;
            ++p;
        }
        s.osMajor = parts[0];
        s.osMinor = parts[1];
        s.osBuild = parts[2];
    } else {
        CopyText(s.osName, sizeof s.osName, "Unknown");
    }
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    s.processors = processors > 0 ? static_cast<int>(processors) : 1;

#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        s.cpuVendor[0] = ebx;
        s.cpuVendor[1] = edx;
        s.cpuVendor[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        s.cpuVersion = eax;
        s.cpuFeatures = edx;
        unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
        if (family == 0xF) family += (eax >> 20) & 0xFF;
        if (family >= 6) model |= ((eax >> 16) & 0xF) << 4;
        s.processorLevel = static_cast<std::uint16_t>(family);
        s.processorRevision = static_cast<std::uint16_t>(model << 8 | (eax & 0xF));
    }
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) s.cpuAmdFeatures = edx;
#endif

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) s.utcOffsetSeconds = local.tm_gmtoff;
}

void PrepareSender(Prepared& s, const CrashHandlerSetup& setup) {
    s.senderArgv[0] = nullptr;
    s.senderCommand[0] = '\0';
    if (setup.senderPath.empty() || setup.senderArgs.size() > Prepared::kMaxSenderArgs ||
        !CopyText(s.senderPath, sizeof s.senderPath, setup.senderPath)) {
        s.senderPath[0] = '\0';
        return;
    }
    std::size_t used = 0;
    std::size_t count = 0;
    s.senderArgv[count++] = s.senderPath;
    std::string command = setup.senderPath;
    for (const std::string& arg : setup.senderArgs) {
        if (arg.size() + 1 > sizeof s.senderArgText - used) {
            s.senderPath[0] = '\0';
            return;
        }
        std::memcpy(s.senderArgText + used, arg.c_str(), arg.size() + 1);
        s.senderArgv[count++] = s.senderArgText + used;
        used += arg.size() + 1;
        // Shown the way the sender's command line was always shown: each argument quoted.
        command += " \"" + arg + "\"";
    }
    s.senderArgv[count] = nullptr;
    CopyText(s.senderCommand, sizeof s.senderCommand, command);

    if (!gSpawnAttributesReady) {
        posix_spawnattr_init(&gSpawnAttributes);
        gSpawnAttributesReady = true;
    }
    // The handler runs with crash signals blocked and our handlers installed; the sender must
    // not inherit either.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&gSpawnAttributes, &none);
    posix_spawnattr_setsigdefault(&gSpawnAttributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&gSpawnAttributes, flags);
}

bool InstallAlternateStack() {
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    void* memory = ::mmap(nullptr, kAltStackBytes + guard, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    // A handler that overruns its stack faults on the guard instead of writing over memory.
    ::mprotect(memory, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = kAltStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, kAltStackBytes + guard);
        return false;
    }
    return true;
}

bool DebuggerAttached() {
    char status[4096];
    ReadSmallFile("/proc/self/status", status, sizeof status);
    return NumberAfter(status, "TracerPid:") != 0;
}

int OpenReportFile(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One line in the program log's own form: "hh:mm:ss text\n".
void WriteLogLine(int fd, const char* text) {
    int hour, minute, second;
    LocalClock(gPrepared.utcOffsetSeconds, hour, minute, second);
    static char line[PATH_MAX + 4200];  // one reporting thread at a time
    const std::size_t n = SafeFormat(line, sizeof line, "%02d:%02d:%02d %s\n", hour, minute, second, text);
    WriteAll(fd, line, n);
}

// The report, the dump, the log lines and the sender. True when the sender was started and
// the process may end; false leaves the crash to the system.
bool Report(int signal, const siginfo_t* si, void* ucontext) {
    const Prepared& s = gPrepared;
    if (!s.folderReady.load(std::memory_order_acquire)) return false;
    DescribeSignal(signal, si, ucontext, gCppException.load(), gInfo);
    gModules.Read(gInfo.cpu.rsp);

    const int reportFd = OpenReportFile(s.errorLogPath);
    if (reportFd < 0) {
        static const char kMessage[] = "Error creating exception report\n";
        WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        return false;
    }
    ReportBuffer& report = *new (gReportStorage) ReportBuffer(reportFd);
    WriteErrorLog(report, gInfo, gModules, s);
    report.Flush();
    ::fsync(reportFd);
    ::close(reportFd);

    const int dumpFd = OpenReportFile(s.dumpPath);
    if (dumpFd >= 0) {
        WriteMiniDump(dumpFd, gInfo, gModules, s);
        ::fsync(dumpFd);
        ::close(dumpFd);
    }

    // A debugger gets the crash as it happened.
    if (DebuggerAttached()) return false;

    const int logFd = s.logDescriptor ? s.logDescriptor() : -1;
    if (logFd >= 0) {
        WriteLogLine(logFd, "Fatal error. Calling crash dump");
        static char calling[sizeof s.senderCommand + 16];
        SafeFormat(calling, sizeof calling, "Calling %s", s.senderCommand);
        WriteLogLine(logFd, calling);
        ::close(logFd);
    }

    if (!s.senderPath[0]) return false;
    // The sender finds the report files in its working folder.
    if (::chdir(s.folder) != 0) return false;
    pid_t pid = -1;
    return ::posix_spawn(&pid, s.senderPath, nullptr, &gSpawnAttributes, s.senderArgv, environ) == 0;
}

// Default handling for `signal`, sent again so that it takes effect when the handler returns
// (a real fault would also recur by itself).
void PassToSystem(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), CurrentThreadId(), signal);
}

void OnCrashSignal(int signal, siginfo_t* si, void* ucontext) {
    const int savedErrno = errno;
    const int self = CurrentThreadId();
    int reporter = 0;
    if (!gReporter.compare_exchange_strong(reporter, self)) {
        // Another thread is reporting: wait for it to end the process (or to give up).
        while (reporter != self && reporter != kDone && gReporter.load() == reporter) {
            timespec pauseTime{0, 10 * 1000 * 1000};
            ::nanosleep(&pauseTime, nullptr);
        }
        PassToSystem(signal);
        errno = savedErrno;
        return;
    }
    if (Report(signal, si, ucontext)) ::_exit(CrashExitCode(signal));
    gReporter.store(kDone);
    PassToSystem(signal);
    errno = savedErrno;
}

// An escaping C++ exception: remember it, let the previous handler say what it was (the
// standard one prints its type and message), then the abort reaches the signal handler.
[[noreturn]] void OnTerminate() {
    if (abi::__cxa_current_exception_type()) gCppException.store(true);
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

}  // namespace

Prepared& PreparedState() { return gPrepared; }

const ModuleVersion* FindModuleVersion(const Prepared& state, const char* path, std::uint64_t inode) {
    const std::size_t count = state.versionCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        const ModuleVersion& v = state.versions[i];
        if (v.inode == inode && std::strcmp(v.path, path) == 0) return &v;
    }
    return nullptr;
}

}  // namespace crash

void RecordCrashModuleVersions() {
    using namespace crash;
    auto table = std::make_unique<ModuleTable>();
    if (!table->Read(0)) return;
    Prepared& s = gPrepared;
    // A crash meanwhile sees no versions rather than half-written ones.
    s.versionCount.store(0, std::memory_order_release);
    std::size_t count = 0;
    for (std::size_t i = 0; i < table->count && count < Prepared::kMaxVersions; ++i) {
        const char* path = table->Name(table->items[i]);
        FileVersionInfo info(path);
        if (!info.HasBlock()) continue;
        ModuleVersion& v = s.versions[count];
        if (!CopyText(v.path, sizeof v.path, path)) continue;
        v.inode = table->items[i].inode;
        info.GetFileVersion(v.fileVersion);
        info.GetProductVersion(v.productVersion);
        v.flagsMask = info.FileFlagsMask();
        v.flags = info.FileFlags();
        v.fileOs = info.FileOS();
        v.fileType = info.FileType();
        info.GetCompanyName(v.company, sizeof v.company);
        info.GetProductName(v.product, sizeof v.product);
        info.GetFileDescription(v.description, sizeof v.description);
        ++count;
    }
    s.versionCount.store(count, std::memory_order_release);
}

bool InstallCrashHandler(const CrashHandlerSetup& setup) {
    using namespace crash;
    Prepared& s = gPrepared;
    PrepareSafeMemory();
    CopyText(s.placeText, sizeof s.placeText, setup.placeText);
    PrepareSystemDetails(s);
    PrepareSender(s, setup);
    s.logDescriptor = setup.logDescriptor;
    RecordCrashModuleVersions();
    if (gInstalled) return true;

    bool ok = InstallAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second crash signal inside the handler is not handled again: the kernel ends the
    // process at once for a blocked fault.
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kCrashSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) ok = false;
    }
    gPreviousTerminate = std::set_terminate(OnTerminate);
    gInstalled = true;
    return ok;
}

void SetCrashReportFolder(const std::string& folder) {
    using namespace crash;
    Prepared& s = gPrepared;
    s.folderReady.store(false, std::memory_order_release);
    std::string base = folder.empty() ? "." : folder;
    if (base.back() != '/') base += '/';
    if (!CopyText(s.folder, sizeof s.folder, base) ||
        !CopyText(s.errorLogPath, sizeof s.errorLogPath, base + "ERRORLOG.TXT") ||
        !CopyText(s.dumpPath, sizeof s.dumpPath, base + "CRASH.DMP")) {
        return;
    }
    s.folderReady.store(true, std::memory_order_release);
}

}  // namespace platform
