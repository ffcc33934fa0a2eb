// The render device base: start-up, lost-device cycle, full screen, gamma, overlays, frame
// rate, screen shots and the adapter checks.

#include "render/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/ImageFilters.h"
#include "app/math/Clock.h"
#include "app/math/Scalar.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/DeviceFont.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"

// Keeps one graphics device running and ready to draw. Init creates it, and every later loss or
// change of screen mode goes through ResetDevice, which tells the host, resets, rebuilds the font,
// viewport and gamma in DeviceReset, then tells the host again. The flag mLost ties these
// together: OnDeviceLost and SetFullscreen raise it, Present does nothing while it is set, and
// only a successful reset clears it. A frame runs from BeginFrame to EndFrame, which draws the
// queued texts and takes a requested screen shot. The gamma table filled along with the hardware
// ramp is reused to colour pictures grabbed from the screen.
Device* gDevice = nullptr;

namespace {

// Answers while no other host is set, so GetDeviceHost can return a reference and its callers need
// no null test.
DeviceHost gDefaultHost;
DeviceHost* gHost = nullptr;

// The largest side of the picture the base device draws a text from.
constexpr int kMaxFontTextureSide = 2048;

}  // namespace

const char* DescribeDeviceError(long code) { return gpu::ResultDescription(static_cast<gpu::HRESULT>(code)); }

void DeviceHost::OnLostDevice() { render::BroadcastLostDevice(); }
void DeviceHost::OnResetDevice() { render::BroadcastResetDevice(); }

// The host is kept as a plain pointer and is not deleted here, so it must outlive its use. Passing
// null goes back to the default host.
void SetDeviceHost(DeviceHost* host) { gHost = host; }
DeviceHost& GetDeviceHost() { return gHost ? *gHost : gDefaultHost; }

// False both when there is no OpenGL at all and when its version is not supported; only the second
// case logs a version.
bool CheckGraphicsVersion() {
    App::Log("Checking OpenGL version");
    const gpu::GlCheck check = gpu::CheckOpenGl();
    if (!check.available) return false;
    App::Log("OpenGL version %d.%d (%s)", check.major, check.minor, check.supported ? "ok" : "not supported");
    return check.supported;
}

Device::Device() {
    // Starts as the identity table, so a grabbed picture keeps its colours until a ramp is set.
    for (int i = 0; i < 256; ++i) mGammaTable[i] = static_cast<std::uint8_t>(i);
}

Device::~Device() {
    // Cleared only when it still points here, because the Init of another device may already have
    // taken it over.
    if (gDevice == this) gDevice = nullptr;
    // The font texture and the font go before the device, and the device before the Gpu object
    // that stands behind it.
    mFontTexture.reset();
    mFont.reset();
    mDevice.Reset();
    mGpu.Reset();
}

