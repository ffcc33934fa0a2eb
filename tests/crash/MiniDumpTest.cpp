// CRASH.DMP read back: field by field against the minidump layout and the report of the same
// crash, and by a standard minidump reader (lldb) that must show the crashing thread's stack.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/crash/CrashHandler.h"
#include "platform/crash/MiniDumpFormat.h"
#include "platform/version/ElfSection.h"
#include "tests/crash/CrashChild.h"

// POSIX leaves this declaration to the program; RunAndCapture passes it on so that the started
// program gets the tests' environment.
extern char** environ;

namespace fs = std::filesystem;
namespace md = platform::minidump;

namespace crashtest {
namespace {

// Bounds-checked views into the dump; a failed read fails the test.
class DumpReader {
public:
    explicit DumpReader(std::string bytes) : mBytes(std::move(bytes)) {}
    std::size_t Size() const { return mBytes.size(); }
    // Compares by subtraction, since rva + size could wrap around for damaged values, and the
    // first test keeps the subtraction from going below zero. In a dump of 100 bytes, 8 bytes at
    // 96 are refused because only 4 remain.
    bool Holds(std::uint64_t rva, std::uint64_t size) const { return rva <= mBytes.size() && size <= mBytes.size() - rva; }
    // Copies the value out, because a dump offset need not be aligned for T, which must be
    // trivially copyable. A read past the end marks the test as failed but returns a zeroed value,
    // so the caller runs on with zeros.
    template <typename T>
    T At(std::uint64_t rva) const {
        T value{};
        EXPECT_TRUE(Holds(rva, sizeof value)) << "read past the end at " << rva;
        if (Holds(rva, sizeof value)) std::memcpy(&value, mBytes.data() + rva, sizeof value);
        return value;
    }
    std::string Bytes(const md::Location& l) const {
        EXPECT_TRUE(Holds(l.rva, l.dataSize));
        return Holds(l.rva, l.dataSize) ? mBytes.substr(l.rva, l.dataSize) : std::string();
    }
    // A MINIDUMP_STRING, narrowed (the tests' paths are ASCII).
    std::string String(std::uint32_t rva) const {
        // The length counts bytes, not characters, and leaves out the terminator. For "Linux" it
        // is 10: the five 16-bit units start at rva + 4 and the zero unit stands at rva + 14.
        const auto length = At<std::uint32_t>(rva);
        EXPECT_EQ(length % 2, 0u);
        std::string out;
        for (std::uint32_t i = 0; i < length / 2; ++i) out += static_cast<char>(At<std::uint16_t>(rva + 4 + 2 * i));
        EXPECT_EQ(At<std::uint16_t>(rva + 4 + length), 0u) << "string without its terminator";
        return out;
    }
    // Walks the directory that the header at offset 0 points to and returns the first entry of the
    // type. No value means that the dump has no such stream, which callers must check before they
    // use the location.
    std::optional<md::Location> Stream(std::uint32_t type) const {
        const auto header = At<md::Header>(0);
        for (std::uint32_t i = 0; i < header.streamCount; ++i) {
            const auto entry = At<md::Directory>(header.streamDirectoryRva + i * sizeof(md::Directory));
            if (entry.streamType == type) return entry.location;
        }
        return std::nullopt;
    }

private:
    std::string mBytes;
};

// The build id of an ELF file, from its ".note.gnu.build-id" section.
std::string FileBuildId(const std::string& path) {
    platform::FileByteSource file(path);
    std::vector<std::uint8_t> note;
    // A note starts with three 4-byte fields, followed by the name, which is "GNU" and its zero
    // byte here. Anything shorter than 12 + 4 = 16 bytes cannot hold an id and gives an empty
    // string.
    if (!platform::ReadElfSection(file, ".note.gnu.build-id", note, 4096) || note.size() < 16) return {};
    std::uint32_t nameSize, descSize;
    std::memcpy(&nameSize, note.data(), 4);
    std::memcpy(&descSize, note.data() + 4, 4);
    // The name is padded to a multiple of four before the id begins: a name of 4 bytes puts the id
    // at 16, one of 5 bytes would put it at 20.
    const std::size_t desc = 12 + ((nameSize + 3) & ~3u);
    // The size comes from the file, so it is checked against the bytes really read before the id
    // is copied.
    if (desc + descSize > note.size()) return {};
    return std::string(reinterpret_cast<const char*>(note.data()) + desc, descSize);
}

// Runs a program with an argument vector and no input; its standard output and error, mixed.
// A program still running after a minute is ended.
std::string RunAndCapture(const std::vector<std::string>& command, const std::string& outputFile) {
    std::vector<char*> argv;
    // The pointers refer to the strings in command, which outlives the call. The cast is only for
    // the parameter type of posix_spawn.
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so this must follow the opening of 1; placed
    // earlier, standard error would go to the tests' own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first element of the command must be a path to the
    // program.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // waitpid gives 0 as long as the program runs; polling leaves room for the deadline.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // Records the failure without leaving the function, so what the program printed until
            // then is still returned and can appear in the test's messages.
            ADD_FAILURE() << command[0] << " did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return testsupport::ReadWholeFile(outputFile);
}

using MiniDumpTest = CrashFixture;

TEST_F(MiniDumpTest, TheDumpHoldsTheCrashAsTheReportShowsIt) {
    const ChildOutcome outcome = Crash(CrashByWritingLowAddress);
    ASSERT_TRUE(outcome.ended);
    ASSERT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));
    const ParsedReport report = ParseReport(ReportText());
    const DumpReader dump(DumpBytes());

