/*
 * Sets up what the tests need around them: a swapped resource table, a recording shell script at
 * the front of PATH, files of a wanted size, and archives read back through python3. The two scope
 * types change state of the whole process and put back in their destructors what they saved, so
 * nested ones must end in reverse order. The archive readers share one python runner that passes
 * its result through a file and turns failure into an empty optional.
 */
#include "tests/faultpost/FaultpostTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "faultpost/FaultpostResources.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace fptest {

FaultpostResourcesScope::FaultpostResourcesScope()
    : mPrevious(res::InstallResourceTable(&FaultpostResources())) {}

FaultpostResourcesScope::~FaultpostResourcesScope() { res::InstallResourceTable(mPrevious); }

RecordingProgram::RecordingProgram(const std::string& name, int exitCode) {
    const std::string script = mDir.File(name);
    // The script renames its finished record into place, because WaitForRecord takes the mere
    // existence of record.txt as the sign that it is complete.
    testsupport::WriteWholeFile(script,
                                "#!/bin/sh\n"
                                "dir=$(dirname \"$0\")\n"
                                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/record.tmp\"\n"
                                "mv \"$dir/record.tmp\" \"$dir/record.txt\"\n"
                                "exit " + std::to_string(exitCode) + "\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied at once, since a later setenv may invalidate the pointer getenv gave.
    mSavedPath = path ? path : "";
    ::setenv("PATH", (mDir.Path() + ":" + mSavedPath).c_str(), 1);
}

RecordingProgram::~RecordingProgram() { ::setenv("PATH", mSavedPath.c_str(), 1); }

bool RecordingProgram::Ran() const { return fs::exists(mDir.File("record.txt")); }

std::optional<std::vector<std::string>> RecordingProgram::WaitForRecord(int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The record is looked for before the clock, so one already there is returned even with a
    // timeout of 0.
    while (!Ran()) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> args;
    std::istringstream in(testsupport::ReadWholeFile(mDir.File("record.txt")));
    // An argument that holds a line break comes back as two entries.
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
}

void WriteFileOfSize(const std::string& path, std::size_t size, bool noisy) {
    std::string bytes(size, '\0');
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        // The fixed seed gives the same bytes on each run; the top byte is used because the low
        // bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = noisy ? static_cast<char>(seed >> 24) : static_cast<char>('a' + i % 26);
    }
    testsupport::WriteWholeFile(path, bytes);
}

namespace {

// Runs python3 with a small script over the archive; its output lands in a file.
std::optional<std::string> RunPython(const std::string& script, const std::vector<std::string>& args) {
    if (access("/usr/bin/python3", X_OK) != 0) return std::nullopt;
    testsupport::TempDir dir;
    const std::string out = dir.File("out.txt");
    // After -c, sys.argv[1] is the output file and the caller's arguments start at sys.argv[2].
    std::vector<std::string> all = {"-c", script, out};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::ChildProcess python("/usr/bin/python3", all);
    int code = -1;
    if (!python.Wait(20000, &code) || code != 0) return std::nullopt;
    return testsupport::ReadWholeFile(out);
}

}  // namespace

std::optional<std::vector<std::string>> ZipEntries(const std::string& zipPath) {
    // A failed assert makes python exit non-zero, which RunPython reports as no result.
    const auto text = RunPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[2])\n"
        "assert z.testzip() is None\n"
        "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())\n"
        "open(sys.argv[1], 'w').write(''.join(n + '\\n' for n in z.namelist()))\n",
        {zipPath});
    if (!text) return std::nullopt;
    std::vector<std::string> names;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

std::string ZipEntryBytes(const std::string& zipPath, const std::string& entry) {
    return RunPython(
               "import sys, zipfile\n"
               "open(sys.argv[1], 'wb').write(zipfile.ZipFile(sys.argv[2]).read(sys.argv[3]))\n",
               {zipPath, entry})
        .value_or("");
}

std::string ThisProgramPath() { return fs::read_symlink("/proc/self/exe").string(); }

}  // namespace fptest