bool Device::Init(wnd::HWND viewport, FullscreenWindow* fullscreenWindow) {
    // Set before the first step that can fail, so gDevice points here even after a failed Init,
    // until this device is destroyed or another one takes its place.
    gDevice = this;
    mViewportWindow = viewport;
    mFullscreenWindow = fullscreenWindow;
    // The software device needs no OpenGL; the hardware device without an acceptable OpenGL
    // fails here, so that the viewport falls back to the software device.
    const bool graphicsOk = CheckGraphicsVersion();
    if (graphicsOk || IsSoftware()) mGpu = gpu::Gpu::Create();
    if (!mGpu) {
        // A failing hardware device returns quietly so that the caller can try the software one.
        // For the software device there is nothing left to fall back to, hence the fatal message.
        if (!IsSoftware()) return false;
        App::FatalId(3521, "");
        return false;
    }
    if (!CreateDevice()) return false;
    // A new device needs the same set-up as one that came back from a reset: viewport, font and
    // gamma ramp.
    DeviceReset();

    gpu::Ref<gpu::Surface> back;
    const gpu::HRESULT hr = mDevice->GetBackBuffer(0, 0, back);
    if (gpu::Failed(hr)) ReportDirectXError(hr);
    gpu::SurfaceDesc desc;
    back->GetDesc(desc);
    // The formats the adapter lists modes in are display formats: a 32-bit back buffer asks
    // for the X8R8G8B8 modes.
    const gpu::Format modeFormat = desc.format == gpu::FMT_A8R8G8B8 ? gpu::FMT_X8R8G8B8 : desc.format;
    // An adapter can list one size several times, for instance once per refresh rate; each size is
    // kept once.
    std::vector<std::pair<int, int>> modes;
    for (std::uint32_t i = 0, n = mGpu->GetAdapterModeCount(0, modeFormat); i < n; ++i) {
        gpu::DisplayMode mode;
        if (gpu::Failed(mGpu->EnumAdapterModes(0, modeFormat, i, mode))) continue;
        const std::pair<int, int> size{static_cast<int>(mode.width), static_cast<int>(mode.height)};
        if (std::find(modes.begin(), modes.end(), size) == modes.end()) modes.push_back(size);
    }
    static constexpr std::pair<int, int> kCandidates[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
    // A device limited to power-of-two textures is offered nothing wider than 1024, which drops
    // both 1280 sizes.
    const int widthCap = mPow2 ? 1024 : 2048;
    mFullscreenSizes.clear();
    for (int i = 0; i < 5; ++i) {
        // The candidates run from small to large, so a low-end device is left with 640 x 480 and
        // 800 x 600 at most.
        if (mLowEnd && i >= 2) break;
        const auto& c = kCandidates[i];
        if (c.first <= widthCap && std::find(modes.begin(), modes.end(), c) != modes.end()) mFullscreenSizes.push_back(c);
    }
    // The list is never empty after Init, even when the adapter reports none of the candidates.
    if (mFullscreenSizes.empty()) mFullscreenSizes.push_back({640, 480});
    ApplyGammaRamp();
    return true;
}

void Device::RestoreIfLost() {
    // While the user drags or resizes a window the reset waits; mLost stays set, so a later call
    // picks it up.
    if (!mLost || GetDeviceHost().InMoveSizeLoop() || !mDevice) return;
    // ERR_DEVICELOST means the device cannot be reset yet. Any other answer goes on to the reset,
    // a plain success included, since SetFullscreen raises mLost on a device that is working.
    if (mDevice->TestCooperativeLevel() != gpu::ERR_DEVICELOST) ResetDevice();
}

void Device::OnDeviceLost() {
    // Repeated reports of one loss are logged once.
    if (mLost) return;
    mLost = true;
    App::Log("Device lost");
}

// Switches the mode by declaring the device lost and resetting it at once. If that reset fails,
// mLost stays set and RestoreIfLost can finish the switch later. Calling it with the mode already
// in force does nothing unless the device is lost, when it tries a reset.
void Device::SetFullscreen(bool on) {
    const bool changed = on != mFullscreen;
    if (changed) {
        mFullscreen = on;
        mLost = true;
        App::Log(on ? "Setting fullscreen mode" : "Setting windowed mode");
        // mFullscreen is already false here, so this puts the linear ramp back before the reset,
        // and the desktop does not keep the full-screen gamma if the reset has to wait.
        if (!on) ApplyGammaRamp();
    }
    if (mLost) ResetDevice();
    // Taken after the reset, so the time the mode switch needs is not counted. Zero stands for
    // windowed mode.
    if (changed) mFullscreenStartMs = on ? GetTimeMs() : 0;
}

void Device::SetViewportSize(int width, int height) {
    // Stored even without a device, because DeviceReset applies it again after each reset. Both
    // sides are at least 1, so a collapsed window still gives a valid viewport.
    mViewport = gpu::Viewport{0, 0, static_cast<std::uint32_t>(std::max(1, width)), static_cast<std::uint32_t>(std::max(1, height)),
                              0.0f, 1.0f};
    if (mDevice) CheckDxResult(mDevice->SetViewport(mViewport));
}

bool Device::BeginFrame() {
    if (!mDevice || gpu::Failed(mDevice->BeginScene())) return false;
    // Remembered so that EndFrameBase ends only a scene that really began.
    mInScene = true;
    return true;
}

void Device::EndFrame(RenderContext& rc) {
    // The overlays are drawn while the scene is still open, so this must come before EndFrameBase.
    DrawTextOverlays(rc);
    EndFrameBase();
}

void Device::EndFrameBase() {
    if (mDevice && mInScene) mDevice->EndScene();
    mInScene = false;
    if (!mScreenshotPath.empty() && mDevice) {
        int w = static_cast<int>(mViewport.width), h = static_cast<int>(mViewport.height);
        // The texture may be larger than the picture: on a power-of-two device an 800 x 600
        // viewport is grabbed into 1024 x 1024, and the rectangle below saves only the 800 x 600
        // part.
        if (mPow2) {
            w = NextPowerOfTwo(w, 4, 1024);
            h = NextPowerOfTwo(h, 4, 1024);
        }
        gpu::Ref<gpu::Texture> shot;
        if (gpu::Succeeded(mDevice->CreateTexture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 1, 0,
                                                  gpu::FMT_A8R8G8B8, gpu::POOL_SYSTEMMEM, shot)) &&
            GrabFrontBuffer(shot.Get())) {
            gpu::Ref<gpu::Surface> level;
            std::vector<std::uint8_t> bmp;
            const gpu::Rect rect{0, 0, std::min(w, static_cast<int>(mViewport.width)), std::min(h, static_cast<int>(mViewport.height))};
            if (gpu::Succeeded(shot->GetSurfaceLevel(0, level)) && gpu::Succeeded(gpu::SaveSurfaceToBmp(level.Get(), &rect, bmp))) {
                FileStream file;
                if (file.Open(mScreenshotPath, "wb")) {
                    file.Write(bmp.data(), bmp.size());
                    file.Close();
                }
            }
        }
    }
    // Cleared whether or not the shot worked, so each request gets one attempt and a failure is
    // not repeated every frame.
    mScreenshotPath.clear();
}

