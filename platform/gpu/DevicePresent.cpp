// Presentation: the back buffer goes into the device window's pixel surface (scaled to the
// window, with black bars in full screen), through the gamma ramp; the frame as rendered is
// kept as the front buffer for grabs.

#include <algorithm>
#include <cstring>

#include "platform/gpu/Gpu_local.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace gpu {

namespace {

// Moves the rendered back buffer into the window's pixels and keeps an unscaled copy of the frame
// for later grabs. Present checks for a lost device and an open scene, then PresentToWindow works
// out the placement and takes one of two routes: texel by texel in memory, or by OpenGL blits and
// a read-back. Both end in Show, the one place where gamma is applied, so a grab returns the frame
// without the ramp. While mFrontOnGpu is set, the current frame is in frontTexture and mFront is
// merely sized for it; GetFrontBufferData reads it back first.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the frame goes in a client area: stretched over it when windowed, scaled with its
// aspect kept and centred in full screen.
Placement Place(int frameW, int frameH, int clientW, int clientH, bool windowed) {
    // An empty frame takes this way out too, which keeps the divisions below from dividing by
    // zero.
    if (windowed || frameW <= 0 || frameH <= 0) return {0, 0, clientW, clientH};
    Placement p;
    // Cross-multiplying compares clientW / frameW with clientH / frameH without rounding, in 64
    // bits so that large sizes can't overflow. An 800x600 frame in a 1920x1080 client gives
    // 1152000 against 864000, so height is the limit: 1080 high, 800 * 1080 / 600 = 1440 wide,
    // with x = 240 and y = 0.
    if (static_cast<std::int64_t>(clientW) * frameH <= static_cast<std::int64_t>(clientH) * frameW) {
        p.width = clientW;
        p.height = static_cast<int>(static_cast<std::int64_t>(frameH) * clientW / frameW);
    } else {
        p.height = clientH;
        p.width = static_cast<int>(static_cast<std::int64_t>(frameW) * clientH / frameH);
    }
    // Rounding down can reach 0 for a very thin frame, and ScaleNearest and the scaled texture
    // need at least one pixel each way.
    p.width = std::max(1, p.width);
    p.height = std::max(1, p.height);
    p.x = (clientW - p.width) / 2;
    p.y = (clientH - p.height) / 2;
    return p;
}

// Keeps the texture while its size fits and otherwise gives the same name new storage, whose
// contents are undefined until something is drawn or blitted into it.
void EnsureTexture(GLuint& name, int& width, int& height, int wantW, int wantH) {
    if (name && width == wantW && height == wantH) return;
    if (!name) glGenTextures(1, &name);
    glActiveTexture(kWorkUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, wantW, wantH, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // Only level 0 exists. With the default maximum level the texture could count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    width = wantW;
    height = wantH;
}

// Wraps a bare texture name so that FramebufferFor and ReadGlImage can take it. The callers use a
// local image and pass its address to ForgetImage before it goes out of scope.
Image2D TextureImage(GLuint texture, int width, int height) {
    Image2D image;
    image.format = FMT_X8R8G8B8;
    image.width = width;
    image.height = height;
    image.texture = texture;
    image.target = GL_TEXTURE_2D;
    return image;
}

// Copies `frame` into the window's surface at the placement, through the gamma table, with
// black around it.
void Show(wnd::HWND hwnd, const std::uint32_t* frame, int frameW, int frameH, const Placement& at,
          const std::uint8_t* table) {
    wnd::DrawContext dc = wnd::GetDrawContext(hwnd);
    if (!dc.IsValid()) return;
    wnd::RECT client{};
    wnd::GetClientRect(hwnd, &client);
    const wnd::RECT inside{at.x, at.y, at.x + at.width, at.y + at.height};
    if (inside != client) {
        // The top and bottom bars span the full width and the side bars only the rows between
        // them, so the bars don't overlap. With the frame at x = 240 and 1440 wide in 1920, the
        // side bars cover columns 0 to 239 and 1680 to 1919.
        wnd::FillRect(dc, {0, 0, client.right, at.y}, 0xFF000000u);
        wnd::FillRect(dc, {0, inside.bottom, client.right, client.bottom}, 0xFF000000u);
        wnd::FillRect(dc, {0, at.y, at.x, inside.bottom}, 0xFF000000u);
        wnd::FillRect(dc, {inside.right, at.y, client.right, inside.bottom}, 0xFF000000u);
    }
    // The frame matches the placement's size (scaled before, when it had to be).
    const wnd::RECT visible = wnd::IntersectRect(wnd::OffsetRect(inside, dc.origin.x, dc.origin.y), dc.clip);
    for (int sy = visible.top; sy < visible.bottom; ++sy) {
        const int fy = sy - dc.origin.y - at.y;
        if (fy < 0 || fy >= frameH) continue;
        std::uint32_t* dst = dc.surface.pixels + static_cast<std::size_t>(sy) * dc.surface.pitch;
        const std::uint32_t* src = frame + static_cast<std::size_t>(fy) * frameW;
        for (int sx = visible.left; sx < visible.right; ++sx) {
            const int fx = sx - dc.origin.x - at.x;
            if (fx < 0 || fx >= frameW) continue;
            std::uint32_t t = src[fx];
            if (table) {
                // All three channels go through the same table: 0x804020 becomes table[0x80],
                // table[0x40] and table[0x20].
                t = 0xFF000000u | (std::uint32_t{table[(t >> 16) & 0xFF]} << 16) | (std::uint32_t{table[(t >> 8) & 0xFF]} << 8) |
                    table[t & 0xFF];
            }
            // Alpha is forced to opaque here as well, because without a table the frame's own
            // alpha would reach the surface.
            dst[sx] = t | 0xFF000000u;
        }
    }
    wnd::ReleaseDrawContext(dc);
    wnd::PresentSurface(hwnd);
}

// Nearest-texel scaling for the device without OpenGL.
std::vector<std::uint32_t> ScaleNearest(const std::vector<std::uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y) {
        // Dividing last keeps the source index below the source size. Going from 4 to 6 pixels,
        // targets 0 to 5 read sources 0, 0, 1, 2, 2, 3.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            out[static_cast<std::size_t>(y) * dw + x] = src[static_cast<std::size_t>(sy) * sw + static_cast<std::int64_t>(x) * sw / dw];
        }
    }
    return out;
}

}  // namespace

