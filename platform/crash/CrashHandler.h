#pragma once

// The crash handler: when the program faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL), aborts
// (SIGABRT) or lets a C++ exception escape (std::terminate), it writes ERRORLOG.TXT and
// CRASH.DMP into the report folder, logs the crash, closes the log, starts the crash-report
// sender and ends the process. It reports once per process; a later crash, a crash before
// the report folder is known, a failed sender start, or a debugger attached (after both
// files are written) leave the signal to the system's default action.
//
// Everything the handler needs is prepared by the calls below, in normal program context:
// the handler itself only makes system calls and formats text with its own code.

#include <string>
#include <vector>

namespace platform {

struct CrashHandlerSetup {
    // Named by the report's "Exception handler called in %s." line.
    std::string placeText;
    // The program started after the report, with its arguments (argv[0] is senderPath
    // itself). It starts in the report folder, with default signal handling, in a session of
    // its own so that it outlives whatever ends the crashed program's process group. Empty:
    // nothing is started and the crash goes on to the system.
    std::string senderPath;
    std::vector<std::string> senderArgs;
    // Called in the handler for the descriptor of the program's log (or -1): the crash lines
    // are appended there with write(2) and the descriptor is closed. It must itself be safe in
    // a signal handler.
    int (*logDescriptor)() = nullptr;
};

// Installs the handlers (the signal handlers on an alternate stack of the calling thread) and
// prepares the program path, the user and system names, the sender's argument vector and the
// version information of the modules loaded now. Calling it again replaces the setup.
// False when a handler could not be installed.
bool InstallCrashHandler(const CrashHandlerSetup& setup);

// The folder (a real path) that receives the report files. Until it is set, a crash writes
// nothing and goes on to the system.
void SetCrashReportFolder(const std::string& folder);

// Records the version information of the modules loaded now (InstallCrashHandler does it
// once): the report shows versions only for modules recorded before the crash, because
// reading them allocates.
void RecordCrashModuleVersions();

// The exit status of a process whose crash was reported and whose sender was started.
inline int CrashExitCode(int signal) { return 128 + signal; }

}  // namespace platform
