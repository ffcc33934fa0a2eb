#pragma once

// Starting a render device without a screen and reading back what it drew, for the tests of
// every drawing subsystem.
//
// The software device presenting through the reference presenter (no OpenGL) gives exact
// pictures; the hardware device runs on whatever OpenGL the machine has
// (llvmpipe under SDL's offscreen driver) and is not made where no OpenGL 3.3 context can be
// had.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/Gpu.h"
#include "platform/image/Image.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"

namespace testsupport {

// kSoftware, kExactSoftware (exact pictures) or kHardware (with its default states).
using DeviceKind = HeadlessDevice;

// Whether a device of this kind can be made on this machine.
bool CanStartDevice(DeviceKind kind);

// The windows a device draws into: a visible top-level frame and, 10 pixels inside it, a
// `width` x `height` viewport child. Destroying takes both (either may be null) and clears
// the handles.
void CreateViewportWindows(int width, int height, wnd::HWND& frame, wnd::HWND& viewport);
void DestroyViewportWindows(wnd::HWND& frame, wnd::HWND& viewport);

// A device of `kind` on `viewport`; null when it cannot be made here (a failed start of a
// kind that can be made is a test failure as well). Only one device may exist at a time. The
// exact software device leaves a graphics test override behind: the test clears it
// (gpu::testing::ClearTestOverrides) when it ends.
std::unique_ptr<Device> StartDevice(DeviceKind kind, wnd::HWND viewport, FullscreenWindow* fullscreen);
// Takes a device on viewport windows down with what it used: the deferred items nobody drew,
// the device, the renderer's caches, the windows, the device host and the graphics test
// overrides.
void StopDevice(std::unique_ptr<Device> device, wnd::HWND& frame, wnd::HWND& viewport);

// The full-screen window a device switches to: a hidden popup whose shows and hides are
// counted, shown at `width` x `height`.
class TestFullscreenWindow : public FullscreenWindow {
public:
    TestFullscreenWindow();
    ~TestFullscreenWindow() override;
    wnd::HWND GetHwnd() const override { return mHwnd; }
    void Show() override;
    void Hide() override;
    int width = 160;
    int height = 120;
    int shows = 0;
    int hides = 0;

private:
    wnd::HWND mHwnd = nullptr;
};

// Texels of a lockable surface or of level 0 of a texture, 0xAARRGGBB, top row first, alpha
// as stored. An empty picture (and a test failure) when the lock fails.
img::Image ReadSurface(gpu::Surface& surface);
img::Image ReadTexture(gpu::Texture& texture);

// The device's back buffer through a memory copy, which both devices offer: what the frame
// shows once presented. Read it after EndFrame.
img::Image ReadBackBuffer(Device& device);

// The same picture with every alpha set to 255 (the frame's alpha means nothing on screen).
img::Image Opaque(img::Image picture);

}  // namespace testsupport
