#pragma once

// Starting other programs. Always with an argument vector, never through a shell, so that no
// file name or address can be read as a command.

#include <string>
#include <vector>

namespace platform {

// Starts `program` with `args` (not including the program itself, which becomes argv[0]).
// A program name without '/' is searched on PATH. Answers the process id, or -1 with the
// reason in `error` (when given) when the program could not be started. The child starts
// with default signal handling and an empty signal mask, and inherits no descriptor the
// program opened (they are all close-on-exec).
int SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                 std::string* error = nullptr);

// As SpawnProcess, with the child's standard output and standard error both going to
// `outputFile` (a native path, created or emptied first). -1 when that file cannot be made.
int SpawnProcessWithOutput(const std::string& program, const std::vector<std::string>& args,
                           const std::string& outputFile, std::string* error = nullptr);

// Waits for a child started by SpawnProcess. `timeoutMs` < 0 waits for good. True when the
// child has ended; `exitCode` receives its exit status, or 128 + the signal that ended it.
bool WaitForProcess(int pid, int* exitCode, int timeoutMs = -1);

// Hands a file, folder or address to the desktop (xdg-open). The helper is not waited for;
// it is reaped on a later call. False when it could not be started.
bool OpenWithDesktop(const std::string& pathOrUrl, std::string* error = nullptr);

}  // namespace platform
