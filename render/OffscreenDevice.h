#pragma once

// A software device on hidden windows, for programs that build, read or draw meshes without a
// screen: the model generators, the fuzz targets and benchmarks of the model files, and tests.
// Meshes keep their buffers on the device, so something must provide one. When the window
// layer is not running yet, its in-memory backend is started (no display is touched) and shut
// down again at the end.
//
// While one exists it is the program's device (gDevice). Not for the screen saver itself,
// whose viewport makes the real device.

#include <memory>

#include "platform/window/WinTypes.h"

class SwDevice;
class FullscreenWindow;

class OffscreenDevice {
public:
    // A viewport of width x height pixels (the size of RenderToBitmap pictures is free).
    explicit OffscreenDevice(int width = 64, int height = 64);
    ~OffscreenDevice();
    OffscreenDevice(const OffscreenDevice&) = delete;
    OffscreenDevice& operator=(const OffscreenDevice&) = delete;

    // False when no device could be made (the reason is in the log).
    bool IsReady() const { return mReady; }
    SwDevice& Device() const { return *mDevice; }

private:
    bool mStartedWindows = false;
    wnd::HWND mFrame = nullptr;
    wnd::HWND mViewport = nullptr;
    std::unique_ptr<FullscreenWindow> mFullscreen;
    std::unique_ptr<SwDevice> mDevice;
    bool mReady = false;
};
