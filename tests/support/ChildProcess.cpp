/*
 * Starts programs with posix_spawn, waits for them by polling against a deadline, and runs an Xvfb
 * server on a display number found by trial. ChildProcess and VirtualDisplay share Spawn and
 * WaitPid, and each keeps a pid that goes back to -1 once the child has been dealt with, so a
 * later Kill or Stop does nothing. The display gets its name only when the lock file shows that
 * its own server holds the number, and Capture passes that name on to a helper program.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace testsupport {

namespace {

// Changes are laid over this process's own environment, which stays as it is. An empty value
// removes the variable, so a child can't be given one that is set but empty.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // Split at the first equals sign, as a value may contain more of them.
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [k, v] : changes) {
        if (v.empty()) {
            env.erase(k);
        } else {
            env[k] = v;
        }
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
}

int Spawn(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::string& workDir, const std::string& outputPath = "") {
    // The arrays point into the caller's strings, which have to live until the spawn call returns.
    // Both must end in a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so a relative output path is resolved inside
    // workDir.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the open, so that errors land in the same file as the output.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// True only when the child has been reaped. A death by signal is reported as 128 plus its number,
// so SIGKILL gives 137. The child is looked at before the clock, so even a timeout of 0 checks
// once.
bool WaitPid(int pid, int timeoutMs, int* code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (r < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env,
                           const std::string& workDir, const std::string& outputPath) {
    mPid = Spawn(program, args, MergedEnvironment(env), workDir, outputPath);
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Wait(int timeoutMs, int* code) {
    if (mPid <= 0) return false;
    // After a timeout the pid is kept, so the caller can wait again or kill.
    if (!WaitPid(mPid, timeoutMs, code)) return false;
    // The system may reuse the number of a reaped child, and a later Kill would then hit a
    // stranger.
    mPid = -1;
    return true;
}

void ChildProcess::Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    // Reaps the child, which would otherwise stay as a zombie.
    WaitPid(mPid, 5000, nullptr);
    mPid = -1;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    // The start depends on our pid, so that programs running together seldom try the same number:
    // pid 1234 starts at 140 + 34 = 174.
    for (int n = 140 + static_cast<int>(getpid() % 200); n < 600; ++n) {
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const std::string name = ":" + std::to_string(n);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -noreset: by default the server resets when its last client leaves, and a client
        // whose connection arrives in that moment is dropped with the rest ("Can't open
        // display"): a test's helper program starting just as the program under test ends.
        mPid = Spawn("/usr/bin/Xvfb", {name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                     MergedEnvironment({}), "");
        if (mPid <= 0) return;
        // Ready once its socket exists and the display's lock names our server: two test
        // programs starting together can pick the same number, and the socket of the one that
        // won would otherwise pass for the loser's, whose tests then lose their display when
        // the winner's program ends.
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        // A hundred rounds of at least 50 ms each give the server about five seconds or more.
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(socket)) {
                const std::string owner = ReadWholeFile(lock);
                // An empty or unfinished lock file reads as 0, which matches neither case, so the
                // polling goes on.
                const long ownerPid = std::strtol(owner.c_str(), nullptr, 10);
                if (ownerPid == static_cast<long>(mPid)) {
                    mName = name;
                    return;
                }
                if (ownerPid > 0) break;  // another program's server: try the next number
            }
            int code = 0;
            if (WaitPid(mPid, 50, &code)) {  // lost the race for this number
                mPid = -1;
                break;
            }
        }
        // Our server is still running but has not got the display; it is ended before the next
        // number is tried.
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            WaitPid(mPid, 2000, nullptr);
            mPid = -1;
        }
    }
}

bool VirtualDisplay::Capture(img::Image& out) const {
    if (!Ok() || access("/usr/bin/import", X_OK) != 0) return false;
    TempDir dir;
    const std::string file = dir.File("screen.png");
    // DISPLAY is changed for the helper only. If it overruns the 20 seconds, its destructor kills
    // it.
    ChildProcess import("/usr/bin/import", {"-window", "root", file}, {{"DISPLAY", mName}});
    int code = -1;
    if (!import.Wait(20000, &code) || code != 0) return false;
    const std::string png = ReadWholeFile(file);
    return img::DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), out);
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

void VirtualDisplay::Stop() {
    if (mPid > 0) {
        // SIGTERM lets the server remove its own lock and socket.
        kill(mPid, SIGTERM);
        WaitPid(mPid, 5000, nullptr);
        mPid = -1;
    }
}

void VirtualDisplay::Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    WaitPid(mPid, 5000, nullptr);
    mPid = -1;
    // A killed server leaves its lock and socket behind, and the constructor skips numbers with a
    // lock. The name ":174" gives "174"; it is set whenever mPid is above zero here.
    const std::string number = mName.substr(1);
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + number + "-lock", ignored);
    std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
}

}  // namespace testsupport