void Device::Present() {
    if (mLost || !mDevice) return;
    if (mDevice->Present() == gpu::ERR_DEVICELOST) OnDeviceLost();
}

// Builds the hardware ramp and, with the same curve, mGammaTable, which GrabFrontBuffer applies to
// its copies. The two must change together or grabbed pictures would differ from the screen.
// Windowed, or with gamma switched off, both are linear.
void Device::ApplyGammaRamp() {
    if (!mDevice) return;
    gpu::GammaRamp ramp;
    DeviceHost& host = GetDeviceHost();
    if (mFullscreen && host.GammaEnabled()) {
        const int preset = host.TimeOfDayPreset();
        const bool warm = preset == 0 || preset == 4 || preset == 5;
        const float low = warm ? 0.05f : 0.10f;
        const float high = warm ? 0.70f : 0.825f;
        // Each slope is 1 / (high - low), so the line reaches 1 just at the upper limit: 1 / 0.65
        // for the warm presets, 1 / 0.725 for the others. Entry 128 is x = 0.502, which gives
        // 0.554 and table value 141 normally, but 0.695 and 177 with a warm preset.
        const float slope = warm ? 1.5384616f : 1.3793104f;
        for (int i = 0; i < 256; ++i) {
            const float x = static_cast<float>(i) / 255.0f;
            float e;
            if (x <= low) {
                e = 0.0f;
            } else if (x >= high) {
                e = 1.0f;
            } else {
                e = std::min(1.0f, slope * (x - low));
            }
            // Ramp entries have 16 bits: 255 x 257 = 65535, so full brightness fills the whole
            // range.
            const auto word = static_cast<std::uint16_t>(e * 255.0f * 257.0f);
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = word;
            mGammaTable[i] = static_cast<std::uint8_t>(e * 255.0f);
        }
    } else {
        for (int i = 0; i < 256; ++i) {
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<std::uint16_t>(i * 257);
            mGammaTable[i] = static_cast<std::uint8_t>(i);
        }
    }
    mDevice->SetGammaRamp(0, 0, ramp);
}

