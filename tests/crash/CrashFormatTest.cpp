// The pieces of the crash handler that need no crash: its own formatting, the report buffer's
// flush rule, the signal-to-exception mapping and the report's time format.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/crash/Crash_local.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform::crash;

TEST(SafeFormat, MatchesTheLibraryForEveryFormTheReportUses) {
    char mine[256], libc[256];
// Both formatters get the same arguments, with snprintf as the reference. The stringized arguments
// name the failing case.
#define CHECK_FORMAT(...)                                                   \
    do {                                                                    \
        SafeFormat(mine, sizeof mine, __VA_ARGS__);                         \
        std::snprintf(libc, sizeof libc, __VA_ARGS__);                      \
        EXPECT_STREQ(mine, libc) << "format " << #__VA_ARGS__;              \
    } while (0)
    CHECK_FORMAT("%s caused %s (0x%08x) ", "/bin/x", "an Access Violation", 0xC0000005u);
    CHECK_FORMAT("at %04x:%016lx.", 0x33u, 0x7f00deadbeefUL);
    CHECK_FORMAT("%d%% memory in use.", 42);
    // INT_MIN has no positive counterpart in an int, so a formatter that simply negates the value
    // would overflow; LLONG_MIN below tests the same for 64 bits.
    CHECK_FORMAT("%d %d %d", 0, -1, INT_MIN);
    CHECK_FORMAT("%u %x %X", 4294967295u, 0xabcdefu, 0xabcdefu);
    CHECK_FORMAT("%lld %llu %ld", LLONG_MIN, ULLONG_MAX, LONG_MAX);
    CHECK_FORMAT("File Size:  %-10lld  File Time:  %s", 12345LL, "1/2/2024 10:00:00");
    // Width pads on the left, a minus sign pads on the right, and precision cuts: "%.3s" of
    // "abcdef" gives "abc", and "%17s" of an empty string gives 17 blanks.
    CHECK_FORMAT("[%5s][%-5s][%.3s][%17s]", "ab", "ab", "abcdef", "");
    CHECK_FORMAT("%02d:%02d:%02d", 7, 0, 59);
    CHECK_FORMAT("%02x %02x ", 0u, 255u);
    CHECK_FORMAT("[%c][%3c][%-3c]", 'x', 'y', 'z');
    CHECK_FORMAT("%zu", sizeof(long double));
    CHECK_FORMAT("%p", static_cast<void*>(mine));
#undef CHECK_FORMAT
}

