// The adapter object and the device's life: creation, configuration for a window, reset,
// default states and the registry of the device's resources.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/gpu/GpuTesting.h"
#include "platform/gpu/Gpu_local.h"
#include "platform/window/Display.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace gpu {

// ---------------------------------------------------------------------------------------------
// Test overrides

namespace {

// Values that stand in for the real adapter's answers while they are set. An optional tells an
// unset override from an empty one: an empty mode list in modes makes the adapter report no modes,
// while an unset one lets Modes build the list. The two counters run down by one with each refused
// call, and a textureMemory of 0 means no override.
struct Overrides {
    std::optional<std::vector<std::pair<int, int>>> modes;
    std::optional<DisplayMode> display;
    std::optional<std::string> description;
    std::function<void(Caps&)> capsEditor;
    int failCreations = 0;
    int failResets = 0;
    std::uint32_t textureMemory = 0;
};

// Builds the one set on first use and hands out the same object from then on, so an override
// reaches every adapter and device of the process.
Overrides& Test() {
    static Overrides o;
    return o;
}

}  // namespace

namespace testing {
void SetModes(std::vector<std::pair<int, int>> modes) { Test().modes = std::move(modes); }
void SetDisplayMode(int width, int height, Format format) {
    Test().display = DisplayMode{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 60, format};
}
void SetAdapterDescription(std::string description) { Test().description = std::move(description); }
void SetCapsEditor(std::function<void(Caps&)> editor) { Test().capsEditor = std::move(editor); }
void FailDeviceCreations(int count) { Test().failCreations = count; }
void FailResets(int count) { Test().failResets = count; }
// Read once, in the Device constructor: it has to be set before the device is made, and a device
// that exists keeps the figure it started with.
void SetTextureMemory(std::uint32_t bytes) { Test().textureMemory = bytes; }
// Also drops failures still pending in the two counters. A device made earlier keeps the texture
// memory figure it copied.
void ClearTestOverrides() { Test() = Overrides{}; }
}  // namespace testing

// ---------------------------------------------------------------------------------------------
// Adapter

