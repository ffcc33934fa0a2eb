// Real crashes in child processes: the report, the dump, the log lines and the sender start.

#include <gtest/gtest.h>

#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/crash/CrashHandler.h"
#include "tests/crash/CrashChild.h"

namespace fs = std::filesystem;

namespace crashtest {
namespace {

using CrashReportTest = CrashFixture;

TEST_F(CrashReportTest, AWriteFaultLeavesEverySectionTheDumpTheLogLinesAndStartsTheSender) {
    const ChildOutcome outcome = Crash(CrashByWritingLowAddress);
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.exited);
    // The handler ends the child with an ordinary exit whose code carries the signal, so both the
    // exit itself and its value are checked; for SIGSEGV (11) that is 128 + 11 = 139.
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));

    const ParsedReport report = ParseReport(ReportText());
    ExpectEverySection(report);
    EXPECT_EQ(DumpBytes().substr(0, 4), "MDMP");

    // The log keeps what was there and ends with the two lines of the crash.
    const std::string log = LogText();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the handler must append to the log, not start it anew.
    EXPECT_EQ(log.rfind("10:00:00 Command line: '/s'\n", 0), 0u) << log;
    // The group captures the whole command of the second line. It cannot run into another line,
    // because the dot does not match a line break.
    const std::regex ending(R"(\d\d:\d\d:\d\d Fatal error\. Calling crash dump\n\d\d:\d\d:\d\d Calling (.*)\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, ending)) << log;
    EXPECT_EQ(m[1].str(), sender + " \"tarnwick\"");

    // The sender runs in the report folder with the program's file name as its one argument.
    const std::vector<std::string> record = WaitForSenderRecord();
    ASSERT_EQ(record.size(), 3u);
    // The temporary folder may be reached through a symbolic link, while a process sees its
    // working folder resolved, hence the canonical path.
    EXPECT_EQ(record[0], fs::canonical(base).string());
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], "tarnwick");
}

TEST_F(CrashReportTest, EachKindOfCrashIsNamedAndReported) {
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* exception;  // the first line's description and code
        const char* location;   // the access-violation line, or null when there is none
    } cases[] = {
        {"write", CrashByWritingLowAddress, SIGSEGV, "an Access Violation (0xc0000005)",
         "Write to location 0000000000000010 caused an access violation."},
        {"read", CrashByReadingLowAddress, SIGSEGV, "an Access Violation (0xc0000005)",
         "Read from location 0000000000000010 caused an access violation."},
        {"signal sent by a process", CrashBySendingSegv, SIGSEGV, "an Access Violation (0xc0000005)", nullptr},
        {"integer divide", CrashByIntegerDivide, SIGFPE, "an Integer Divide by Zero (0xc0000094)", nullptr},
        {"abort", CrashByAbort, SIGABRT, "an Unknown exception type (0x40000015)", nullptr},
        {"escaping exception", CrashByEscapingException, SIGABRT, "a Microsoft C++ Exception (0xe06d7363)", nullptr},
        {"stack overflow", CrashByStackOverflow, SIGSEGV, "a Stack Overflow (0xc00000fd)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one base folder. Without the removal, a case whose crash wrote nothing
        // would pass on the files of the case before it.
        for (const char* name : {"ERRORLOG.TXT", "CRASH.DMP"}) fs::remove(base + "/" + name);
        fs::remove(record);
        const ChildOutcome outcome = Crash(c.crash);
        ASSERT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.exited);
        // The shell's convention for a death by signal, so scripts see which one it was.
        EXPECT_EQ(outcome.exitCode, 128 + c.signal);
        const ParsedReport report = ParseReport(ReportText());
        // This stops the test before lines[0] and lines.back() are used on an empty or cut-off
        // report.
        ASSERT_GT(report.lines.size(), 30u);
        EXPECT_NE(report.lines[0].find(std::string(" caused ") + c.exception + " "), std::string::npos)
            << report.lines[0];
        const int location = FindLine(report, "Write to location");
        const int readLocation = FindLine(report, "Read from location");
        if (c.location) {
            // FindLine gives -1 for a line that is not there. With one kind of access in the
            // report, the larger of the two numbers is therefore the index of its line.
            EXPECT_EQ(report.lines[std::max(location, readLocation)], c.location);
        } else {
            EXPECT_EQ(location, -1);
            EXPECT_EQ(readLocation, -1);
        }
        // The end marker as last line shows that the report was written through to its end.
        EXPECT_EQ(report.lines.back(), "===== [end of ERRORLOG.TXT] =====");
        EXPECT_EQ(DumpBytes().substr(0, 4), "MDMP");
        EXPECT_EQ(WaitForSenderRecord().size(), 3u);
    }
}

