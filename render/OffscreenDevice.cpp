/*
 * Builds a software device over windows nobody needs to see: it starts the window layer if none
 * runs, creates a frame, a child viewport and a full-screen window, then initialises the device on
 * the last two. Teardown runs backwards, because the device was handed both windows.
 */
#include "render/OffscreenDevice.h"

#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/SwDevice.h"

namespace {

// Full screen never happens here; the window only has to exist.
class HiddenFullscreenWindow final : public FullscreenWindow {
public:
    HiddenFullscreenWindow() { mHwnd = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0); }
    ~HiddenFullscreenWindow() override { wnd::DestroyWindow(mHwnd); }
    wnd::HWND GetHwnd() const override { return mHwnd; }
    void Show() override {}
    void Hide() override {}

private:
    wnd::HWND mHwnd = nullptr;
};

}  // namespace

OffscreenDevice::OffscreenDevice(int width, int height) {
    if (!wnd::IsInitialised()) {
        mStartedWindows = wnd::Init("null");
        // Every handle and mDevice stay null here, so callers must check IsReady() before
        // Device().
        if (!mStartedWindows) return;
    }
    mFrame = wnd::CreateWindowEx(0, "", "offscreen", wnd::WS_POPUP, 0, 0, width, height, nullptr, 0);
    mViewport = wnd::CreateWindowEx(0, "", "", wnd::WS_CHILD | wnd::WS_VISIBLE, 0, 0, width, height, mFrame, 0);
    mFullscreen = std::make_unique<HiddenFullscreenWindow>();
    mDevice = std::make_unique<SwDevice>();
    mReady = mDevice->Init(mViewport, mFullscreen.get());
}

OffscreenDevice::~OffscreenDevice() {
    mDevice.reset();
    mFullscreen.reset();
    if (mViewport) wnd::DestroyWindow(mViewport);
    if (mFrame) wnd::DestroyWindow(mFrame);
    // A window layer that was already running is left running.
    if (mStartedWindows) wnd::Shutdown();
}