namespace {

constexpr std::pair<int, int> kModeCandidates[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},  {1280, 960},
    {1280, 1024}, {1360, 768},  {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

// The desktop as the adapter reports it. The rate is a fixed 60, and a width or height of zero or
// less is raised to 1, which also keeps the conversion to unsigned from wrapping.
DisplayMode Desktop() {
    if (Test().display) return *Test().display;
    const wnd::RECT r = wnd::GetDesktopRect();
    DisplayMode mode;
    mode.width = static_cast<std::uint32_t>(std::max(1, wnd::RectWidth(r)));
    mode.height = static_cast<std::uint32_t>(std::max(1, wnd::RectHeight(r)));
    mode.refreshRate = 60;
    mode.format = FMT_X8R8G8B8;
    return mode;
}

// Keeps the candidates that fit the desktop in both directions and adds the desktop's own size if
// it isn't among them. On a 1920x1080 desktop 1600x1200 is dropped, since 1200 exceeds 1080, and
// 14 modes remain. A test list is returned as given, neither filtered nor sorted.
std::vector<std::pair<int, int>> Modes() {
    if (Test().modes) return *Test().modes;
    const DisplayMode desktop = Desktop();
    std::vector<std::pair<int, int>> modes;
    for (const auto& m : kModeCandidates) {
        if (m.first <= static_cast<int>(desktop.width) && m.second <= static_cast<int>(desktop.height)) modes.push_back(m);
    }
    const std::pair<int, int> own{static_cast<int>(desktop.width), static_cast<int>(desktop.height)};
    if (std::find(modes.begin(), modes.end(), own) == modes.end()) modes.push_back(own);
    // Pairs compare by width first and height second, so 1280x720 comes before 1280x1024. This
    // fixes the order of the indices EnumAdapterModes answers to.
    std::sort(modes.begin(), modes.end());
    return modes;
}

void CopyText(char* out, std::size_t size, const std::string& text) {
    // snprintf cuts a text that is too long and still ends it with a zero. Passing the text
    // through "%s" keeps a percent sign in a driver's name from being read as a format.
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

// Succeeds without OpenGL as well: mContext is then null, the adapter calls itself "Software
// presenter", and requests for a DEVTYPE_HAL device get ERR_NOTAVAILABLE. The null argument means
// the reason for the failure is not kept here; CheckOpenGl is the way to learn it.
Ref<Gpu> Gpu::Create() {
    Ref<Gpu> gpu = Ref<Gpu>::Adopt(new Gpu);
    gpu->mContext = GlContext::Acquire(nullptr);
    return gpu;
}

Gpu::~Gpu() = default;

HRESULT Gpu::GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t, AdapterIdentifier& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    out = AdapterIdentifier{};
    // The renderer's name comes from the context; a test description replaces it in either case,
    // but leaves the driver text below alone.
    std::string description = mContext ? mContext->renderer : std::string("Software presenter");
    if (Test().description) description = *Test().description;
    CopyText(out.description, sizeof out.description, description);
    CopyText(out.driver, sizeof out.driver, mContext ? "OpenGL " + std::to_string(mContext->major) + "." +
                                                           std::to_string(mContext->minor) + " (" + mContext->vendor + ")"
                                                     : std::string("none"));
    CopyText(out.deviceName, sizeof out.deviceName, "DISPLAY1");
    return S_OK;
}

// Only adapter 0 and FMT_X8R8G8B8 have modes; anything else counts as none rather than as an
// error, whereas EnumAdapterModes refuses it.
std::uint32_t Gpu::GetAdapterModeCount(std::uint32_t adapter, Format format) const {
    if (adapter != 0 || format != FMT_X8R8G8B8) return 0;
    return static_cast<std::uint32_t>(Modes().size());
}

HRESULT Gpu::EnumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) const {
    if (adapter != 0 || format != FMT_X8R8G8B8) return ERR_INVALIDCALL;
    // The list is built anew on each call, so an index matches an earlier count only while the
    // desktop size and the test modes stay the same. The check below catches an index that has
    // fallen off the end; out is then untouched.
    const auto modes = Modes();
    if (index >= modes.size()) return ERR_INVALIDCALL;
    out.width = static_cast<std::uint32_t>(modes[index].first);
    out.height = static_cast<std::uint32_t>(modes[index].second);
    out.refreshRate = 60;
    out.format = format;
    return S_OK;
}

HRESULT Gpu::GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    out = Desktop();
    return S_OK;
}

HRESULT Gpu::GetDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    // Cleared before the type is looked at, so a DEVTYPE_HAL query that fails for want of a
    // context leaves only deviceType filled in.
    out = Caps{};
    out.deviceType = type;
    if (type == DEVTYPE_HAL) {
        if (!mContext) return ERR_NOTAVAILABLE;
        out.textureCaps = PTEXTURECAPS_MIPMAP | PTEXTURECAPS_CUBEMAP;
        out.maxTextureWidth = out.maxTextureHeight = static_cast<std::uint32_t>(mContext->maxTextureSize);
        // Capped at 16 whatever the driver offers: 32 units are reported as 16, 12 as 12.
        out.maxSimultaneousTextures = static_cast<std::uint32_t>(std::min(mContext->maxTextureUnits, 16));
        out.devCaps = DEVCAPS_HWTRANSFORMANDLIGHT | DEVCAPS_PUREDEVICE;
        out.vertexShaderVersion = VertexShaderVersion(3, 0);
        out.pixelShaderVersion = PixelShaderVersion(3, 0);
    } else {
        out.textureCaps = PTEXTURECAPS_MIPMAP | PTEXTURECAPS_CUBEMAP | PTEXTURECAPS_POW2;
        out.maxTextureWidth = out.maxTextureHeight = 4096;
        out.maxSimultaneousTextures = 8;
    }
    out.maxTextureBlendStages = 8;
    out.textureFilterCaps = PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MIPFPOINT |
                            PTFILTERCAPS_MIPFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
    // Runs last, so the editor sees the finished caps and can change any of them. Other device
    // types are never edited.
    if (type == DEVTYPE_HAL && Test().capsEditor) Test().capsEditor(out);
    return S_OK;
}