HRESULT Device::Present() {
    if (mLost) return ERR_DEVICELOST;
    auto* hwnd = static_cast<wnd::HWND>(mParams.deviceWindow);
    // A minimised window loses the device only in full screen; a windowed one goes on presenting.
    // Once mLost is set, Present fails at its first test until the flag is cleared elsewhere.
    if (!wnd::IsWindow(hwnd) || (!mParams.windowed && wnd::IsIconic(hwnd))) {
        mLost = true;
        return ERR_DEVICELOST;
    }
    if (mInScene) return ERR_INVALIDCALL;
    PresentToWindow();
    return S_OK;
}

void Device::PresentToWindow() {
    auto* hwnd = static_cast<wnd::HWND>(mParams.deviceWindow);
    Image2D& back = mBackBuffer->Image();
    wnd::RECT client{};
    wnd::GetClientRect(hwnd, &client);
    // A client area without size counts as 1x1, so that no texture or pixel buffer is created
    // empty.
    const Placement at = Place(back.width, back.height, std::max(1, client.right), std::max(1, client.bottom), mParams.windowed);
    std::uint8_t table[256];
    const std::uint8_t* gamma = nullptr;
    if (!mGammaIdentity) {
        // The ramp's green curve stands for all three: the program sets them equal.
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(mGamma.green[i] >> 8);
        gamma = table;
    }
    mFrontWidth = back.width;
    mFrontHeight = back.height;
    // Sized on both routes, so a later grab can read the front texture straight into it.
    mFront.resize(static_cast<std::size_t>(back.width) * back.height);

    // Memory route: ReadTexel turns each texel into the 32-bit form that Show and the grabs
    // expect, whatever the back buffer's format.
    if (!mGl || !back.OnGpu()) {
        SyncToMemory(back);
        for (int y = 0; y < back.height; ++y) {
            const std::uint8_t* row = back.memory.data() + static_cast<std::size_t>(y) * back.Pitch();
            for (int x = 0; x < back.width; ++x) mFront[static_cast<std::size_t>(y) * back.width + x] = ReadTexel(back.format, row + x * back.bytesPerTexel);
        }
        mFrontOnGpu = false;
        if (at.width == back.width && at.height == back.height) {
            Show(hwnd, mFront.data(), back.width, back.height, at, gamma);
        } else {
            const auto scaled = ScaleNearest(mFront, back.width, back.height, at.width, at.height);
            Show(hwnd, scaled.data(), at.width, at.height, at, gamma);
        }
        return;
    }

    Gl& gl = *mGl;
    gl.context->MakeCurrent();
    // The frame as rendered (multisampling resolved) stays on the graphics side as the front
    // buffer; it is read back when shown unscaled or when grabbed.
    EnsureTexture(gl.frontTexture, gl.frontWidth, gl.frontHeight, back.width, back.height);
    Image2D front = TextureImage(gl.frontTexture, back.width, back.height);
    const GLuint backFbo = gl.FramebufferFor(&back, nullptr);
    const GLuint frontFbo = gl.FramebufferFor(&front, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFbo);
    // The scissor test also applies to blits, so a rectangle left from drawing would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Source and target have equal size because a multisampled source can't be scaled while it is
    // resolved. Any scaling is therefore a second blit, from the resolved front texture.
    glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, back.width, back.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The raw calls above changed bindings and states, so the tracked ones no longer describe the
    // context.
    gl.boundFbo = 0;
    gl.statesDirty = true;
    if (at.width == back.width && at.height == back.height) {
        // One read-back serves both the window and later grabs, as the sizes are equal.
        ReadGlImage(gl, front, reinterpret_cast<std::uint8_t*>(mFront.data()), back.width * 4);
        mFrontOnGpu = false;
        gl.ForgetImage(&front);
        Show(hwnd, mFront.data(), back.width, back.height, at, gamma);
        return;
    }
    // The pixels read back below have the window's size and can't serve as the front buffer, so
    // that copy waits until a grab asks for it.
    mFrontOnGpu = true;
    EnsureTexture(gl.scaledTexture, gl.scaledWidth, gl.scaledHeight, at.width, at.height);
    Image2D scaled = TextureImage(gl.scaledTexture, at.width, at.height);
    const GLuint scaledFbo = gl.FramebufferFor(&scaled, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.FramebufferFor(&front, nullptr));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFbo);
    glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, at.width, at.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(at.width) * at.height);
    ReadGlImage(gl, scaled, reinterpret_cast<std::uint8_t*>(pixels.data()), at.width * 4);
    gl.ForgetImage(&front);
    gl.ForgetImage(&scaled);
    Show(hwnd, pixels.data(), at.width, at.height, at, gamma);
}

