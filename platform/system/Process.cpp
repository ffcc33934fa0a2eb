/*
 * Starts child processes with posix_spawn and collects their exit status. Both SpawnProcess
 * functions and OpenWithDesktop go through Spawn, where -1 means that no child was started. A pid
 * returned to the caller is the caller's to pass to WaitForProcess, since an ended child stays a
 * zombie until it is waited for. OpenWithDesktop returns no pid; it keeps it in a list guarded by
 * a mutex, and its next call collects those that have ended.
 */
#include "platform/system/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Helpers started for the desktop, reaped whenever another is started.
std::mutex gDetachedMutex;
std::vector<int> gDetached;

// Never blocks: waitpid answers 0 for a helper still running, which stays listed. ECHILD means it
// is no longer a child to wait for, so its entry goes too.
void ReapDetached() {
    std::lock_guard lock(gDetachedMutex);
    std::erase_if(gDetached, [](int pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// Uses the shell's convention for a child ended by a signal: SIGKILL, 9, becomes 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts the child with `output` (an open descriptor, or -1 for the program's own) as its
// standard output and error.
int Spawn(const std::string& program, const std::vector<std::string>& args, int output, std::string* error) {
    if (program.empty()) {
        if (error) *error = "no program given";
        return -1;
    }
    // The array holds pointers into `program` and `args`, not copies. By convention the program's
    // name comes first, and a null pointer must end the list.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The crash handler and SDL change signal handling; the child gets a clean slate.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals would otherwise carry over into the new program: the empty mask
    // unblocks them, and the full default set undoes the ignoring.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        // The copies on 1 and 2 do not inherit close-on-exec, so they stay open in the new
        // program.
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
    }

    pid_t pid = -1;
    // A bare name such as "xdg-open" is looked up in PATH; one with a slash is taken as a path.
    int rc = program.find('/') == std::string::npos
                 ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn returns its error number, so the text comes from rc and not from errno.
        if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
        return -1;
    }
    return static_cast<int>(pid);
}

}  // namespace

int SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                 std::string* error) {
    return Spawn(program, args, -1, error);
}

// The file is created or emptied before the start is tried, so a program that cannot be started
// leaves an empty file.
int SpawnProcessWithOutput(const std::string& program, const std::vector<std::string>& args,
                           const std::string& outputFile, std::string* error) {
    // Close-on-exec: only the child's copies on 1 and 2 outlive its start.
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        if (error) *error = "cannot write " + outputFile + ": " + std::strerror(errno);
        return -1;
    }
    const int pid = Spawn(program, args, output, error);
    ::close(output);
    return pid;
}

// A negative timeout waits without limit, and 0 looks just once. After a timeout the child still
// runs and can be waited for again.
bool WaitForProcess(int pid, int* exitCode, int timeoutMs) {
    // waitpid reads 0 and negative values as groups of children, so it could collect one that
    // belongs to another caller.
    if (pid <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == pid) {
            if (exitCode) *exitCode = DecodeStatus(status);
            return true;
        }
        // An interrupted wait is tried again; other errors, such as a pid that is not our child,
        // end it.
        if (r < 0 && errno != EINTR) return false;
        // Happens only with WNOHANG, so the deadline plays no part when the timeout is negative.
        if (r == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

bool OpenWithDesktop(const std::string& pathOrUrl, std::string* error) {
    ReapDetached();
    // xdg-open reads a leading '-' as one of its own options.
    std::string target = (!pathOrUrl.empty() && pathOrUrl[0] == '-') ? "./" + pathOrUrl : pathOrUrl;
    // No shell lies in between, so spaces or quotes in the target need no escaping.
    int pid = SpawnProcess("xdg-open", {target}, error);
    if (pid < 0) return false;
    std::lock_guard lock(gDetachedMutex);
    gDetached.push_back(pid);
    // True says that xdg-open was started, not that it managed to open the target.
    return true;
}

}  // namespace platform
