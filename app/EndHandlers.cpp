#include "app/EndHandlers.h"

#include <cstdio>

#include "app/Log.h"
#include "app/LogFile.h"
#include "platform/system/StopSignals.h"
#include "platform/window/Display.h"

namespace {

// Long enough for a frame, the close and the teardown of a loaded scene; short enough that a
// logout is not held up. The sanitizer build runs several times slower and checks the heap on
// the way out: on a busy machine its orderly stop alone can take longer than a real one's
// bound, so its bound is scaled as its other waits are.
#if defined(__SANITIZE_ADDRESS__)
#define TW_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_SLOW_BUILD 1
#endif
#endif
#ifdef TW_SLOW_BUILD
constexpr unsigned kStopBoundSeconds = 10;
#else
constexpr unsigned kStopBoundSeconds = 2;
#endif

// Runs in a signal handler: only write(2) on the log's descriptor.
void FlushLogForForcedEnd() { gLog.FlushForCrash(); }

void ReportDisplayLost() {
    // Preview mode keeps no log: the line goes where the host (a screen-saver daemon) looks.
    if (!gLog.IsOpen()) {
        std::fputs("Display connection lost\n", stderr);
        return;
    }
    Log("Display connection lost");
    // Realtime keeps lines back; they and this one must reach the file before the process goes.
    gLog.Flush();
}

}  // namespace

void InstallEndHandlers() {
    platform::InstallStopSignals(kStopBoundSeconds, FlushLogForForcedEnd);
    wnd::SetDisplayLostReport(ReportDisplayLost);
}
