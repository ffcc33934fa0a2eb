#include "app/ExceptionAttacher.h"

#include <cstdint>
#include <cstdlib>

#include "app/App.h"
#include "app/LogFile.h"
#include "platform/crash/CrashHandler.h"
#include "platform/system/Paths.h"

namespace {

constexpr const char* kPlaceText = "ExceptionAttacher - AfxWinMain";
constexpr const char* kSenderName = "faultpost";

// An address no process maps (the kernel keeps the lowest pages free), reached through a
// volatile so that the compiler cannot see the fault coming and emits a real store.
volatile std::uintptr_t gCrashTestAddress = 0x10;

// Only a field read: safe inside the signal handler.
int LogDescriptor() { return gLog.FlushForCrash(); }

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void InstallCrashHandler() {
    platform::CrashHandlerSetup setup;
    setup.placeText = kPlaceText;
    const char* senderOverride = std::getenv("TW_FAULTPOST");
    setup.senderPath = senderOverride && *senderOverride
                           ? senderOverride
                           : platform::ExecutableDir() + "/" + kSenderName;
    const std::string program = platform::ExecutablePath();
    if (!program.empty()) setup.senderArgs.push_back(FileName(program));
    setup.logDescriptor = LogDescriptor;
    platform::InstallCrashHandler(setup);
}

void SetCrashReportFolder(const std::string& baseDir) {
    platform::SetCrashReportFolder(platform::ToNativePath(baseDir.empty() ? ".\\" : baseDir));
}

bool CrashTest() {
    if (!gCrashTestEnabled) return false;
    // The crash handler writes to the log's descriptor directly: lines held back while
    // realtime runs must reach the file first.
    App::SetLogBuffered(false);
    App::Log("CrashTest: Forcing a crash");
    *reinterpret_cast<volatile int*>(gCrashTestAddress) = 0;
    return true;
}