    const auto header = dump.At<md::Header>(0);
    EXPECT_EQ(header.signature, md::kSignature);
    // Only the low 16 bits hold the format's version; the high ones are left to the writer of the
    // dump.
    EXPECT_EQ(header.version & 0xFFFF, md::kVersion);
    // Checks the directory as a whole first, so a wrong stream count ends the test here and does
    // not fail once for every entry in the loop.
    ASSERT_TRUE(dump.Holds(header.streamDirectoryRva, std::uint64_t(header.streamCount) * sizeof(md::Directory)));
    for (std::uint32_t i = 0; i < header.streamCount; ++i) {
        const auto entry = dump.At<md::Directory>(header.streamDirectoryRva + i * sizeof(md::Directory));
        EXPECT_TRUE(dump.Holds(entry.location.rva, entry.location.dataSize)) << "stream " << entry.streamType;
    }

    const auto systemStream = dump.Stream(md::kSystemInfoStream);
    ASSERT_TRUE(systemStream);
    const auto system = dump.At<md::SystemInfo>(systemStream->rva);
    EXPECT_EQ(system.processorArchitecture, md::kArchitectureAmd64);
    EXPECT_EQ(system.platformId, md::kPlatformLinux);
    EXPECT_GE(system.numberOfProcessors, 1);
    EXPECT_EQ(dump.String(system.csdVersionRva).rfind("Linux ", 0), 0u);

    const auto miscStream = dump.Stream(md::kMiscInfoStream);
    ASSERT_TRUE(miscStream);
    EXPECT_EQ(dump.At<md::MiscInfo>(miscStream->rva).processId, static_cast<std::uint32_t>(outcome.pid));

    // The exception: the signal and its code, the faulting address, the thread's context.
    const auto exceptionStream = dump.Stream(md::kExceptionStream);
    ASSERT_TRUE(exceptionStream);
    const auto exception = dump.At<md::ExceptionStream>(exceptionStream->rva);
    // On Linux the first thread of a process has the process id as its thread id, so the pid known
    // to the parent can be compared.
    EXPECT_EQ(exception.threadId, static_cast<std::uint32_t>(outcome.pid));  // the main thread
    EXPECT_EQ(exception.exceptionRecord.exceptionCode, static_cast<std::uint32_t>(SIGSEGV));
    // In a dump from Linux the flags carry the signal's si_code; SEGV_MAPERR says that nothing is
    // mapped at the address.
    EXPECT_EQ(exception.exceptionRecord.exceptionFlags, static_cast<std::uint32_t>(SEGV_MAPERR));
    EXPECT_EQ(exception.exceptionRecord.exceptionAddress, 0x10u);
    // The size is compared before the context is read as a ContextAmd64, since a different size
    // would mean a different layout.
    ASSERT_EQ(exception.threadContext.dataSize, sizeof(md::ContextAmd64));
    const auto context = dump.At<md::ContextAmd64>(exception.threadContext.rva);
    EXPECT_EQ(context.contextFlags, md::kContextFull);
    EXPECT_EQ(context.rip, report.rip);
    EXPECT_EQ(context.rsp, report.rsp);
    // The selector of 64-bit user code on Linux, the same that the text report prints as "0033:".
    EXPECT_EQ(context.segCs, 0x33);

    // The one thread, with the same context and its stack from the stack pointer.
    const auto threadStream = dump.Stream(md::kThreadListStream);
    ASSERT_TRUE(threadStream);
    // The list is a 32-bit count followed directly by its entries, hence the + 4 below. The memory
    // and module lists are read the same way.
    ASSERT_EQ(dump.At<std::uint32_t>(threadStream->rva), 1u);
    const auto thread = dump.At<md::Thread>(threadStream->rva + 4);
    EXPECT_EQ(thread.threadId, exception.threadId);
    // Equal offsets mean that the context is stored once and that the thread and the exception
    // both point to it.
    EXPECT_EQ(thread.context.rva, exception.threadContext.rva);
    EXPECT_EQ(thread.stack.startOfMemoryRange, report.rsp);
    // The four words copied below need 4 * 8 = 32 bytes.
    ASSERT_GE(thread.stack.memory.dataSize, 32u);
    const std::string stack = dump.Bytes(thread.stack.memory);
    char firstWords[128];
    std::uint64_t words[4];
    std::memcpy(words, stack.data(), sizeof words);
    // Rebuilds the address and the four words of the report's first stack line from the dump's
    // bytes. Only this prefix is compared, so the characters that end the line are left out. The
    // two files must therefore agree on address, contents and byte order.
    std::snprintf(firstWords, sizeof firstWords, "0x%016lx: %016lx %016lx %016lx %016lx ",
                  static_cast<unsigned long>(report.rsp), static_cast<unsigned long>(words[0]),
                  static_cast<unsigned long>(words[1]), static_cast<unsigned long>(words[2]),
                  static_cast<unsigned long>(words[3]));
    ASSERT_FALSE(report.stackLines.empty());
    EXPECT_EQ(report.stackLines[0].rfind(firstWords, 0), 0u) << report.stackLines[0];