TEST_F(CrashReportTest, AnUnreadableInstructionPointerShowsQuestionMarksAndNoModule) {
    const ChildOutcome outcome = Crash(CrashByCallingUnreadableCode);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));
    const ParsedReport report = ParseReport(ReportText());
    ASSERT_GT(report.lines.size(), 30u);
    // The program's name normally stands before " caused". An address outside every module leaves
    // that place empty, so the line begins with the space, and the whole line is compared, not a
    // part of it.
    EXPECT_EQ(report.lines[0], " caused an Access Violation (0xc0000005) ");
    EXPECT_EQ(report.lines[1].rfind("in module Unknown at 0033:", 0), 0u) << report.lines[1];
    std::string questionMarks;
    for (int i = 0; i < 16; ++i) questionMarks += "?? ";
    EXPECT_EQ(report.codeBytes, questionMarks);
    // Fetching an instruction reads the location.
    char expected[96];
    // The faulting address is the instruction pointer itself, so the expected line is built from
    // the rip that the report shows.
    std::snprintf(expected, sizeof expected, "Read from location %016lx caused an access violation.",
                  static_cast<unsigned long>(report.rip));
    EXPECT_GE(FindLine(report, expected), 0);
}

// A thread running on a stack of known bounds: the dump stops at the stack's end.
struct KnownStack {
    // 256 KiB are 32768 words, far more than the 3072 a report dumps, so only a stack pointer near
    // the top makes the dump brief.
    static constexpr std::size_t kBytes = 256 * 1024;
    // Static, because Run and CrashOnIt are plain functions without captures. The test must set it
    // before it starts the child.
    static inline std::string topFile;  // where the child notes the stack's end
    static void* Run(void*) {
        CrashByWritingLowAddress();
        return nullptr;
    }
    // Builds the stack by hand, notes its end and crashes on a new thread that runs on it. The
    // thread has hardly any frames, so its stack pointer stays close to the noted end.
    static void CrashOnIt() {
        // Inaccessible pages on both sides keep the stack a mapping of its own.
        const std::size_t page = 4096;
        // One page more at each end: the usable stack runs from memory + page up to memory + page
        // + kBytes, and the two pages around it lose all access below.
        auto* memory = static_cast<char*>(::mmap(nullptr, kBytes + 2 * page, PROT_READ | PROT_WRITE,
                                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect(memory, page, PROT_NONE);
        ::mprotect(memory + page + kBytes, page, PROT_NONE);
        // The parent cannot look into the child's memory, so the address travels through a file,
        // as a decimal number. It must be written before the thread starts, since the crash ends
        // the whole process.
        testsupport::WriteWholeFile(topFile, std::to_string(reinterpret_cast<std::uintptr_t>(memory + page + kBytes)));
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // The attribute takes the lowest address of the stack; the thread starts at the other end
        // and grows down towards it.
        pthread_attr_setstack(&attributes, memory + page, kBytes);
        pthread_t thread;
        pthread_create(&thread, &attributes, Run, nullptr);
        pthread_join(thread, nullptr);
    }
};
// Every level needs a real frame of its own, hence no inlining and a volatile buffer. Called with
// 64 it makes 65 frames of at least 1024 bytes, 66560 bytes in all, well above the 3072 * 8 =
// 24576 bytes that are dumped.
[[gnu::noinline]] int CrashUnderDeepFrames(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == 0) CrashByWritingLowAddress();
    else CrashUnderDeepFrames(depth - 1);
    // Reading the buffer after the call keeps the frame alive during it, so the recursion cannot
    // be turned into a loop.
    return frame[0];
}

TEST_F(CrashReportTest, ADeepStackIsDumpedFor3072Words) {
    const ChildOutcome outcome = Crash([] { CrashUnderDeepFrames(64); });
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));
    const ParsedReport report = ParseReport(ReportText());
    // Four words stand on a line, so the limit of 3072 words gives 768 lines.
    ASSERT_EQ(report.stackLines.size(), 3072u / 4);
    char lastAddress[32];
    // The last of 768 lines starts after 767 * 4 = 3068 words, which is 24544 bytes above the
    // stack pointer.
    std::snprintf(lastAddress, sizeof lastAddress, "0x%016lx: ", static_cast<unsigned long>(report.rsp + 3068 * 8));
    EXPECT_EQ(report.stackLines.back().rfind(lastAddress, 0), 0u) << report.stackLines.back();
}