HRESULT Gpu::CheckDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format format, bool,
                                        MultisampleType samples, std::uint32_t* qualityLevels) const {
    // Zeroed first, so each refusal leaves a count of 0. Plain MULTISAMPLE_NONE succeeds with 0 as
    // well; only a supported multisample type reports 1.
    if (qualityLevels) *qualityLevels = 0;
    if (adapter != 0 || (!IsColorFormat(format) && !IsDepthFormat(format))) return ERR_INVALIDCALL;
    if (samples == MULTISAMPLE_NONE) return S_OK;
    // The enum's numeric value is compared directly with the driver's sample limit: with a limit
    // of 4, a type of value 8 is refused. Configure applies the same test when a device is set up.
    if (type != DEVTYPE_HAL || !mContext || static_cast<int>(samples) > mContext->maxSamples) return ERR_NOTAVAILABLE;
    if (qualityLevels) *qualityLevels = 1;
    return S_OK;
}

// Makes the device in two steps: the constructor sets up the GL objects and default states, then
// Configure ties it to a window. Configure writes the values it settles on into params, so the
// caller reads the real back buffer size and format there. On any failure out stays empty.
HRESULT Gpu::CreateDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
                          PresentParameters& params, Ref<Device>& out) {
    out.Reset();
    if (adapter != 0) return ERR_INVALIDCALL;
    if (Test().failCreations > 0) {
        --Test().failCreations;
        return ERR_NOTAVAILABLE;
    }
    if (type == DEVTYPE_HAL && !mContext) return ERR_NOTAVAILABLE;
    // The focus window serves when no device window is named. The choice is written back to
    // params, and if both are null Configure refuses with ERR_INVALIDCALL.
    if (!params.deviceWindow) params.deviceWindow = focusWindow;
    Ref<Device> device = Ref<Device>::Adopt(new Device(Ref<Gpu>(this), type, behaviorFlags));
    const HRESULT hr = device->Configure(params);
    // The local reference goes away on this return. Should Configure have covered the desktop
    // already, the destructor takes the window out of full screen again.
    if (Failed(hr)) return hr;
    out = device;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Device life

namespace {

// A software OpenGL driver (llvmpipe) keeps each frame's command memory in blocks it frees
// when the frame is done. With the allocator's default thresholds the freed top of the heap
// went back to the system after every frame and was faulted in again, page by page, as the
// next frame's draws filled it: with a thousand particle billboards, more than half of the
// frame's time on the drawing thread. The heap keeps up to 64 MB free for the next frame, and
// blocks up to 32 MB come from the heap rather than from mappings of their own (the highest
// value the allocator itself would move to).
void KeepFrameMemory() {
#if defined(__GLIBC__)
    // A static's initialiser runs once per process, even with several threads arriving together,
    // so devices made later do not set the thresholds again.
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
#endif
}

}  // namespace

Device::Device(Ref<Gpu> gpu, DeviceType type, std::uint32_t behavior) : mGpu(std::move(gpu)), mType(type), mBehavior(behavior) {
    // Only a DEVTYPE_HAL device with a context gets an mGl. Elsewhere a null mGl marks the device
    // without OpenGL: Configure makes its back buffer lockable and refuses multisampling.
    if (type == DEVTYPE_HAL && mGpu->Context()) {
        KeepFrameMemory();
        mGl = std::make_unique<Gl>();
        mGl->context = mGpu->SharedContext();
        // The calls that follow act on whatever context is current on this thread, so this has to
        // come before them.
        mGl->context->MakeCurrent();
        glGenVertexArrays(1, &mGl->vao);
        // A core profile context has no default vertex array to draw with; one must be bound, and
        // this one is made for that.
        glBindVertexArray(mGl->vao);
        glGenBuffers(1, &mGl->streamBuffer);
        glGenSamplers(kMaxSamplers, mGl->samplers);
        glGenFramebuffers(1, &mGl->readFbo);
        glGenFramebuffers(1, &mGl->drawFbo);
    }
    mTextureMemOverride = Test().textureMemory;
    // mParams and the back buffers are not set yet, so this gives the states their defaults but
    // leaves the render target null. Configure calls it again once they are there.
    ResetStatesToDefault();
}

Device::~Device() {
    // The device lets go of its own references first, while mResources still stands. What the loop
    // below finds is then held by someone else.
    ReleaseBackBuffers();
    mRenderTarget.Reset();
    mDepthSurface.Reset();
    for (auto& t : mTextures) t.Reset();
    for (auto& s : mStreams) s.buffer.Reset();
    mIndices.Reset();
    mDeclaration.Reset();
    mVertexProgram.Reset();
    mPixelProgram.Reset();
    // Resources that outlive the device keep their memory copies only.
    for (Resource* r : std::vector<Resource*>(mResources)) {
        // Sorts the survivors by what they own on the GL side. A Surface without an image of its
        // own matches none of the three branches and only loses its device pointer.
        if (auto* t = dynamic_cast<BaseTexture*>(r)) {
            for (auto& image : t->mImages) {
                // When memoryStale is set the newer contents are in the texture, so they are
                // copied out before the texture is deleted below; afterwards they would be gone.
                if (image->memoryStale) SyncToMemory(*image);
            }
            if (mGl && t->mGlName) glDeleteTextures(1, &t->mGlName);
            t->mGlName = 0;
            for (auto& image : t->mImages) image->texture = 0;
        } else if (auto* s = dynamic_cast<Surface*>(r); s && s->mOwned) {
            DeleteGlImage(*s->mOwned);
        } else if (auto* b = dynamic_cast<Buffer*>(r)) {
            if (mGl && b->mGlName) glDeleteBuffers(1, &b->mGlName);
            b->mGlName = 0;
        }
        // The resource may live on long after this, so it must not keep a pointer to a device that
        // is about to be freed.
        r->mDevice = nullptr;
    }
    mResources.clear();
    if (mGl) {
        mGl->context->MakeCurrent();
        for (auto& f : mGl->fbos) glDeleteFramebuffers(1, &f.name);
        glDeleteVertexArrays(1, &mGl->vao);
        glDeleteBuffers(1, &mGl->streamBuffer);
        glDeleteSamplers(kMaxSamplers, mGl->samplers);
        GLuint fbos[] = {mGl->readFbo, mGl->drawFbo};
        glDeleteFramebuffers(2, fbos);
        // A name of 0 is ignored by glDeleteTextures, so neither needs a check.
        GLuint textures[] = {mGl->scaledTexture, mGl->frontTexture};
        glDeleteTextures(2, textures);
    }
    // The window can have been destroyed before the device, hence the check before it is taken out
    // of full screen.
    if (mFullscreenWindow && wnd::IsWindow(static_cast<wnd::HWND>(mFullscreenWindow))) {
        wnd::SetFullscreenDesktop(static_cast<wnd::HWND>(mFullscreenWindow), false);
    }
}

// The bindings are compared before the buffers are dropped, because a bound back buffer would
// otherwise be kept alive by mRenderTarget. A target the program made itself stays bound here.
void Device::ReleaseBackBuffers() {
    if (mRenderTarget == mBackBuffer) mRenderTarget.Reset();
    if (mDepthSurface == mAutoDepth) mDepthSurface.Reset();
    mBackBuffer.Reset();
    mAutoDepth.Reset();
}

// The registry holds plain pointers and owns nothing, so each entry has to be taken out by
// OnResourceDestroyed before its resource is freed.
void Device::OnResourceCreated(Resource* resource) { mResources.push_back(resource); }

void Device::OnResourceDestroyed(Resource* resource) {
    auto it = std::find(mResources.begin(), mResources.end(), resource);
    if (it != mResources.end()) mResources.erase(it);
}

// Counts what the program still holds in the default pool, which Reset requires to be zero. The
// device's own back buffer and depth buffer are left out because Configure replaces them itself. A
// texture with five levels counts as 1, not 6.
int Device::DefaultPoolResourceCount() const {
    int count = 0;
    for (const Resource* r : mResources) {
        if (r->GetPool() != POOL_DEFAULT) continue;
        if (r == mBackBuffer.Get() || r == mAutoDepth.Get()) continue;
        // A level of a texture counts with its texture.
        if (const auto* s = dynamic_cast<const Surface*>(r); s && s->GetContainer()) continue;
        ++count;
    }
    return count;
}

// Checks the request, settles full screen, rebuilds the buffers and then returns every state to
// its default, in that order. CreateDevice uses it for the first setup and Reset for later ones.
// Zero sizes and an unusable back buffer format are filled in through params; a bad depth format
// is refused instead.
HRESULT Device::Configure(PresentParameters& params) {
    auto* hwnd = static_cast<wnd::HWND>(params.deviceWindow);
    if (!hwnd || !wnd::IsWindow(hwnd)) return ERR_INVALIDCALL;
    if (!IsColorFormat(params.backBufferFormat)) params.backBufferFormat = FMT_X8R8G8B8;
    if (params.enableAutoDepthStencil && !IsDepthFormat(params.autoDepthStencilFormat)) return ERR_INVALIDCALL;
    if (params.multiSampleType != MULTISAMPLE_NONE &&
        (!mGl || static_cast<int>(params.multiSampleType) > mGl->context->maxSamples)) {
        return ERR_NOTAVAILABLE;
    }

    // Full screen covers the desktop with the device window; the back buffer keeps its size.
    if (mFullscreenWindow && (params.windowed || mFullscreenWindow != hwnd) &&
        wnd::IsWindow(static_cast<wnd::HWND>(mFullscreenWindow))) {
        // Leaves the old full screen when the device becomes windowed or moves to another window.
        // The same window staying full screen is kept as it is, which avoids a needless switch.
        wnd::SetFullscreenDesktop(static_cast<wnd::HWND>(mFullscreenWindow), false);
        mFullscreenWindow = nullptr;
    }
    wnd::RECT client{};
    // Read after the old full screen is left and before a new one is entered, so a size of 0 takes
    // the window's size at that point. An empty client area gives 1, never a zero-sized buffer.
    wnd::GetClientRect(hwnd, &client);
    if (params.backBufferWidth == 0) params.backBufferWidth = static_cast<std::uint32_t>(std::max(1, wnd::RectWidth(client)));
    if (params.backBufferHeight == 0) params.backBufferHeight = static_cast<std::uint32_t>(std::max(1, wnd::RectHeight(client)));
    if (!params.windowed) {
        if (wnd::IsFullscreenDesktop(hwnd)) {
            // Already covering the desktop, but the program may have moved or sized it since
            // (it shows its full-screen window at the back buffer's size): cover it again.
            const wnd::RECT desktop = wnd::GetDesktopRect();
            wnd::SetWindowPos(hwnd, nullptr, desktop.left, desktop.top, wnd::RectWidth(desktop), wnd::RectHeight(desktop),
                              wnd::SWP_NOZORDER | wnd::SWP_NOACTIVATE);
        } else {
            wnd::SetFullscreenDesktop(hwnd, true);
        }
        mFullscreenWindow = hwnd;
    }

    ReleaseBackBuffers();
    // Must precede ResetStatesToDefault, which takes the viewport size and the depth test's
    // default from mParams.
    mParams = params;
    // Without OpenGL the back buffer is lockable whether or not the flag asks for it.
    const bool lockable = (params.flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) != 0 || !mGl;
    mBackBuffer = MakeSurface(params.backBufferWidth, params.backBufferHeight, params.backBufferFormat, params.multiSampleType,
                              POOL_DEFAULT, USAGE_RENDERTARGET, true, lockable);
    if (params.enableAutoDepthStencil) {
        Ref<Surface> depth;
        const HRESULT hr = CreateDepthStencilSurface(params.backBufferWidth, params.backBufferHeight,
                                                     params.autoDepthStencilFormat, params.multiSampleType, 0, true, depth);
        if (Failed(hr)) return hr;
        mAutoDepth = depth;
    }
    ResetStatesToDefault();
    mLost = false;
    mInScene = false;
    return S_OK;
}

// Returns the device to its starting point: states at their defaults, nothing bound, drawing into
// the back buffer. Anything not named below becomes 0. It reads mParams, mBackBuffer and
// mAutoDepth, so those have to be up to date first.
void Device::ResetStatesToDefault() {
    std::fill(std::begin(mRenderStates), std::end(mRenderStates), 0u);
    // The depth test starts on only if the device was given a depth buffer of its own.
    mRenderStates[RS_ZENABLE] = mParams.enableAutoDepthStencil ? 1 : 0;
    mRenderStates[RS_FILLMODE] = FILL_SOLID;
    mRenderStates[RS_ZWRITEENABLE] = 1;
    mRenderStates[RS_SRCBLEND] = BLEND_ONE;
    mRenderStates[RS_DESTBLEND] = BLEND_ZERO;
    mRenderStates[RS_CULLMODE] = CULL_CCW;
    mRenderStates[RS_ZFUNC] = CMP_LESSEQUAL;
    mRenderStates[RS_ALPHAFUNC] = CMP_ALWAYS;
    mRenderStates[RS_CLIPPING] = 1;
    mRenderStates[RS_LIGHTING] = 1;
    mRenderStates[RS_MULTISAMPLEANTIALIAS] = 1;
    mRenderStates[RS_COLORWRITEENABLE] = 0xF;
    mRenderStates[RS_BLENDOP] = BLENDOP_ADD;
    for (auto& s : mSamplerStates) {
        std::fill(std::begin(s), std::end(s), 0u);
        s[SAMP_ADDRESSU] = s[SAMP_ADDRESSV] = s[SAMP_ADDRESSW] = TADDRESS_WRAP;
        s[SAMP_MAGFILTER] = s[SAMP_MINFILTER] = TEXF_POINT;
        s[SAMP_MIPFILTER] = TEXF_NONE;
        s[SAMP_MAXANISOTROPY] = 1;
    }
    for (std::uint32_t i = 0; i < kMaxSamplers; ++i) {
        auto& s = mStageStates[i];
        std::fill(std::begin(s), std::end(s), 0u);
        // Only stage 0 starts active: colour is texture times current, alpha is the texture's
        // alone. The later stages are off until the program sets them.
        s[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        s[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        s[TSS_COLORARG1] = s[TSS_ALPHAARG1] = TA_TEXTURE;
        s[TSS_COLORARG2] = s[TSS_ALPHAARG2] = TA_CURRENT;
    }
    for (auto& t : mTextures) t.Reset();
    for (auto& s : mStreams) s = Stream{};
    mIndices.Reset();
    mDeclaration.Reset();
    mVertexProgram.Reset();
    mPixelProgram.Reset();
    mFvf = 0;
    mRenderTarget = mBackBuffer;
    mDepthSurface = mAutoDepth;
    mViewport = Viewport{0, 0, mParams.backBufferWidth, mParams.backBufferHeight, 0.0f, 1.0f};
    if (mGl) {
        // The arrays were written directly, so everything is marked as out of step with what
        // OpenGL was last given.
        mGl->statesDirty = true;
        std::fill(std::begin(mGl->samplersDirty), std::end(mGl->samplersDirty), true);
    }
}

// Tells a lost device's program whether to wait or act. ERR_DEVICELOST means the window is gone or
// a full-screen window is minimised; ERR_DEVICENOTRESET means Reset may be tried now.
HRESULT Device::TestCooperativeLevel() const {
    if (!mLost) return S_OK;
    auto* hwnd = static_cast<wnd::HWND>(mParams.deviceWindow);
    if (!wnd::IsWindow(hwnd) || (!mParams.windowed && wnd::IsIconic(hwnd))) return ERR_DEVICELOST;
    return ERR_DEVICENOTRESET;
}

// Success goes through Configure, which clears mLost. A reset refused because a scene is open
// changes nothing, while the other failures leave the device lost until a later Reset succeeds.
HRESULT Device::Reset(PresentParameters& params) {
    if (Test().failResets > 0) {
        --Test().failResets;
        mLost = true;
        return ERR_DEVICELOST;
    }
    // Resources of the default pool would not survive a reset of the real thing; the program
    // must release them first, and a device that lets it forget would hide the mistake.
    if (DefaultPoolResourceCount() > 0) {
        mLost = true;
        return ERR_INVALIDCALL;
    }
    if (mInScene) return ERR_INVALIDCALL;
    const HRESULT hr = Configure(params);
    // Configure can fail after the old buffers have been released, so the device counts as lost
    // whichever step went wrong.
    if (Failed(hr)) mLost = true;
    return hr;
}

HRESULT Device::GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, Ref<Surface>& out) {
    out.Reset();
    if (swapChain != 0 || index != 0 || !mBackBuffer) return ERR_INVALIDCALL;
    out = mBackBuffer;
    return S_OK;
}

void Device::SetGammaRamp(std::uint32_t, std::uint32_t, const GammaRamp& ramp) {
    mGamma = ramp;
    mGammaIdentity = true;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0..255 evenly over 0..65535: 128 gives 32896 and 255 gives
        // 65535. A single entry that differs in any channel makes the ramp count as a real one.
        const auto id = static_cast<std::uint16_t>(i * 257);
        if (ramp.red[i] != id || ramp.green[i] != id || ramp.blue[i] != id) mGammaIdentity = false;
    }
}

void Device::GetGammaRamp(std::uint32_t, GammaRamp& out) const {
    // An identity ramp is computed afresh, so mGamma is read only when it holds something else.
    if (mGammaIdentity) {
        for (int i = 0; i < 256; ++i) out.red[i] = out.green[i] = out.blue[i] = static_cast<std::uint16_t>(i * 257);
    } else {
        out = mGamma;
    }
}

HRESULT Device::GetDisplayMode(std::uint32_t swapChain, DisplayMode& out) const {
    if (swapChain != 0) return ERR_INVALIDCALL;
    return mGpu->GetAdapterDisplayMode(0, out);
}

HRESULT Device::GetDeviceCaps(Caps& out) const { return mGpu->GetDeviceCaps(0, mType, out); }

// Asks in order: the figure copied from the tests, then two vendor extensions, then a fixed
// fallback. An extension that reports zero or less is passed over.
std::uint32_t Device::GetAvailableTextureMem() const {
    if (mTextureMemOverride) return mTextureMemOverride;
    if (mGl && epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kib = 0;
        glGetIntegerv(0x9049 /* GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX */, &kib);
        // Both extensions answer in KiB. The product is formed in 64 bits and capped just below 4
        // GiB, because 8 GiB free, 8388608 KiB, would otherwise wrap to 0 in the 32-bit result.
        if (kib > 0) return static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{kib} * 1024, 0xFFF00000));
    }
    if (mGl && epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, info);
        // The query fills four values, so the array needs all four places; only the first, the
        // total free memory, is used.
        if (info[0] > 0) return static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{info[0]} * 1024, 0xFFF00000));
    }
    // Drivers that do not say (Mesa among them) share system memory: report a generous
    // figure rather than failing the check.
    return 512u << 20;
}

}  // namespace gpu