// Leaves at once while the device still reports itself lost. Otherwise the order matters: holders
// of device resources let go before the reset and re-create them only after it has worked and the
// device's own state is back.
void Device::ResetDevice() {
    if (!mDevice || mDevice->TestCooperativeLevel() == gpu::ERR_DEVICELOST) return;
    App::Log("Resetting device");
    mFontHeight = 0;
    mFont.reset();
    // One reference serves both calls, so the host told of the loss is also the one told of the
    // reset.
    DeviceHost& host = GetDeviceHost();
    // Runs again on every retry after a failed reset, so a host can hear of several losses before
    // one reset and must cope with having nothing left to release.
    host.OnLostDevice();
    // A reset that fails leaves the device lost; the next frame tries again, and nothing is
    // re-created on a device that did not come back.
    if (!ResetWithPresentParams()) return;
    mLost = false;
    // Comes before the host's turn, so whatever it re-creates finds the viewport, font and gamma
    // ramp in place.
    DeviceReset();
    host.OnResetDevice();
}

void Device::DeviceReset() {
    App::Log("Device::DeviceReset()");
    if (!mDevice) return;
    CheckDxResult(mDevice->SetViewport(mViewport));
    mFont = std::make_unique<DeviceFont>();
    // The rows a line of its text takes: a face's rounded ascent and descent may reach below
    // the cell height asked for, and a movie's band must hide the whole line.
    mFontHeight = std::max(DeviceFont::kHeight, mFont->LineHeight());
    ApplyGammaRamp();
}

void Device::DrawTextOverlays(RenderContext& rc) {
    for (const Overlay& o : mOverlays) {
        if (!o.text.empty()) rc.DrawText(o.x, o.y, o.text, o.color);
    }
    // The queue lasts one frame; a text that should stay on screen has to be queued again for each
    // frame.
    mOverlays.clear();
}

// Lays the text out as a coverage mask, copies it into a shared texture and draws that as one
// quad. Having nothing to draw, or no font or device, counts as success; false means the texture
// could not be locked.
bool Device::DrawFontText(int x, int y, const std::string& text, std::uint32_t color) {
    if (!mFont || !mDevice) return true;
    const DeviceFont::Coverage cover = mFont->Layout(text);
    if (cover.width <= 0 || cover.height <= 0) return true;
    // One picture re-used by every text: it grows to the largest text asked for.
    const int width = NextPowerOfTwo(cover.width, 16, kMaxFontTextureSide);
    const int height = NextPowerOfTwo(cover.height, 16, kMaxFontTextureSide);
    if (!mFontTexture || mFontTexture->Width() < width || mFontTexture->Height() < height) {
        if (!mFontTexture) mFontTexture = std::make_unique<Texture>("__device_font__");
        // Each side keeps the larger of its old and new size, so the texture never shrinks: at 256
        // x 32, a text needing 64 x 64 makes it 256 x 64. Alternating long and tall texts
        // therefore do not re-create it every time.
        mFontTexture->Create(std::max(width, static_cast<int>(mFontTexture->Width())),
                             std::max(height, static_cast<int>(mFontTexture->Height())), 1, gpu::FMT_A8R8G8B8);
    }
    int pitch = 0;
    std::uint8_t* bits = mFontTexture->Lock(Texture::kLockReadWrite, &pitch, 0);
    if (!bits) return false;
    // White, with the coverage as alpha; the quad's vertex colour gives the text its colour. A
    // text longer than the largest picture is cut off.
    const int shownWidth = std::min(cover.width, static_cast<int>(mFontTexture->Width()));
    const int shownHeight = std::min(cover.height, static_cast<int>(mFontTexture->Height()));
    for (int y0 = 0; y0 < shownHeight; ++y0) {
        // Rows are stepped by the pitch in bytes, which may be more than the width times four.
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y0) * pitch);
        // Half coverage, 128, becomes 0x80FFFFFF.
        for (int x0 = 0; x0 < shownWidth; ++x0) row[x0] = (static_cast<std::uint32_t>(cover.At(x0, y0)) << 24) | 0x00FFFFFFu;
    }
    mFontTexture->Unlock(0);
    // Only the part just written is drawn, so what an earlier, larger text left elsewhere in the
    // texture does not show.
    const wnd::RECT source{0, 0, shownWidth, shownHeight};
    const wnd::RECT dest{x, y, x + shownWidth, y + shownHeight};
    DrawImage2D(mFontTexture.get(), source, dest, shaderid::kSprite2D, color);
    // The slot does not keep a texture that the next reset drops.
    SetTexture0(nullptr);
    return true;
}