TEST_F(CrashReportTest, ABriefStackIsDumpedToItsEndWithThePaddedLastLine) {
    // A thread near the top of its stack: far fewer than 3072 words lie above its stack pointer.
    KnownStack::topFile = dir.File("stack-top");
    const ChildOutcome outcome = Crash(KnownStack::CrashOnIt);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));
    const std::uintptr_t top = std::stoull(testsupport::ReadWholeFile(KnownStack::topFile));
    const ParsedReport report = ParseReport(ReportText());
    ASSERT_FALSE(report.stackLines.empty());
    // Only below this distance does the stack's end stop the dump; from there on the word limit
    // would, and the line count below would not hold.
    ASSERT_LT(top - report.rsp, 3072u * 8);
    // Words divided by four, rounded up: 10 words give (10 + 3) / 4 = 3 lines, the last of them
    // with 2 words.
    EXPECT_EQ(report.stackLines.size(), ((top - report.rsp) / 8 + 3) / 4);
    const std::string& last = report.stackLines.back();
    // Skips the "0x" and reads the 16 hexadecimal digits of the line's address.
    const std::uintptr_t lastAddress = std::stoull(last.substr(2, 16), nullptr, 16);
    const std::size_t words = (top - lastAddress) / 8;
    ASSERT_GE(words, 1u);
    ASSERT_LE(words, 4u);
    // The missing words' columns are blank, so the characters start where a full line's do.
    EXPECT_EQ(last.size(), 20 + 4 * 17 + words * 8) << last;
    EXPECT_EQ(last.substr(20 + words * 17, (4 - words) * 17), std::string((4 - words) * 17, ' ')) << last;
}

TEST_F(CrashReportTest, BeforeTheReportFolderIsKnownTheCrashGoesToTheSystem) {
    Options options;
    options.setFolder = false;
    const ChildOutcome outcome = Crash(CrashByWritingLowAddress, options);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_TRUE(fs::is_empty(base));
    // Both lines that a handled crash logs contain this word, so one search rules out both.
    EXPECT_EQ(LogText().find("Calling"), std::string::npos);
    // That no sender starts can only be seen by waiting in vain, so this wait gets a limit of its
    // own.
    EXPECT_TRUE(WaitForSenderRecord(300).empty());
}