    // The memory list holds the stack too (readers look there).
    const auto memoryStream = dump.Stream(md::kMemoryListStream);
    ASSERT_TRUE(memoryStream);
    bool stackListed = false;
    for (std::uint32_t i = 0; i < dump.At<std::uint32_t>(memoryStream->rva); ++i) {
        const auto range = dump.At<md::MemoryDescriptor>(memoryStream->rva + 4 + i * sizeof(md::MemoryDescriptor));
        // The start address alone identifies the stack's range; the thread's entry was already
        // checked against the report's rsp.
        if (range.startOfMemoryRange == thread.stack.startOfMemoryRange) stackListed = true;
    }
    EXPECT_TRUE(stackListed);

    // The modules: the program holds the instruction pointer, carries its build id and the
    // fixed version information of its version block.
    const auto moduleStream = dump.Stream(md::kModuleListStream);
    ASSERT_TRUE(moduleStream);
    const auto count = dump.At<std::uint32_t>(moduleStream->rva);
    ASSERT_GE(count, 3u);
    // The entries follow the count without padding, so the stream's size is exactly 4 + count
    // times the entry size.
    EXPECT_EQ(moduleStream->dataSize, 4 + count * sizeof(md::Module));
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto module = dump.At<md::Module>(moduleStream->rva + 4 + i * sizeof(md::Module));
        if (dump.String(module.moduleNameRva) != program) continue;
        found = true;
        EXPECT_LE(module.baseOfImage, report.rip);
        // The end of the image is exclusive: an instruction pointer at baseOfImage + sizeOfImage
        // would already lie outside the module.
        EXPECT_LT(report.rip, module.baseOfImage + module.sizeOfImage);
        const std::string cv = dump.Bytes(module.cvRecord);
        // The record is a 4-byte signature and then the bare build id, so it must be longer than 4
        // bytes for an id to be there.
        ASSERT_GT(cv.size(), 4u);
        std::uint32_t signature;
        std::memcpy(&signature, cv.data(), 4);
        EXPECT_EQ(signature, md::kCvSignatureElfBuildId);
        EXPECT_EQ(cv.substr(4), FileBuildId(program));
        EXPECT_EQ(module.versionInfo.signature, 0xFEEF04BDu);
        EXPECT_EQ(module.versionInfo.fileVersionMs, (4u << 16) | 7u);
        EXPECT_EQ(module.versionInfo.fileVersionLs, (11u << 16) | 2u);
    }
    // The checks inside the loop run only for a matching path, so without this one a dump that
    // leaves the program out would pass.
    EXPECT_TRUE(found) << "the program is not in the module list";
}

TEST_F(MiniDumpTest, AStandardMinidumpReaderShowsTheCrashingThreadsStack) {
    const std::string lldb = "/usr/bin/lldb";
    if (!fs::exists(lldb)) GTEST_SKIP() << "lldb (the minidump reader) is not installed";
    const ChildOutcome outcome = Crash(CrashByWritingLowAddress);
    ASSERT_TRUE(outcome.ended);
    ASSERT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));

    // Batch mode ends lldb after the commands, and skipping its init file keeps a user's settings
    // out of the output that is searched below.
    const std::string output = RunAndCapture(
        {lldb, "--batch", "--no-lldbinit", "-o", "target create --core " + base + "/CRASH.DMP", "-o", "thread backtrace"},
        dir.File("lldb.txt"));
    // The child is long gone, so lldb can know the signal only from the dump.
    EXPECT_NE(output.find("stop reason = signal SIGSEGV"), std::string::npos) << output;
    // The innermost frame is the faulting function, and the walk goes on through its callers'
    // frames in the stack memory of the dump.
    const std::size_t frame0 = output.find("frame #0:");
    ASSERT_NE(frame0, std::string::npos) << output;
    // The searches start at frame 0, so names printed before the backtrace do not count.
    EXPECT_NE(output.find("CrashByWritingLowAddress", frame0), std::string::npos) << output;
    EXPECT_NE(output.find("RunInChild", frame0), std::string::npos) << output;
    // lldb prints a frame as module`function, so the backquote ties the match to the beginning of
    // a function name.
    EXPECT_NE(output.find("`main", frame0), std::string::npos) << output;
}

}  // namespace
}  // namespace crashtest