HRESULT Device::GetFrontBufferData(std::uint32_t swapChain, Surface* destination) {
    if (swapChain != 0 || !destination) return ERR_INVALIDCALL;
    Image2D& dst = destination->Image();
    // Only a standalone surface in memory is accepted, since the rows are written directly as
    // 32-bit pixels.
    if (dst.format != FMT_A8R8G8B8 || destination->GetContainer() || dst.OnGpu()) return ERR_INVALIDCALL;
    if (mFrontOnGpu && mGl) {
        mGl->context->MakeCurrent();
        Image2D front = TextureImage(mGl->frontTexture, mFrontWidth, mFrontHeight);
        ReadGlImage(*mGl, front, reinterpret_cast<std::uint8_t*>(mFront.data()), mFrontWidth * 4);
        mGl->ForgetImage(&front);
        // Further grabs of the same frame use the copy in memory.
        mFrontOnGpu = false;
    }
    dst.EnsureMemory();
    for (int y = 0; y < dst.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst.memory.data() + static_cast<std::size_t>(y) * dst.Pitch());
        // Everything the frame doesn't cover stays opaque black.
        std::fill(row, row + dst.width, 0xFF000000u);
    }
    // Windowed, the front buffer is the desktop: the frame lies where its window is.
    wnd::POINT origin{0, 0};
    // With the client area at (100, 50), frame pixel (0, 0) lands in column 100, row 50. The frame
    // keeps its rendered size even if the window shows it scaled, and parts beyond the destination
    // are skipped.
    if (mParams.windowed) wnd::ClientToScreen(static_cast<wnd::HWND>(mParams.deviceWindow), &origin);
    for (int fy = 0; fy < mFrontHeight; ++fy) {
        const int y = origin.y + fy;
        if (y < 0 || y >= dst.height) continue;
        auto* row = reinterpret_cast<std::uint32_t*>(dst.memory.data() + static_cast<std::size_t>(y) * dst.Pitch());
        for (int fx = 0; fx < mFrontWidth; ++fx) {
            const int x = origin.x + fx;
            if (x >= 0 && x < dst.width) row[x] = mFront[static_cast<std::size_t>(fy) * mFrontWidth + fx] | 0xFF000000u;
        }
    }
    return S_OK;
}

}  // namespace gpu