TEST_F(CrashReportTest, ASenderThatCannotStartLeavesTheCrashToTheSystemAfterTheReport) {
    Options options;
    options.sender = bin + "/no-such-sender";
    const ChildOutcome outcome = Crash(CrashByWritingLowAddress, options);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_NE(ReportText().find("===== [end of ERRORLOG.TXT] ====="), std::string::npos);
    EXPECT_EQ(DumpBytes().substr(0, 4), "MDMP");
    // The line is in the log although the start fails, so a reader of the log can see which
    // command was tried.
    EXPECT_NE(LogText().find("Calling " + options.sender + " \"tarnwick\"\n"), std::string::npos);
}

TEST_F(CrashReportTest, TwoThreadsCrashingTogetherGiveOneReport) {
    const ChildOutcome outcome = Crash([] {
        // Static, so that the thread functions can use it without capturing. Both threads spin on
        // it and are let go by one store, which brings their faults as close together as possible.
        static std::atomic<bool> go{false};
        std::thread a([] {
            while (!go) {}
            CrashByWritingLowAddress();
        });
        std::thread b([] {
            while (!go) {}
            CrashByReadingLowAddress();
        });
        go = true;
        a.join();
        b.join();
    });
    ASSERT_TRUE(outcome.ended);
    // Both faults raise SIGSEGV, so the exit code is the same whichever thread comes first.
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));
    const std::string text = ReportText();
    // The first and the last occurrence have different positions as soon as the marker is there
    // twice.
    EXPECT_EQ(text.find("===== [end of"), text.rfind("===== [end of"));
    EXPECT_TRUE(ParseReport(text).onlyCrLf);
    const std::string log = LogText();
    EXPECT_EQ(log.find("Fatal error"), log.rfind("Fatal error"));
    EXPECT_EQ(WaitForSenderRecord().size(), 3u);
}

TEST_F(CrashReportTest, WithADebuggerAttachedBothFilesAreWrittenAndTheDebuggerGetsTheCrash) {
    // The pipe holds the child back until the parent traces it; otherwise it could install its
    // handler and crash before the debugger is there.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(go[1]);
        char byte;
        // Blocks until the parent's byte arrives. The child has closed its own writing end, so a
        // parent that goes away without writing gives end of file and exit code 96, not an endless
        // wait.
        if (::read(go[0], &byte, 1) != 1) ::_exit(96);
        // Installed after the debugger is there, as a program started under one does.
        platform::CrashHandlerSetup setup;
        setup.placeText = "ExceptionAttacher - AfxWinMain";
        setup.senderPath = sender;
        setup.senderArgs = {"tarnwick"};
        platform::InstallCrashHandler(setup);
        platform::SetCrashReportFolder(base);
        CrashByWritingLowAddress();
        ::_exit(99);
    }
    ::close(go[0]);
    // PTRACE_SEIZE attaches without stopping the child, so there is no first stop to resume. Where
    // tracing is refused, the waiting child is killed and reaped before the test is skipped.
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        GTEST_SKIP() << "this system does not allow tracing a child";
    }
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);

    // A debugger that passes every signal on.
    int status = 0;
    int deliveries = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Polling with WNOHANG returns 0 while nothing has happened, which lets the loop check its
        // deadline; a blocking wait could hang the test run.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid && WIFSTOPPED(status)) {
            // A traced child stops before a signal reaches it. Handing the same number to
            // PTRACE_CONT delivers it; with 0 the signal would be dropped and the crash handler
            // would not run.
            const int signal = WSTOPSIG(status);
            if (signal == SIGSEGV) ++deliveries;
            ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
            continue;
        }
        if (r == pid) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_GE(deliveries, 2);  // the fault, then the fault passed back to the debugger
    EXPECT_NE(ReportText().find("===== [end of ERRORLOG.TXT] ====="), std::string::npos);
    EXPECT_EQ(DumpBytes().substr(0, 4), "MDMP");
    // The sender is left out here, because the debugger takes the crash over once both files are
    // written.
    EXPECT_TRUE(WaitForSenderRecord(500).empty());
}

}  // namespace
}  // namespace crashtest