TEST(SafeFormat, CutsToTheBufferAndAlwaysTerminates) {
    char out[8];
    // The result is the number of characters stored, 7 in a buffer of 8, where snprintf would
    // return the 10 it wanted to write.
    EXPECT_EQ(SafeFormat(out, sizeof out, "%s", "0123456789"), 7u);
    EXPECT_STREQ(out, "0123456");
    char one[1] = {'x'};
    // A buffer of one byte has room for the terminator alone.
    EXPECT_EQ(SafeFormat(one, 1, "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
}

// Each test writes to a new file in its own folder. Written reads that file by path, so it shows
// only text already flushed, not what is still pending.
class ReportBufferTest : public ::testing::Test {
protected:
    void SetUp() override { fd = ::open(dir.File("report").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }
    void TearDown() override { ::close(fd); }
    std::string Written() const { return testsupport::ReadWholeFile(dir.File("report")); }

    testsupport::TempDir dir;
    int fd = -1;
};

TEST_F(ReportBufferTest, AFullPieceOnTopOfTheMostPendingTextNeverOverflows) {
    // Guard bytes after the buffer object would show a write past its end.
    struct Guarded {
        ReportBuffer buffer;
        char guard[64];
    };
    std::unique_ptr<Guarded> guarded(new Guarded{ReportBuffer(fd), {}});
    // The pattern is not zero, so even a stray terminator past the buffer would show.
    std::memset(guarded->guard, 0x5A, sizeof guarded->guard);
    ReportBuffer& out = guarded->buffer;

    // The most that stays pending, in pieces of the largest size and one shorter one.
    std::string pending;
    // The last round adds just the remainder, so the pending text lands exactly on kFlushAbove.
    // The letter changes with each full piece, so a lost or swapped piece would show in the file.
    while (pending.size() < ReportBuffer::kFlushAbove) {
        const std::string part(std::min(ReportBuffer::kMaxPiece, ReportBuffer::kFlushAbove - pending.size()),
                               static_cast<char>('a' + pending.size() / ReportBuffer::kMaxPiece));
        out.Printf("%s", part.c_str());
        pending += part;
    }
    ASSERT_EQ(out.Pending(), ReportBuffer::kFlushAbove);
    const std::string piece(ReportBuffer::kMaxPiece, 'q');
    out.Printf("%s", piece.c_str());
    // Pending text of exactly kFlushAbove is not yet written out, so the buffer must have room for
    // a full piece on top of it.
    EXPECT_EQ(out.Pending(), ReportBuffer::kFlushAbove + ReportBuffer::kMaxPiece);
    // Strictly less, which leaves at least one byte for a terminator.
    EXPECT_LT(out.Pending(), ReportBuffer::kSize);
    for (char c : guarded->guard) ASSERT_EQ(c, 0x5A);

    // One more character pending than that: the next piece writes the pending text first.
    out.Printf("r");
    EXPECT_EQ(out.Pending(), 1u);
    EXPECT_EQ(Written(), pending + piece);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(Written(), pending + piece + "r");
}

TEST_F(ReportBufferTest, APieceLongerThanTheLimitIsCut) {
    ReportBuffer out(fd);
    const std::string longPiece(3000, 'x');
    out.Printf("%s", longPiece.c_str());
    // Shows that the limit applies to each piece and not to the whole text: the rest of the long
    // piece is dropped, and the next one follows directly.
    out.Printf("|end");
    out.Flush();
    EXPECT_EQ(Written(), std::string(ReportBuffer::kMaxPiece, 'x') + "|end");
}

TEST_F(ReportBufferTest, AFailedWriteIsReported) {
    // Descriptor -1 makes the write fail. Printf only stores this short text, so the failure comes
    // out at Flush, and Failed must keep it.
    ReportBuffer out(-1);
    out.Printf("text");
    EXPECT_FALSE(out.Flush());
    EXPECT_TRUE(out.Failed());
}

TEST(ExceptionMapping, SignalsBecomeTheReportsExceptions) {
    // Only a number to compare with; no memory at this address is touched.
    const std::uintptr_t sp = 0x7ffd00100000;
    // Two pairs of rows differ in one input. A fault at sp - 8 (0x7ffd000ffff8) is a stack
    // overflow when the address is unmapped, but an access violation when the signal was sent, as
    // no access took place. SIGABRT gives the C++ exception code only when the `cpp` flag is set.
    struct Case {
        const char* name;
        int signal, code;
        std::uintptr_t address;
        bool cpp;
        std::uint32_t expected;
        const char* text;
    } cases[] = {
        {"null write", SIGSEGV, SEGV_MAPERR, 0x10, false, 0xC0000005u, "an Access Violation"},
        {"protection", SIGSEGV, SEGV_ACCERR, 0x400000, false, 0xC0000005u, "an Access Violation"},
        {"below the stack", SIGSEGV, SEGV_MAPERR, sp - 8, false, 0xC00000FDu, "a Stack Overflow"},
        {"sent near the stack", SIGSEGV, SI_USER, sp - 8, false, 0xC0000005u, "an Access Violation"},
        {"general protection", SIGSEGV, SI_KERNEL, 0, false, 0xC0000005u, "an Access Violation"},
        {"misaligned", SIGBUS, BUS_ADRALN, 0x1001, false, 0x80000002u, "a Datatype Misalignment"},
        {"file gone", SIGBUS, BUS_ADRERR, 0x1000, false, 0xC0000006u, "an In Page Error"},
        {"integer divide", SIGFPE, FPE_INTDIV, 0, false, 0xC0000094u, "an Integer Divide by Zero"},
        {"integer overflow", SIGFPE, FPE_INTOVF, 0, false, 0xC0000095u, "an Integer Overflow"},
        {"float divide", SIGFPE, FPE_FLTDIV, 0, false, 0xC000008Eu, "a Float Divide by Zero"},
        {"float overflow", SIGFPE, FPE_FLTOVF, 0, false, 0xC0000091u, "a Float Overflow"},
        {"float underflow", SIGFPE, FPE_FLTUND, 0, false, 0xC0000093u, "a Float Underflow"},
        {"float inexact", SIGFPE, FPE_FLTRES, 0, false, 0xC000008Fu, "a Float Inexact Result"},
        {"float invalid", SIGFPE, FPE_FLTINV, 0, false, 0xC0000090u, "a Float Invalid Operation"},
        {"subscript", SIGFPE, FPE_FLTSUB, 0, false, 0xC000008Cu, "a Array Bounds Exceeded"},
        {"illegal", SIGILL, ILL_ILLOPC, 0, false, 0xC000001Du, "an Illegal Instruction"},
        {"privileged", SIGILL, ILL_PRVOPC, 0, false, 0xC0000096u, "a Privileged Instruction"},
        {"abort", SIGABRT, SI_TKILL, 0, false, 0x40000015u, "an Unknown exception type"},
        {"escaped exception", SIGABRT, SI_TKILL, 0, true, 0xE06D7363u, "a Microsoft C++ Exception"},
    };
    for (const Case& c : cases) {
        // The code goes on into the description lookup, so each row checks both steps. The abort
        // code has no text of its own and gets the same fallback as an unknown number.
        const std::uint32_t code = ExceptionCodeForSignal(c.signal, c.code, c.address, sp, c.cpp);
        EXPECT_EQ(code, c.expected) << c.name;
        EXPECT_STREQ(ExceptionDescription(code), c.text) << c.name;
    }
    // These codes come from none of the signals above, so they are looked up directly.
    EXPECT_STREQ(ExceptionDescription(0x40010005u), "a Control-C");
    EXPECT_STREQ(ExceptionDescription(0xC0000142u), "a DLL Initialization Failed");
    EXPECT_STREQ(ExceptionDescription(0x12345678u), "an Unknown exception type");
}

TEST(ReportTime, MonthDayYearWithEvenSecondsInLocalTime) {
    char out[64];
    // 2024-02-29 23:59:59 UTC.
    const std::int64_t t = 1709251199;
    // The second argument is the offset from UTC in seconds. An odd second is rounded down: 59
    // becomes 58.
    FormatFileTime(t, 0, out, sizeof out);
    EXPECT_STREQ(out, "2/29/2024 23:59:58");
    // 23:59:59 plus 3600 seconds is 00:59:59 on the next day, which after the leap day is March 1.
    FormatFileTime(t, 3600, out, sizeof out);  // an hour east: the next day
    EXPECT_STREQ(out, "3/1/2024 00:59:58");
    // Minus 18000 seconds gives 18:59:59 on the same day; a negative offset must not disturb the
    // date.
    FormatFileTime(t, -5 * 3600, out, sizeof out);
    EXPECT_STREQ(out, "2/29/2024 18:59:58");
    // Outside the years the format can hold: empty.
    FormatFileTime(0, 0, out, sizeof out);
    // Time 0 is in 1970, before the format's first year, 1980. The buffer still holds the previous
    // result, so the call must clear it.
    EXPECT_STREQ(out, "");
    // The first second of 1980 is the lower bound and must still be accepted. Month and day have
    // no leading zero, while the time fields do.
    FormatFileTime(315532800, 0, out, sizeof out);  // 1980-01-01
    EXPECT_STREQ(out, "1/1/1980 00:00:00");
}

}  // namespace