void Device::DrawFrameRate(RenderContext& rc) {
    DeviceHost& host = GetDeviceHost();
    if (!gShowFps || !host.RealtimeRunning() || host.RecordingMovie() || GetCaptureState() == 1 || !gApp) return;
    const App::FrameStats& stats = gApp->Stats();
    // No frames measured yet: no rate to show.
    if (stats.frames <= 0) return;
    const auto frames = static_cast<std::uint32_t>(stats.frames);
    // Each average is cut to whole milliseconds before adding: 50 frames with sums of 250 and 610
    // ms give 5 + 12 = 17 ms, shown as 58.8 fps. The minimum of 1 ms avoids dividing by zero and
    // caps the display at 1000 fps.
    std::uint32_t ms = stats.updateMsSum / frames + stats.renderMsSum / frames;
    if (ms == 0) ms = 1;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", 1000.0f / static_cast<float>(ms));
    rc.DrawText(10, static_cast<int>(mViewport.height) - 20, text, 0xFFFFFFFFu);
}

// Besides choosing, this shows or hides the full-screen window to match the mode. It does so
// before measuring, so the size returned is that of the window in its new state. Without a
// full-screen window the viewport window serves both modes.
wnd::HWND Device::ChoosePresentationWindow(int& width, int& height) {
    wnd::HWND window = mViewportWindow;
    if (mFullscreen && mFullscreenWindow) {
        mFullscreenWindow->Show();
        window = mFullscreenWindow->GetHwnd();
    } else if (mFullscreenWindow) {
        mFullscreenWindow->Hide();
    }
    wnd::RECT client{};
    wnd::GetClientRect(window, &client);
    // An empty client area still yields a size of 1 x 1.
    width = std::max(1, wnd::RectWidth(client));
    height = std::max(1, wnd::RectHeight(client));
    return window;
}

wnd::RECT Device::GetViewportRect() const {
    return {0, 0, static_cast<int>(mViewport.width), static_cast<int>(mViewport.height)};
}

void Device::QueueTextOverlay(int x, int y, const std::string& text, std::uint32_t color) {
    // Texts beyond the limit are dropped without notice; those queued first are kept.
    if (static_cast<int>(mOverlays.size()) >= kMaxOverlays) return;
    mOverlays.push_back(Overlay{text, x, y, color});
}

std::string Device::GetAdapterDescription() const {
    gpu::AdapterIdentifier id;
    if (!mGpu || gpu::Failed(mGpu->GetAdapterIdentifier(0, 0, id))) return {};
    return id.description;
}

bool Device::CheckVideoMemory() {
    // Set afresh on every call: the software device is always low-end, a hardware one only when
    // the memory test below says so.
    mLowEnd = IsSoftware();
    if (!mDevice) return false;
    const std::uint32_t bytes = mDevice->GetAvailableTextureMem();
    // The limit is 30 x 2^20 bytes, and the low-end limit further down is 100 x 2^20.
    if (bytes < 31457280u) {
        App::Log("Insufficient video memory (%d MB) -- minimum is 32 MB.", static_cast<int>(bytes >> 20));
        return false;
    }
    if (bytes < 104857600u) mLowEnd = true;
    App::Log("Adapter reports %d MB video memory.", static_cast<int>(bytes >> 20));
    return true;
}

