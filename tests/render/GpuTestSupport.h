#pragma once

// Shared pieces of the device tests: a window on SDL's offscreen driver, device creation, and
// reading pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpu/Effect.h"
#include "platform/gpu/Gpu.h"
#include "platform/window/Display.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace gputest {

// A visible top-level window of the given client size.
inline wnd::HWND MakeWindow(int width, int height) {
    wnd::Init();
    return wnd::CreateWindowEx(0, "", "device test", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, width, height, nullptr, 0);
}

inline gpu::PresentParameters WindowedParams(wnd::HWND hwnd, gpu::Format depth = gpu::FMT_D24X8) {
    gpu::PresentParameters p;
    p.deviceWindow = hwnd;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = depth;
    return p;
}

// The texels of a render target (or any colour surface) as 0xAARRGGBB, top row first.
inline std::vector<std::uint32_t> ReadSurface(gpu::Device& device, gpu::Surface* surface) {
    gpu::SurfaceDesc desc;
    surface->GetDesc(desc);
    gpu::Ref<gpu::Surface> copy;
    EXPECT_EQ(device.CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gpu::POOL_SYSTEMMEM, copy), gpu::S_OK);
    EXPECT_EQ(device.GetRenderTargetData(surface, copy.Get()), gpu::S_OK);
    gpu::LockedRect lock;
    EXPECT_EQ(copy->LockRect(lock, nullptr, gpu::LOCK_READONLY), gpu::S_OK);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(desc.width) * desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lock.bits) + y * lock.pitch);
        for (std::uint32_t x = 0; x < desc.width; ++x) out[y * desc.width + x] = row[x];
    }
    copy->UnlockRect();
    return out;
}

inline std::vector<std::uint32_t> ReadBackBuffer(gpu::Device& device) {
    gpu::Ref<gpu::Surface> back;
    EXPECT_EQ(device.GetBackBuffer(0, 0, back), gpu::S_OK);
    return ReadSurface(device, back.Get());
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

// The 28-byte pre-transformed vertex.
struct TVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(TVertex) == 28);

// A quad covering whole pixels [x0, x1) x [y0, y1) by the design's pixel-centre rule.
inline void Quad(TVertex (&out)[4], float x0, float y0, float x1, float y1, float z, std::uint32_t color) {
    out[0] = {x0 - 0.5f, y0 - 0.5f, z, 1, color, 0, 0};
    out[1] = {x1 - 0.5f, y0 - 0.5f, z, 1, color, 1, 0};
    out[2] = {x1 - 0.5f, y1 - 0.5f, z, 1, color, 1, 1};
    out[3] = {x0 - 0.5f, y1 - 0.5f, z, 1, color, 0, 1};
}

}  // namespace gputest
