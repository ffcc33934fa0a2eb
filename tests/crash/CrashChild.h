#pragma once

// Crashes run in forked children: each child installs the handler as the program does and then
// faults for real, so that the parent can read the files the handler left.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace crashtest {

// The test program's own version block (CrashVersionBlock.cpp).
inline constexpr const char* kTestFileDescription = "Crash handler tests";
inline constexpr std::uint16_t kTestVersion[4] = {4, 7, 11, 2};
std::string TestCompanyName();  // 300 characters

struct ChildOutcome {
    int pid = -1;
    bool ended = false;
    bool exited = false;  // ended through exit; else by a signal
    int exitCode = -1;
    int signal = 0;
};

// Forks; the child runs `body` and exits with 99 should it return. Waits for the child.
ChildOutcome RunInChild(const std::function<void()>& body, int timeoutMs = 60000);

// Ways to crash, each a real fault (or abort) of its own kind.
void CrashByWritingLowAddress();
void CrashByReadingLowAddress();
void CrashByIntegerDivide();
void CrashByAbort();
void CrashByEscapingException();
void CrashByCallingUnreadableCode();
void CrashBySendingSegv();
void CrashByStackOverflow();

// The report split into its "\r\n" lines, with the facts tests compare.
struct ParsedReport {
    std::vector<std::string> lines;
    std::uint64_t rip = 0, rsp = 0;
    std::vector<std::string> stackLines;
    std::string codeBytes;  // the "Bytes at CS:EIP" line
    bool onlyCrLf = true;   // no line feed without its carriage return
    bool endsWithLineEnd = false;
};
ParsedReport ParseReport(const std::string& text);
// Checks every section of the report of a write to address 0x10, in order. `faultingModule` is the
// full path of the file whose code faulted: this program unless the code lives in a shared library.
void ExpectEverySection(const ParsedReport& r, const std::string& faultingModule = {});
// The full path of the loaded file that holds `code`.
std::string ModuleHolding(const void* code);
// The index of the first line starting with `prefix`, or -1.
int FindLine(const ParsedReport& r, const std::string& prefix, int from = 0);

// A folder layout for one crash: base/ receives the reports, bin/sender is a stand-in for the
// crash-report sender that records its working folder and arguments in bin/record.txt.
class CrashFixture : public ::testing::Test {
protected:
    void SetUp() override;

    struct Options {
        bool setFolder = true;
        std::string sender;  // empty: the stand-in
        std::vector<std::string> senderArgs{"tarnwick"};
    };
    // A child that installs the handler as configured and runs `crash`. When the crash was
    // handled, returns once the sender has run (or after a time), so that no sender outlives
    // the test's folder.
    ChildOutcome Crash(void (*crash)(), const Options& options);
    ChildOutcome Crash(void (*crash)()) { return Crash(crash, Options{}); }

    std::string ReportText() const { return testsupport::ReadWholeFile(base + "/ERRORLOG.TXT"); }
    std::string DumpBytes() const { return testsupport::ReadWholeFile(base + "/CRASH.DMP"); }
    std::string LogText() const { return testsupport::ReadWholeFile(logPath); }
    // The stand-in's record: working folder, argument count, arguments. Empty when it did not
    // run within the time.
    std::vector<std::string> WaitForSenderRecord(int timeoutMs = 10000) const;

    testsupport::TempDir dir;
    std::string base, bin, sender, record, logPath;
};

}  // namespace crashtest
