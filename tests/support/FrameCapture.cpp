/*
 * Builds the windows a render device draws into, starts and stops the device on them, and turns
 * locked GPU memory into plain pictures. Windows come first, then StartDevice on the viewport,
 * then reading, then StopDevice with the same handles. Each read ends in CopyRows, and the back
 * buffer gets there by way of a memory surface handed to ReadSurface. Problems met while starting
 * or reading are reported to the running test as non-fatal failures, so callers still have to cope
 * with a null device or an empty picture.
 */
#include "tests/support/FrameCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpu/GpuTesting.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"

namespace testsupport {

// The extra 20 pixels leave a 10 pixel border on every side: a 160 x 120 viewport sits at (10, 10)
// in a 180 x 140 frame.
void CreateViewportWindows(int width, int height, wnd::HWND& frame, wnd::HWND& viewport) {
    frame = wnd::CreateWindowEx(0, "", "frame", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, width + 20, height + 20, nullptr, 0);
    viewport = wnd::CreateWindowEx(0, "", "", wnd::WS_CHILD | wnd::WS_VISIBLE, 10, 10, width, height, frame, 0);
}

void DestroyViewportWindows(wnd::HWND& frame, wnd::HWND& viewport) {
    // The child goes before its parent, while its handle is still valid.
    if (viewport) wnd::DestroyWindow(viewport);
    if (frame) wnd::DestroyWindow(frame);
    viewport = frame = nullptr;
}

void StopDevice(std::unique_ptr<Device> device, wnd::HWND& frame, wnd::HWND& viewport) {
    // Deferred items are dropped while the device still exists, and the windows outlive the device
    // that draws into them.
    DiscardDeferredItems();
    device.reset();
    render::ReleaseResourceCaches();
    DestroyViewportWindows(frame, viewport);
    SetDeviceHost(nullptr);
    gpu::testing::ClearTestOverrides();
}

bool CanStartDevice(DeviceKind kind) { return CanStartHeadlessDevice(kind); }

std::unique_ptr<Device> StartDevice(DeviceKind kind, wnd::HWND viewport, FullscreenWindow* fullscreen) {
    // An unsupported kind returns null without a failure, so a test can skip; only a start that
    // fails after this check is reported.
    if (!CanStartDevice(kind)) return nullptr;
    std::unique_ptr<Device> device = StartHeadlessDevice(kind, viewport, fullscreen, kind == DeviceKind::kHardware);
    if (!device) ADD_FAILURE() << "the device did not start";
    return device;
}

TestFullscreenWindow::TestFullscreenWindow() {
    mHwnd = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 100, 100, nullptr, 0);
}

TestFullscreenWindow::~TestFullscreenWindow() { wnd::DestroyWindow(mHwnd); }

void TestFullscreenWindow::Show() {
    // The popup was created at 100 x 100 and takes its real size here, so changes to width and
    // height count from the next Show.
    wnd::SetWindowPos(mHwnd, nullptr, 0, 0, width, height, wnd::SWP_SHOWWINDOW | wnd::SWP_NOREDRAW);
    ++shows;
}

void TestFullscreenWindow::Hide() {
    wnd::ShowWindow(mHwnd, wnd::SW_HIDE);
    ++hides;
}

namespace {

// Expects four bytes per texel. Source rows are `pitch` bytes apart and may be padded, while the
// image is packed: with width 3 and pitch 16, row 2 is read from byte 32 and written at texel 6.
img::Image CopyRows(const gpu::LockedRect& lock, std::uint32_t width, std::uint32_t height) {
    img::Image image(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(&image.texels[static_cast<std::size_t>(y) * width],
                    static_cast<const std::uint8_t*>(lock.bits) + static_cast<std::size_t>(y) * lock.pitch, width * 4u);
    }
    return image;
}

}  // namespace

img::Image ReadSurface(gpu::Surface& surface) {
    gpu::SurfaceDesc desc;
    surface.GetDesc(desc);
    gpu::LockedRect lock;
    if (gpu::Failed(surface.LockRect(lock, nullptr, gpu::LOCK_READONLY))) {
        ADD_FAILURE() << "the surface cannot be read";
        return img::Image();
    }
    img::Image image = CopyRows(lock, desc.width, desc.height);
    // The locked bits are only valid until this call, so the copy has to be complete by now.
    surface.UnlockRect();
    return image;
}

img::Image ReadTexture(gpu::Texture& texture) {
    gpu::SurfaceDesc desc;
    texture.GetLevelDesc(0, desc);
    gpu::LockedRect lock;
    if (gpu::Failed(texture.LockRect(0, lock, nullptr, gpu::LOCK_READONLY))) {
        ADD_FAILURE() << "the texture cannot be read";
        return img::Image();
    }
    img::Image image = CopyRows(lock, desc.width, desc.height);
    texture.UnlockRect(0);
    return image;
}

img::Image ReadBackBuffer(Device& device) {
    gpu::Device* gpuDevice = device.GetGpuDevice();
    gpu::Ref<gpu::Surface> back, copy;
    if (!gpuDevice || gpu::Failed(gpuDevice->GetBackBuffer(0, 0, back)) || !back) {
        ADD_FAILURE() << "the device has no back buffer";
        return img::Image();
    }
    gpu::SurfaceDesc desc;
    back->GetDesc(desc);
    // GetRenderTargetData needs a system memory target of the same size and format as its source.
    // A failed creation shows up as an empty `copy` in the next check.
    gpuDevice->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gpu::POOL_SYSTEMMEM, copy);
    if (!copy || gpuDevice->GetRenderTargetData(back.Get(), copy.Get()) != gpu::S_OK) {
        ADD_FAILURE() << "the back buffer cannot be copied";
        return img::Image();
    }
    return ReadSurface(*copy);
}

img::Image Opaque(img::Image picture) {
    for (std::uint32_t& t : picture.texels) t |= 0xFF000000u;
    return picture;
}

}  // namespace testsupport
