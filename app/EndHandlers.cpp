#include "app/EndHandlers.h"

#include <cstdio>

#include "app/Log.h"
#include "app/LogFile.h"
#include "platform/system/StopSignals.h"
#include "platform/window/Display.h"

namespace {

// Long enough for a frame, the close and the teardown of a loaded scene; short enough that a
// logout is not held up.
constexpr unsigned kStopBoundSeconds = 2;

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
