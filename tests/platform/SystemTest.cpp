/*
 * Tests locks, process starts, paths and file helpers against the real operating system, using
 * child processes, temporary folders and environment variables. The spawn test starts this same
 * executable: a static initialiser sees TW_ARGV_DUMP, writes the arguments it got and ends the
 * process before a test can run, and the parent then reads that file. Environment changes are
 * shared by the whole process, so they are undone at the end of each test that makes them. The
 * code relies on Linux, as it reads /proc.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/system/Files.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/ScreenSaver.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::InstanceLock;
using testsupport::ReadWholeFile;
using testsupport::TempDir;

// When this test program is started with TW_ARGV_DUMP set, it writes its argument vector
// (one NUL-terminated entry each, as /proc/self/cmdline holds it) to that file and ends.
// The spawn tests use it to see exactly what a started program receives.
[[maybe_unused]] const bool kArgvDumper = [] {
    const char* out = std::getenv("TW_ARGV_DUMP");
    if (!out) return false;
    std::ofstream(out, std::ios::binary) << ReadWholeFile("/proc/self/cmdline");
    // Ends the process here; otherwise the child would go on to run the whole test suite and start
    // itself again. _Exit flushes no streams, but the temporary ofstream above is already closed
    // at the end of its statement.
    std::_Exit(0);
}();

// Cuts after each NUL, so empty arguments are kept: "a\0\0b\0" gives "a", "" and "b". Text after
// the last NUL is dropped.
std::vector<std::string> SplitNul(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\0') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name) {
        // The old text is copied before setenv can invalidate it. mHad separates a variable that
        // was empty from one that was not set.
        if (const char* old = std::getenv(name)) mOld = old, mHad = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (mHad) {
            setenv(mName.c_str(), mOld.c_str(), 1);
        } else {
            unsetenv(mName.c_str());
        }
    }

private:
    std::string mName, mOld;
    bool mHad = false;
};

// ---- single-instance lock ----------------------------------------------------------------

class InstanceLockTest : public ::testing::Test {
protected:
    // Must be declared before mEnv, which takes its path. Destruction runs in reverse, so the
    // variable is restored before this object goes.
    TempDir mRuntime;
    ScopedEnv mEnv{"XDG_RUNTIME_DIR", mRuntime.Path()};
};

TEST_F(InstanceLockTest, ASecondHolderInTheSameProcessWaitsAndFails) {
    auto first = InstanceLock::Acquire("TarnwickSaverMutex", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(InstanceLock::LockFilePath("TarnwickSaverMutex"), mRuntime.File("TarnwickSaverMutex.lock"));
    auto start = std::chrono::steady_clock::now();
    // A lock owned by the process as a whole, like a POSIX record lock, would let this second call
    // succeed. It must fail, and only after the full 150 ms.
    EXPECT_FALSE(InstanceLock::Acquire("TarnwickSaverMutex", 150));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_TRUE(InstanceLock::Acquire("OtherName", 0));  // names are separate locks
    first.reset();
    EXPECT_TRUE(InstanceLock::Acquire("TarnwickSaverMutex", 0));
}

// A child process holds the lock; the parent can take it once the child lets go or dies.
TEST_F(InstanceLockTest, ALockHeldByAnotherProcessIsFreedWhenItEnds) {
    for (bool killed : {false, true}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            auto lock = InstanceLock::Acquire("TarnwickSaverMutex", 0);
            char ok = lock ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            usleep(killed ? 10000000 : 300000);  // a killed child never lets go by itself
            // _exit runs no destructors, so in both rounds the lock is freed by the end of the
            // process and not by the lock object.
            _exit(0);
        }
        // With the parent's write end closed, read returns 0 instead of blocking if the child dies
        // before it reports. The byte itself tells the parent that the child has tried the lock.
        close(ready[1]);
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        ASSERT_EQ(ok, 1);
        EXPECT_FALSE(InstanceLock::Acquire("TarnwickSaverMutex", 50)) << "killed=" << killed;
        if (killed) kill(child, SIGKILL);
        auto lock = InstanceLock::Acquire("TarnwickSaverMutex", 5000);
        EXPECT_TRUE(lock) << "killed=" << killed;
        int code = -1;
        EXPECT_TRUE(platform::WaitForProcess(child, &code, 5000));
    }
}

TEST(InstanceLockFallback, WithoutRuntimeFolderAPrivateFolderUnderTmpIsUsed) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    // Restored by hand at the end, because ScopedEnv can set a variable for a while but not remove
    // it.
    unsetenv("XDG_RUNTIME_DIR");
    // Slashes become underscores and dots stay, so "a/../b" names one file inside the folder and
    // cannot lead out of it.
    std::string path = InstanceLock::LockFilePath("a/../b");
    EXPECT_EQ(path, "/tmp/tarnwick-" + std::to_string(getuid()) + "/a_.._b.lock");
    EXPECT_TRUE(InstanceLock::Acquire("twtest-fallback", 0));
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// ---- starting programs -------------------------------------------------------------------

TEST(SpawnProcess, ArgumentsArriveExactlyAsGivenWithoutAShell) {
    TempDir dir;
    ScopedEnv env("TW_ARGV_DUMP", dir.File("argv"));
    const std::vector<std::string> args = {
        "with spaces", "\"double\" and 'single' quotes", "$HOME `id` $(id)", "a;b|c&d>e", "", "*", "-x",
        "back\\slash", "new\nline"};
    std::string error;
    int pid = platform::SpawnProcess(platform::ExecutablePath(), args, &error);
    ASSERT_GT(pid, 0) << error;
    int code = -1;
    // The child writes the dump before it exits, so a finished wait also means that the file is
    // complete.
    ASSERT_TRUE(platform::WaitForProcess(pid, &code, 20000));
    EXPECT_EQ(code, 0);
    std::vector<std::string> got = SplitNul(ReadWholeFile(dir.File("argv")));
    ASSERT_EQ(got.size(), args.size() + 1);
    EXPECT_EQ(got[0], platform::ExecutablePath());
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(got[i + 1], args[i]) << i;
}

TEST(SpawnProcess, ProgramsAreFoundOnPathAndExitCodesComeBack) {
    int code = -1;
    int pid = platform::SpawnProcess("false", {});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(platform::WaitForProcess(pid, &code));
    EXPECT_EQ(code, 1);

    pid = platform::SpawnProcess("sleep", {"5"});
    ASSERT_GT(pid, 0);
    // A wait that times out leaves the child running and still waitable. Death by signal is later
    // reported the way shells do, as 128 plus the signal number: 128 + 15 = 143 for SIGTERM.
    EXPECT_FALSE(platform::WaitForProcess(pid, &code, 20));  // still running
    kill(pid, SIGTERM);
    ASSERT_TRUE(platform::WaitForProcess(pid, &code, 5000));
    EXPECT_EQ(code, 128 + SIGTERM);
}

TEST(SpawnProcess, AMissingProgramFailsWithAReason) {
    std::string error;
    EXPECT_EQ(platform::SpawnProcess("/nonexistent/program", {"x"}, &error), -1);
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
    EXPECT_EQ(platform::SpawnProcess("tw-no-such-program-on-path", {}, &error), -1);
    EXPECT_EQ(platform::SpawnProcess("", {}, &error), -1);
}

TEST(OpenWithDesktop, HandsThePathToXdgOpenAsOneArgument) {
    TempDir dir;
    std::string standIn = dir.File("xdg-open");
    // The script writes its argument count and arguments to a temporary name and then renames it,
    // so once "out" exists its content is complete.
    testsupport::WriteWholeFile(standIn, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$TW_XDG_OUT.tmp\"\nmv \"$TW_XDG_OUT.tmp\" \"$TW_XDG_OUT\"\n");
    std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // The test folder comes first so that its xdg-open is found; the old path stays because the
    // script needs mv.
    ScopedEnv path("PATH", dir.Path() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));
    ScopedEnv out("TW_XDG_OUT", dir.File("out"));

    for (const std::string& target : {std::string("/data/tarnwick screen saver.htm"), std::string("-help")}) {
        std::filesystem::remove(dir.File("out"));
        ASSERT_TRUE(platform::OpenWithDesktop(target));
        // OpenWithDesktop returns no process to wait for, so the result is polled for up to 500 *
        // 10 ms = 5 s.
        for (int i = 0; i < 500 && !std::filesystem::exists(dir.File("out")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A relative name that starts with '-' gets "./" in front, or the opener would take it for
        // an option.
        std::string expected = target[0] == '-' ? "./" + target : target;
        EXPECT_EQ(ReadWholeFile(dir.File("out")), "1\n" + expected + "\n");
    }
}

// ---- paths, files, screen saver ------------------------------------------------------------

TEST(ExecutablePath, NamesThisTestProgram) {
    std::string path = platform::ExecutablePath();
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "test_platform");
    EXPECT_EQ(platform::ExecutableDir() + "/test_platform", path);
}

TEST(Files, ReadSmallFileRefusesLargerFilesAndFolders) {
    TempDir dir;
    testsupport::WriteWholeFile(dir.File("f"), "12345");
    std::string out;
    EXPECT_TRUE(platform::ReadSmallFile(dir.File("f"), out, 5));
    EXPECT_EQ(out, "12345");
    // The limit is inclusive: five bytes pass with 5 and fail with 4. Failure empties the output
    // instead of leaving a cut or old text.
    EXPECT_FALSE(platform::ReadSmallFile(dir.File("f"), out, 4));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(platform::ReadSmallFile(dir.Path(), out, 100));
    EXPECT_FALSE(platform::ReadSmallFile(dir.File("missing"), out, 100));
}

TEST(ScreenSaver, TheWishIsKeptWithoutVideo) {
    platform::InhibitScreenSaver(true);
    EXPECT_TRUE(platform::ScreenSaverInhibitWanted());
    EXPECT_FALSE(platform::ScreenSaverInhibitActive());  // no video layer in this test
    platform::InhibitScreenSaver(false);
    EXPECT_FALSE(platform::ScreenSaverInhibitWanted());
}

}  // namespace
