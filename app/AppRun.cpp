// The main loop and the frame tick.

#include "app/App.h"
#include "app/ClassDefaults.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/PreviewWindow.h"
#include "app/SaverLoadWin.h"
#include "app/Resource.h"
#include "app/math/Clock.h"
#include "platform/system/Sleep.h"
#include "platform/system/StopSignals.h"
#include "platform/window/Window.h"

namespace {

// The pump phase lasts at least this long, so the frame rate is capped at about 60.
constexpr std::uint32_t kPumpMs = 16;

}  // namespace

int App::Run() {
    Log("App::Run");
    for (;;) {
        const std::uint32_t start = GetTimeMs();
        // Pump window messages until the phase is over. Instead of spinning, wait for the
        // next message or the end of the phase, so an idle saver does not hold a core.
        bool quit = false;
        for (;;) {
            if (!PumpOneMessage(quit)) {
                const std::uint32_t elapsed = GetTimeMs() - start;
                if (elapsed >= kPumpMs) break;
                wnd::WaitMessage(kPumpMs - elapsed);
                continue;
            }
            if (quit) break;
            if (GetTimeMs() - start >= kPumpMs) break;
        }
        if (quit) break;
        // The main frame closed during this phase and asked the loop to end: no tick may run
        // for a program whose frame is gone (it would take the last-resort exit).
        wnd::MSG pending;
        if (wnd::PeekMessage(&pending, nullptr, wnd::WM_QUIT, wnd::WM_QUIT, wnd::PM_REMOVE)) {
            mExitCode = static_cast<int>(pending.wParam);
            break;
        }

        if (mPreview) {
            if (!mPreview->Exists() || platform::StopSignalReceived() != 0) break;
            platform::SleepMs(100);
            continue;
        }
        FrameTick();
    }
    ClassDefaults::Clear();
    return ExitInstance();
}

void App::FrameTick() {
    gTimeMs = GetTimeMs();

    // A desktop ending the program (logout, a screen-saver daemon) is a user's stop: closing
    // the main frame stops realtime, writes the log and restores what the run switched off.
    if (platform::StopSignalReceived() != 0 && !mStopSignalSeen) {
        mStopSignalSeen = true;
        Log("App: Stopping on signal %d", platform::StopSignalReceived());
        if (HasMainFrame()) {
            PostCloseToMainFrame();
            return;
        }
    }

    // Saver mode closes as soon as the walkthrough is over or has left full screen.
    if (!gPreviewMode && !SaverStillRunning()) {
        Log("Force-closing screensaver");
        if (HasMainFrame()) {
            PostCloseToMainFrame();
            platform::SleepMs(100);
            return;
        }
        Shutdown();
        std::exit(1);
    }

    if (mTerminating || !HasMainFrame() || !MainFrameActive()) {
        platform::SleepMs(100);
        return;
    }
    AdvanceFrame();
}

void App::AdvanceFrame() {
    FlushDeletes();
    DispatchEvents();

    if (mFixedTimeStep == 0.0f) {
        const std::uint32_t deltaMs = gTimeMs - mLastTickMs;  // modulo 2^32 by design
        float seconds = static_cast<float>(deltaMs) * 0.001f;
        if (seconds >= 0.1f) seconds = 0.1f;
        gFrameTime = seconds;
    } else {
        gFrameTime = mFixedTimeStep;
    }
    gTime += gFrameTime;
    gFrameCount += 1;

    mActive.UpdateAll();
    // The listener and the positioned sounds moved during the updates take effect together.
    if (mFrameHost) mFrameHost->CommitSound();
    mLastTickMs = gTimeMs;

    const std::uint32_t t1 = GetTimeMs();
    const std::uint32_t updateMs = t1 - gTimeMs;
    const bool rendered = RenderFrame();
    const std::uint32_t t2 = GetTimeMs();
    const std::uint32_t renderMs = t2 - t1;

    if (gTimeMs - mLastPurgeMs > 1000) PurgeCaches();

    if (rendered && renderMs < 2000) {
        if (gTimeMs - mStats.windowStartMs > 500) {
            mStats.frames = 1;
            mStats.updateMsSum = updateMs;
            mStats.renderMsSum = renderMs;
            mStats.windowStartMs = gTimeMs;
        } else {
            mStats.frames += 1;
            mStats.updateMsSum += updateMs;
            mStats.renderMsSum += renderMs;
        }
    }
}