// Decides whether the adapter can serve as a hardware device and sets mPow2 on the way. It can run
// before the device exists; the video memory test is then left out, as only a device can report
// its memory.
bool Device::CheckHardwareCaps() {
    gpu::Caps caps;
    if (!mGpu || gpu::Failed(mGpu->GetDeviceCaps(0, gpu::DEVTYPE_HAL, caps))) {
        App::Log("No hardware support");
        return false;
    }
    App::Log("HAL adapter description: %s", GetAdapterDescription().c_str());
    mPow2 = (caps.textureCaps & gpu::PTEXTURECAPS_POW2) != 0;
    if (mPow2) {
        // Conditional support is enough: mPow2 stays set only when the adapter demands powers of
        // two and makes no exception.
        mPow2 = (caps.textureCaps & gpu::PTEXTURECAPS_NONPOW2CONDITIONAL) == 0;
        App::Log("Non-pow2 textures are %s supported", mPow2 ? "not" : "conditionally");
    } else {
        App::Log("Non-pow2 textures are unconditionally supported");
    }
    const bool pure = (caps.devCaps & gpu::DEVCAPS_PUREDEVICE) != 0;
    const bool hwtl = (caps.devCaps & gpu::DEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // Every one of these must hold; a single missing capability rejects the adapter, and the
    // values are logged to show which one it was.
    if (caps.maxTextureWidth < 1024 || caps.maxTextureHeight < 1024 || caps.maxTextureBlendStages < 3 || !pure || !hwtl ||
        caps.maxSimultaneousTextures < 2 || !(caps.textureFilterCaps & gpu::PTFILTERCAPS_MIPFLINEAR)) {
        App::Log("Insufficient device caps for hardware support");
        App::Log("maxtex=%d, mintex=%d, texblend=%d, simultex=%d, filtercaps=%XH, vshader=%XH, pure=%d, hwtl=%d",
                 static_cast<int>(caps.maxTextureWidth), static_cast<int>(caps.maxTextureHeight),
                 static_cast<int>(caps.maxTextureBlendStages), static_cast<int>(caps.maxSimultaneousTextures),
                 caps.textureFilterCaps, caps.vertexShaderVersion & 0xFFFF, pure ? 1 : 0, hwtl ? 1 : 0);
        App::Log("caps=%XH, caps2=%XH, caps3=%XH, rastercaps=%XH", caps.caps, caps.caps2, caps.caps3, caps.rasterCaps);
        return false;
    }
    gpu::DisplayMode mode;
    mGpu->GetAdapterDisplayMode(0, mode);
    App::Log("Using display format %s", gpu::FormatName(mode.format));
    // The display format decides as well: a desktop in a format not listed here rejects the
    // adapter.
    switch (mode.format) {
        case gpu::FMT_R8G8B8:
        case gpu::FMT_A8R8G8B8:
        case gpu::FMT_X8R8G8B8:
        case gpu::FMT_A8B8G8R8:
        case gpu::FMT_X8B8G8R8: App::Log("24-bit zbuffer available"); break;
        case gpu::FMT_R5G6B5: App::Log("16-bit zbuffer available"); break;
        default: App::Log("Compatible display mode not found"); return false;
    }
    return mDevice ? CheckVideoMemory() : true;
}

// Copies what is on the screen into the top level of the caller's texture, by different routes for
// full screen and windowed mode. A null texture or a missing device is reported like any other
// failed call.
bool Device::GrabFrontBuffer(gpu::Texture* texture) {
    const auto fail = [](gpu::HRESULT hr) {
        App::Log("DirectX error getting front buffer %XH: %s", static_cast<unsigned>(hr), gpu::ResultDescription(hr));
        return false;
    };
    if (!texture || !mDevice) return fail(gpu::ERR_INVALIDCALL);
    gpu::Ref<gpu::Surface> level;
    gpu::HRESULT hr = texture->GetSurfaceLevel(0, level);
    if (gpu::Failed(hr)) return fail(hr);
    if (mFullscreen) {
        // The front buffer is copied only into a plain surface (a texture's level is refused),
        // which then fills the level.
        gpu::SurfaceDesc dest;
        level->GetDesc(dest);
        gpu::Ref<gpu::Surface> frame;
        hr = mDevice->CreateOffscreenPlainSurface(dest.width, dest.height, gpu::FMT_A8R8G8B8, gpu::POOL_SYSTEMMEM, frame);
        if (gpu::Failed(hr)) return fail(hr);
        hr = mDevice->GetFrontBufferData(0, frame.Get());
        if (gpu::Failed(hr)) return fail(hr);
        hr = gpu::LoadSurfaceFromSurface(level.Get(), nullptr, frame.Get(), nullptr, gpu::FILTER_NONE, 0);
        if (gpu::Failed(hr)) return fail(hr);
    } else {
        // Windowed, the front buffer is the whole desktop: take the viewport's part of it.
        const wnd::RECT desktop = wnd::GetDesktopRect();
        gpu::Ref<gpu::Surface> screen;
        hr = mDevice->CreateOffscreenPlainSurface(static_cast<std::uint32_t>(std::max(1, wnd::RectWidth(desktop))),
                                                  static_cast<std::uint32_t>(std::max(1, wnd::RectHeight(desktop))),
                                                  gpu::FMT_A8R8G8B8, gpu::POOL_SYSTEMMEM, screen);
        if (gpu::Failed(hr)) return fail(hr);
        hr = mDevice->GetFrontBufferData(0, screen.Get());
        if (gpu::Failed(hr)) return fail(hr);
        wnd::POINT origin{0, 0};
        wnd::ClientToScreen(mViewportWindow, &origin);
        gpu::SurfaceDesc dest;
        level->GetDesc(dest);
        const int w = std::min(static_cast<int>(mViewport.width), static_cast<int>(dest.width));
        const int h = std::min(static_cast<int>(mViewport.height), static_cast<int>(dest.height));
        // Only the part of the viewport that lies on the desktop can be copied.
        const gpu::Rect source{std::max(0, origin.x), std::max(0, origin.y), std::min(origin.x + w, wnd::RectWidth(desktop)),
                               std::min(origin.y + h, wnd::RectHeight(desktop))};
        // A viewport wholly off the desktop copies nothing, and the grab still counts as a
        // success.
        if (source.left < source.right && source.top < source.bottom) {
            const gpu::Rect target{source.left - origin.x, source.top - origin.y, source.right - origin.x, source.bottom - origin.y};
            hr = gpu::LoadSurfaceFromSurface(level.Get(), &target, screen.Get(), &source, gpu::FILTER_NONE, 0);
            if (gpu::Failed(hr)) return fail(hr);
        }
    }
    // Works the full-screen gamma curve into the pixels. In windowed mode the table is the
    // identity and changes nothing.
    ApplyColorTable(texture, mGammaTable);
    return true;
}

// The three mappings treat 0, 1 and 2 as one family, 3 and 4 as another, and 5 and 6 as a third.
// Only the first family has a separate vertex-lit member, so 3 to 6 pass through unchanged here.
int Device::VertexLitShader(int id) { return (id == 0 || id == 2) ? 1 : id; }

// Goes to the last id of the family. Ids already there, and those outside the families, come back
// as they are, so applying it twice is harmless.
int Device::LightmapShader(int id) {
    switch (id) {
        case 0:
        case 1: return 2;
        case 3: return 4;
        case 5: return 6;
        default: return id;
    }
}

// Goes back to the first id of the family and so undoes both other mappings: 0 becomes 2 in
// LightmapShader and 0 again here.
int Device::UnlitShader(int id) {
    switch (id) {
        case 1:
        case 2: return 0;
        case 4: return 3;
        case 6: return 5;
        default: return id;
    }
}
