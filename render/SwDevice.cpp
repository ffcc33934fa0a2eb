// The software device. Sections: life and presentation - frame resources - state - texture
// locking - frame and capture - draws - pictures.

#include "render/SwDevice.h"

#include <algorithm>
#include <cstring>

#include "app/App.h"
#include "app/ImageFilters.h"
#include "app/math/Matrix.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/window/Window.h"
#include "render/DeviceFont.h"
#include "render/Texture.h"

namespace {

// Largest power of two not above v (v >= 1), and its log2.
std::uint32_t FloorPowerOfTwo(std::uint32_t v) {
    // 100 gives 64, 256 gives 256, and 0 gives 1. The limit of 1 << 30 in the loop keeps the
    // doubling from overflowing 32 bits.
    std::uint32_t p = 1;
    while (p * 2 <= v && p < (1u << 30)) p *= 2;
    return p;
}
int Log2(std::uint32_t powerOfTwo) {
    // 64 gives 6. The caller passes a power of two; a value in between would be rounded up.
    int n = 0;
    while ((1u << n) < powerOfTwo) ++n;
    return n;
}

// Texture addressing by mask and shift: a side that is not a power of two (a texture made in
// memory at any size) is addressed within its largest power-of-two part, so that no index can
// leave the level.
template <class Level>
void Address(Level& level, const void* bits, std::uint32_t width, std::uint32_t height, int pitchTexels) {
    // The pointer type comes from the level record, so one template serves the 32-bit levels of
    // tex0 and the lightmap and the 16-bit ones of the mask.
    level.texels = static_cast<decltype(level.texels)>(bits);
    level.width = static_cast<float>(width);
    level.height = static_cast<float>(height);
    // A width of 256 gives the mask 255; a width of 100 gives 63, so columns 64 to 99 are not
    // addressed. The lower bound of 1 turns an empty side into mask 0.
    level.widthMask = FloorPowerOfTwo(std::max(1u, width)) - 1;
    level.heightMask = FloorPowerOfTwo(std::max(1u, height)) - 1;
    // The pitch arrives in texels, not bytes: a row of 256 texels gives a shift of 8, which
    // replaces the multiplication by the row length.
    level.pitchShift = Log2(FloorPowerOfTwo(static_cast<std::uint32_t>(std::max(1, pitchTexels))));
}

// The 32-bit layouts in both channel orders, and the 24-bit and 16-bit ones. The last two take the
// converting path in CopyFrameToBackBuffer and show no diagnostic text.
bool IsAcceptedDisplayFormat(gpu::Format f) {
    switch (f) {
        case gpu::FMT_R8G8B8:
        case gpu::FMT_A8R8G8B8:
        case gpu::FMT_X8R8G8B8:
        case gpu::FMT_R5G6B5:
        case gpu::FMT_A8B8G8R8:
        case gpu::FMT_X8B8G8R8:
            return true;
        default:
            return false;
    }
}

// The size of the level array in LockSlot, and so the cap on how many levels of tex0 are locked.
// Sixteen levels reach from a side of 32768 down to 1.
constexpr int kMaxLevels = 16;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and presentation

SwDevice::SwDevice() { mRaster.ResetState(); }

// The order matters: textures are unlocked while the slots still refer to them, and the slots let
// go before the solid textures they may refer to are destroyed.
SwDevice::~SwDevice() {
    if (mInPass) UnlockTextures();
    UnlockFrame();
    for (Slot& s : mSlots) s.texture.Clear();
    mSolidTextures.clear();
    ReleaseFrameResources();
}

// The raster holds raw pointers into the frame and the depth buffer, so its target is emptied
// along with them. The unlock comes first, while mFrame still keeps the locked texture alive.
void SwDevice::ReleaseFrameResources() {
    UnlockFrame();
    mFrame.Reset();
    mCaptureFrame.Reset();
    mDepth = DepthBuffer{};
    mCaptureDepth = DepthBuffer{};
    mRaster.SetTarget({});
}

bool SwDevice::BuildPresentParams(gpu::PresentParameters& params) {
    // A captured background belongs to the old size and format, so new presentation parameters
    // drop it.
    mCaptureState = 0;
    int width = 0, height = 0;
    wnd::HWND window = ChoosePresentationWindow(width, height);
    params = gpu::PresentParameters{};
    params.backBufferWidth = static_cast<std::uint32_t>(width);
    params.backBufferHeight = static_cast<std::uint32_t>(height);
    params.backBufferFormat = mBackBufferFormat;
    params.backBufferCount = 1;
    params.multiSampleType = gpu::MULTISAMPLE_NONE;
    params.swapEffect = gpu::SWAPEFFECT_FLIP;
    params.deviceWindow = window;
    params.windowed = !mFullscreen;
    // No depth surface is asked of the presenting device, because depth is kept in mDepth in
    // ordinary memory.
    params.enableAutoDepthStencil = false;
    // CopyFrameToBackBuffer and the text drawing write to the back buffer through LockRect, which
    // needs this flag.
    params.flags = gpu::PRESENTFLAG_LOCKABLE_BACKBUFFER;
    params.refreshRate = 0;
    params.presentationInterval = gpu::PRESENT_INTERVAL_IMMEDIATE;
    // DeviceReset later takes the size of the frame and the depth buffers from the viewport set
    // here.
    SetViewportSize(width, height);
    return true;
}

// The device made here presents the picture, while the triangles and lines are drawn by mRaster. A
// hardware device is tried first and the reference device second; both run with the display's own
// format, and false means that neither could be made.
bool SwDevice::CreateDevice() {
    App::Log("Software renderer: Creating device.");
    gpu::DisplayMode mode;
    const gpu::HRESULT modeResult = mGpu->GetAdapterDisplayMode(0, mode);
    if (gpu::Failed(modeResult)) {
        App::Log("Unable to get adapter display mode (rc=%XH)", static_cast<unsigned>(modeResult));
        return false;
    }
    if (!IsAcceptedDisplayFormat(mode.format)) {
        App::FatalId(3515, "");
        return false;
    }
    App::Log("Using display format %s", gpu::FormatName(mode.format));
    // Has to be stored before BuildPresentParams, which copies it into the parameters.
    mBackBufferFormat = mode.format;
    gpu::PresentParameters params;
    BuildPresentParams(params);
    gpu::HRESULT hr =
        mGpu->CreateDevice(0, gpu::DEVTYPE_HAL, params.deviceWindow, gpu::CREATE_SOFTWARE_VERTEXPROCESSING, params, mDevice);
    if (gpu::Succeeded(hr)) {
        mPresentingType = gpu::DEVTYPE_HAL;
        App::Log("Device creation succeeded Using HAL device.");
        return true;
    }
    App::Log("CreateDevice failed: %s (%XH). Trying again using REF device", gpu::ResultName(hr), static_cast<unsigned>(hr));
    BuildPresentParams(params);
    hr = mGpu->CreateDevice(0, gpu::DEVTYPE_REF, params.deviceWindow, gpu::CREATE_SOFTWARE_VERTEXPROCESSING, params, mDevice);
    if (gpu::Succeeded(hr)) {
        mPresentingType = gpu::DEVTYPE_REF;
        App::Log("Device creation succeeded Using REF device.");
        return true;
    }
    App::Log("CreateDevice failed: %s (%XH). Giving up.", gpu::ResultName(hr), static_cast<unsigned>(hr));
    return false;
}

bool SwDevice::ResetWithPresentParams() {
    // Everything of the old size goes before the reset. This method does not make it again;
    // DeviceReset does, from the new viewport.
    ReleaseFrameResources();
    gpu::PresentParameters params;
    BuildPresentParams(params);
    if (gpu::Failed(mDevice->Reset(params))) {
        App::Log("Device reset failed");
        return false;
    }
    return true;
}

void SwDevice::DeviceReset() {
    // The base class does its part first; the buffers below are then made for the viewport it
    // leaves.
    Device::DeviceReset();
    const int width = static_cast<int>(mViewport.width);
    const int height = static_cast<int>(mViewport.height);
    ReleaseFrameResources();
    mDepth.Allocate(width, height);
    // The capture pair has the same size as the frame pair. DepthBuffer::CopyFrom copies nothing
    // between buffers of different sizes, so a background could otherwise not be stored or
    // restored.
    mCaptureDepth.Allocate(width, height);
    mFrame = MakeFrameTexture(width, height);
    mCaptureFrame = MakeFrameTexture(width, height);
}

void SwDevice::Present() {
    // During a background capture the frame is meant for mCaptureFrame, and the back buffer has
    // not received it.
    if (mCaptureState == 1) return;
    Device::Present();
}

// ---------------------------------------------------------------------------------------------
// Frame resources

void SwDevice::DepthBuffer::Allocate(int w, int h) {
    // Lays out 1024 guard values, then the depth values, then four spare ones. Negative sizes
    // count as 0.
    width = std::max(0, w);
    height = std::max(0, h);
    constexpr std::size_t kGuard = 4096 / sizeof(std::uint32_t);
    // The fill value is the same farthest depth that BeginFrame uses to clear.
    storage.assign(kGuard + static_cast<std::size_t>(width) * height + 4, 0xFFFFFFFFu);
    auto address = reinterpret_cast<std::uintptr_t>(storage.data() + kGuard);
    // Rounds up to a 16-byte boundary. An address ending in 4 moves by 12 bytes, three values,
    // which is the largest step for 4-byte values and fits in the four spare ones.
    address = (address + 15) & ~static_cast<std::uintptr_t>(15);
    values = reinterpret_cast<std::uint32_t*>(address);
}

void SwDevice::DepthBuffer::Fill(std::uint32_t value) {
    // Nothing happens before the first Allocate, when there are no values yet.
    if (values) std::fill(values, values + static_cast<std::size_t>(width) * height, value);
}

void SwDevice::DepthBuffer::CopyFrom(const DepthBuffer& other) {
    // Sizes must match exactly; otherwise the rows would not line up, and the target keeps what it
    // has.
    if (values && other.values && width == other.width && height == other.height) {
        std::memcpy(values, other.values, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
    }
}

gpu::Ref<gpu::Texture> SwDevice::MakeFrameTexture(int width, int height) {
    gpu::Ref<gpu::Texture> texture;
    // Without a device the result is a null reference, which LockFrame, FillTexture and
    // CopyTexture accept.
    if (!mDevice) return texture;
    // One level of 32-bit texels in the scratch pool, which is system memory that the processor
    // can lock and draw into. A side of 0 is raised to 1, so the texture can still be made.
    CheckDxResult(mDevice->CreateTexture(static_cast<std::uint32_t>(std::max(1, width)),
                                         static_cast<std::uint32_t>(std::max(1, height)), 1, 0, gpu::FMT_X8R8G8B8,
                                         gpu::POOL_SCRATCH, texture));
    return texture;
}

// Points the raster at the texture's pixels and at mDepth, so both must be in place before the
// call. The raster counts its stride in pixels: a pitch of 4096 bytes becomes 1024. On false
// nothing is locked and the raster has no target.
bool SwDevice::LockFrame(gpu::Texture* texture) {
    // One frame is locked at a time; a frame still held is given back first.
    UnlockFrame();
    if (!texture) return false;
    gpu::LockedRect rect;
    CheckDxResult(texture->LockRect(0, rect, nullptr, 0));
    if (!rect.bits) return false;
    mLockedFrame = texture;
    gpu::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    // The frame and the depth buffer are made at the viewport's size; should a caller change
    // the viewport without a reset, drawing stays inside what both hold.
    mRaster.SetTarget({static_cast<std::uint32_t*>(rect.bits), rect.pitch / 4, mDepth.values, mDepth.width,
                       std::min(static_cast<int>(desc.width), mDepth.width),
                       std::min(static_cast<int>(desc.height), mDepth.height)});
    return true;
}

void SwDevice::UnlockFrame() {
    // With no frame locked this does nothing, so it can be called ahead of any release. The
    // raster's target goes with the lock, since the pixel pointer holds only as long as the lock
    // does.
    if (!mLockedFrame) return;
    mLockedFrame->UnlockRect(0);
    mLockedFrame = nullptr;
    mRaster.SetTarget({});
}

void SwDevice::CopyTexture(gpu::Texture* to, gpu::Texture* from) {
    // A texture copied to itself would be locked twice, so that case ends here.
    if (!to || !from || to == from) return;
    gpu::LockedRect src, dst;
    CheckDxResult(from->LockRect(0, src, nullptr, gpu::LOCK_READONLY));
    CheckDxResult(to->LockRect(0, dst, nullptr, 0));
    gpu::SurfaceDesc a, b;
    from->GetLevelDesc(0, a);
    to->GetLevelDesc(0, b);
    // Copies the part that both textures have, taking four bytes per texel as frame textures do.
    // The rows go one by one because the two pitches may differ.
    const std::size_t rowBytes = std::min(a.width, b.width) * std::size_t{4};
    for (std::uint32_t y = 0; y < std::min(a.height, b.height); ++y) {
        std::memcpy(static_cast<std::uint8_t*>(dst.bits) + y * static_cast<std::size_t>(dst.pitch),
                    static_cast<const std::uint8_t*>(src.bits) + y * static_cast<std::size_t>(src.pitch), rowBytes);
    }
    to->UnlockRect(0);
    from->UnlockRect(0);
}

void SwDevice::FillTexture(gpu::Texture* texture, std::uint32_t colour) {
    if (!texture) return;
    gpu::SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    gpu::LockedRect rect;
    CheckDxResult(texture->LockRect(0, rect, nullptr, 0));
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // The step from row to row is the pitch in bytes, which may be larger than the width; the
        // padding is left untouched.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(rect.bits) + y * static_cast<std::size_t>(rect.pitch));
        std::fill(row, row + desc.width, colour);
    }
    texture->UnlockRect(0);
}

// The frame into the presenting device's lockable back buffer, row by row: the formats match
// (32-bit), so nothing is filtered or converted.
void SwDevice::CopyFrameToBackBuffer() {
    if (!mFrame || !mDevice) return;
    gpu::Ref<gpu::Surface> back;
    CheckDxResult(mDevice->GetBackBuffer(0, 0, back));
    gpu::SurfaceDesc desc;
    back->GetDesc(desc);
    gpu::Ref<gpu::Surface> frame;
    CheckDxResult(mFrame->GetSurfaceLevel(0, frame));
    // A 16-bit or 24-bit display cannot take the rows as they are, so the library converts them.
    if (gpu::FormatBytes(desc.format) != 4) {
        CheckDxResult(gpu::LoadSurfaceFromSurface(back.Get(), nullptr, frame.Get(), nullptr, gpu::FILTER_NONE, 0));
        return;
    }
    gpu::SurfaceDesc frameDesc;
    mFrame->GetLevelDesc(0, frameDesc);
    gpu::LockedRect src, dst;
    CheckDxResult(mFrame->LockRect(0, src, nullptr, gpu::LOCK_READONLY));
    CheckDxResult(back->LockRect(dst, nullptr, 0));
    // The smaller of the two sizes bounds the copy: an 800 pixel frame on a 1024 pixel back buffer
    // copies 3200 bytes per row.
    const std::size_t rowBytes = std::min(desc.width, frameDesc.width) * std::size_t{4};
    const std::uint32_t rows = std::min(desc.height, frameDesc.height);
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(dst.bits) + y * static_cast<std::size_t>(dst.pitch),
                    static_cast<const std::uint8_t*>(src.bits) + y * static_cast<std::size_t>(src.pitch), rowBytes);
    }
    back->UnlockRect();
    mFrame->UnlockRect(0);
}

// ---------------------------------------------------------------------------------------------
// State

void SwDevice::SetViewportSize(int width, int height) {
    // The base class stores the size first; the raster then gets the stored viewport rather than
    // the arguments.
    Device::SetViewportSize(width, height);
    mRaster.SetViewport(static_cast<int>(mViewport.width), static_cast<int>(mViewport.height));
}

gpu::HRESULT SwDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool,
                                          gpu::Ref<gpu::VertexBuffer>& out) {
    // The requested pool is ignored. BindStreams hands the buffer's contents to the raster, which
    // reads them with the processor, so they belong in system memory.
    return mDevice ? mDevice->CreateVertexBuffer(length, usage, fvf, gpu::POOL_SYSTEMMEM, out) : gpu::ERR_INVALIDCALL;
}

gpu::HRESULT SwDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool,
                                         gpu::Ref<gpu::IndexBuffer>& out) {
    // System memory again whatever the caller asks, as DrawIndexed reads the indices directly.
    return mDevice ? mDevice->CreateIndexBuffer(length, usage, format, gpu::POOL_SYSTEMMEM, out) : gpu::ERR_INVALIDCALL;
}

gpu::HRESULT SwDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                     gpu::Format format, gpu::Pool, gpu::Ref<gpu::Texture>& out) {
    // LockSlot reads the texels on the processor, so textures are placed in system memory too.
    return mDevice ? mDevice->CreateTexture(width, height, levels, usage, format, gpu::POOL_SYSTEMMEM, out)
                   : gpu::ERR_INVALIDCALL;
}

void SwDevice::SetShader(int shaderId) {
    // Both need the id: the base class for its own state, the raster to choose its fill.
    Device::SetShader(shaderId);
    mRaster.SetShader(shaderId);
}

void SwDevice::SetMaterial(Texture* diffuse, const ColorValue& color, bool solid) {
    // A plain colour is drawn as a small texture of that colour, so it reaches the raster through
    // slot 0 like a picture does.
    SetTexture0(solid ? SolidTexture(color) : diffuse);
}

Texture* SwDevice::SolidTexture(const ColorValue& color) {
    const std::uint32_t argb = color.ToArgb();
    // The key is the packed colour, so two colours that pack to the same 32 bits share one
    // texture.
    auto it = mSolidTextures.find(argb);
    if (it != mSolidTextures.end()) return it->second.get();
    if (!mDevice) return nullptr;
    auto texture = std::make_unique<Texture>("");
    texture->Create(4, 4, 1, gpu::FMT_A8R8G8B8);
    {
        // The inner scope gives the lock back before DetectAlpha looks at the texels.
        TextureLock lock(texture.get(), Texture::kLockReadWrite, 0);
        for (int y = 0; y < 4; ++y) std::fill(lock.Row(y), lock.Row(y) + 4, argb);
    }
    texture->DetectAlpha();
    // Kept for the device's life, never evicted: a texture handed out here may still be bound
    // in a slot (and locked inside a pass), and a scene of many tinted models easily shows
    // hundreds of colours. Each is 64 bytes of texels.
    return mSolidTextures.emplace(argb, std::move(texture)).first->second.get();
}

void SwDevice::SetWaterAlpha(float alpha) { mRaster.SetWaterAlpha(alpha); }
float SwDevice::GetWaterAlpha() const { return mRaster.GetWaterAlpha(); }

void SwDevice::SetTransforms(const Matrix&, const Matrix&, const Matrix&, const Matrix& worldView,
                             const Matrix& worldViewProjection) {
    // The raster needs just the two combined matrices; the separate ones are ignored.
    mRaster.SetTransforms(worldView, worldViewProjection);
}

void SwDevice::SetWorldToUV(const Matrix& m) { mRaster.SetWorldToUv(m); }
void SwDevice::SetWorldToMaskUV(const Matrix& m) { mRaster.SetWorldToMaskUv(m); }
void SwDevice::SetWorldToLMapUV(const Matrix& m) { mRaster.SetWorldToLightmapUv(m); }
void SwDevice::SetWorldToDetailUV(const Matrix& m) { mRaster.SetWorldToDetailUv(m); }
void SwDevice::SetEyePos(const Vec3& eye) { mRaster.SetEyePos(eye); }
// The raster's light vector points the opposite way: a direction of (0, 0, -1) is handed on as (0,
// 0, 1).
void SwDevice::SetLightDir(const Vec3& direction) { mRaster.SetLightVector(-direction); }
void SwDevice::SetLightAmbient(float r, float g, float b) { mRaster.SetAmbient(Vec3(r, g, b)); }
void SwDevice::SetLightDiffuse(float r, float g, float b) { mRaster.SetDiffuse(Vec3(r, g, b)); }

// ---------------------------------------------------------------------------------------------
// Texture locking

void SwDevice::SetTexture0(Texture* texture) { SetSlot(0, texture); }
void SwDevice::SetTexture1(Texture* texture) { SetSlot(1, texture); }
void SwDevice::SetTexture2(Texture* texture) { SetSlot(2, texture); }

void SwDevice::SetSlot(int slot, Texture* texture) {
    // Binding the same texture again keeps the lock it already has inside a pass.
    if (mSlots[slot].texture.Get() == texture) return;
    // The old texture is unlocked while it is still in the slot, because UnlockSlot finds it
    // there. The new one is locked only after it has been stored. Outside a pass nothing is
    // locked, and the next draw or pass does it.
    if (mInPass) UnlockSlot(slot);
    mSlots[slot].texture.Set(texture);
    if (mInPass) LockSlot(slot);
}

void SwDevice::LockSlot(int slot) {
    Slot& s = mSlots[slot];
    auto* texture = s.texture.As<Texture>();
    // Set before the early returns, so that UnlockSlot does not unlock levels of a texture that
    // was turned down here.
    s.lockedLevels = 0;
    if (!texture) return;
    // Slot 0 gets its chain of smaller levels; the lightmap and the mask use level 0 alone.
    const int levels = slot == 0 ? std::min(texture->GetLevelCount(), kMaxLevels) : std::min(texture->GetLevelCount(), 1);
    gpu::Texture* gpuTexture = texture->GetGpuTexture();
    if (levels <= 0 || !gpuTexture) return;
    gpu::SurfaceDesc desc;
    gpuTexture->GetLevelDesc(0, desc);
    // tex0 and the lightmap are read as 32-bit texels and the mask as 16-bit ones; a texture
    // of another size per texel would be read past its end, so it counts as not bound.
    const int wantBytes = slot == 2 ? 2 : 4;
    if (gpu::FormatBytes(desc.format) != wantBytes) {
        // The terrain binds its 32-bit near-detail texture to the mask's slot for the hardware
        // effects; no software fill reads it, so only a wrong tex0 or lightmap is worth a line.
        if (slot != 2) {
            LogOnce(kLogTextureFormat, "Software renderer: texture format %d cannot be drawn", static_cast<int>(desc.format));
        }
        return;
    }
    sw::TexLevel records[kMaxLevels];
    for (int level = 0; level < levels; ++level) {
        int pitch = 0;
        const std::uint8_t* bits = texture->Lock(Texture::kLockReadOnly, &pitch, level);
        // A level that cannot be locked ends the chain. The levels before it stay usable, and
        // lockedLevels counts exactly those that must be unlocked.
        if (!bits) break;
        s.lockedLevels = level + 1;
        // Each level has its own size, so the description is read again for each one.
        gpuTexture->GetLevelDesc(static_cast<std::uint32_t>(level), desc);
        if (slot == 2) {
            sw::MaskLevel mask;
            // The pitch is in bytes and a mask texel takes two: 512 bytes make 256 texels.
            Address(mask, bits, desc.width, desc.height, pitch / 2);
            mRaster.SetMask(&mask);
        } else {
            // Here a texel takes four bytes, so 1024 bytes make 256 texels.
            Address(records[level], bits, desc.width, desc.height, pitch / 4);
        }
    }
    if (slot == 0) mRaster.SetTex0(records, s.lockedLevels, texture->HasTransparency());
    if (slot == 1 && s.lockedLevels > 0) mRaster.SetLightmap(&records[0]);
}

// Undoes LockSlot for the levels it counted. The raster's pointer is cleared even when nothing was
// locked, so a later draw cannot read texels whose lock has ended.
void SwDevice::UnlockSlot(int slot) {
    Slot& s = mSlots[slot];
    auto* texture = s.texture.As<Texture>();
    for (int level = 0; texture && level < s.lockedLevels; ++level) texture->Unlock(level);
    s.lockedLevels = 0;
    if (slot == 0) mRaster.SetTex0(nullptr, 0, false);
    if (slot == 1) mRaster.SetLightmap(nullptr);
    if (slot == 2) mRaster.SetMask(nullptr);
}

void SwDevice::LockTextures() {
    for (int i = 0; i < 3; ++i) LockSlot(i);
}

void SwDevice::UnlockTextures() {
    for (int i = 0; i < 3; ++i) UnlockSlot(i);
}

void SwDevice::BeginShaderPass(int) {
    // A pass opened inside another one is ignored. The locks are then held over all draws of the
    // pass, which saves locking and unlocking around each.
    if (mInPass) return;
    mInPass = true;
    LockTextures();
}

void SwDevice::EndShaderPass() {
    if (!mInPass) return;
    // Cleared before unlocking; from here on each draw takes its own locks again through
    // WithTextures.
    mInPass = false;
    UnlockTextures();
}

template <typename Draw>
void SwDevice::WithTextures(Draw draw) {
    // Inside a pass the textures are locked already. Outside one, the locks are taken for this
    // single draw.
    if (mInPass) {
        draw();
        return;
    }
    LockTextures();
    draw();
    UnlockTextures();
}

// ---------------------------------------------------------------------------------------------
// Frame and capture

bool SwDevice::BeginFrame() {
    // Each frame starts from the raster's default state, so settings left by the last one do not
    // carry over.
    mRaster.ResetState();
    if (!Device::BeginFrame()) return false;
    if (mCaptureState == 2) {
        // Restoring depth together with colour lets the new geometry be hidden correctly behind
        // the captured background. The colour copy comes before LockFrame, since CopyTexture takes
        // its own lock on the frame.
        mDepth.CopyFrom(mCaptureDepth);
        CopyTexture(mFrame.Get(), mCaptureFrame.Get());
    } else {
        // The farthest depth, so the first surface drawn at a pixel can pass.
        mDepth.Fill(0xFFFFFFFFu);
    }
    // Colour is not cleared: what no geometry covers keeps the previous frame.
    LockFrame(mFrame.Get());
    return true;
}

void SwDevice::EndFrame(RenderContext& rc) {
    // A capture frame ends without touching the back buffer or drawing overlays, so that no text
    // becomes part of the background. The picture stays in mFrame for CaptureBackground to copy.
    if (mCaptureState == 1) {
        UnlockFrame();
        if (mDevice && mInScene) mDevice->EndScene();
        mInScene = false;
        mRaster.ResetState();
        return;
    }
    // CopyFrameToBackBuffer locks the frame for reading, so the drawing lock has to end first.
    UnlockFrame();
    CopyFrameToBackBuffer();
    // The overlays and the frame rate go onto the copy. Drawn into the frame they would stay
    // there wherever the next frames draw nothing, since its colour is never cleared.
    mHoldTextTarget = true;
    DrawTextOverlays(rc);
    DrawFrameRate(rc);
    mHoldTextTarget = false;
    // The texts above shared one lock of the back buffer; it has to end before the picture can be
    // presented.
    UnlockTextTarget();
    EndFrameBase();
    mRaster.ResetState();
}

void SwDevice::CaptureBackground() {
    // With the device lost or missing there is nothing to draw, and the state returns to plain
    // full frames.
    if (mLost || !mDevice) {
        mCaptureState = 0;
        return;
    }
    // State 1 keeps EndFrame and Present away from the screen while the controls are drawn. State
    // 2 follows only when depth and colour are both stored, because BeginFrame then starts from
    // them.
    mCaptureState = 1;
    GetDeviceHost().RenderControls();
    mCaptureDepth.CopyFrom(mDepth);
    CopyTexture(mCaptureFrame.Get(), mFrame.Get());
    mCaptureState = 2;
}

bool SwDevice::LockTextTarget() {
    // Non-null bits mean that the back buffer is already locked, so further texts in the same
    // frame reuse the lock.
    if (mTextTarget.bits) return true;
    if (!mDevice) return false;
    gpu::Ref<gpu::Surface> back;
    if (gpu::Failed(mDevice->GetBackBuffer(0, 0, back))) return false;
    gpu::SurfaceDesc desc;
    back->GetDesc(desc);
    gpu::LockedRect locked;
    if (gpu::Failed(back->LockRect(locked, nullptr, 0))) return false;
    // The reference keeps the surface alive until UnlockTextTarget unlocks it. The fields are
    // filled only after the lock has succeeded.
    mTextTarget.surface = back;
    mTextTarget.bits = static_cast<std::uint8_t*>(locked.bits);
    mTextTarget.pitch = locked.pitch;
    mTextTarget.width = static_cast<int>(desc.width);
    mTextTarget.height = static_cast<int>(desc.height);
    return true;
}

void SwDevice::UnlockTextTarget() {
    if (mTextTarget.bits) mTextTarget.surface->UnlockRect();
    // Clearing the record also drops the reference to the back buffer.
    mTextTarget = TextTarget{};
}

bool SwDevice::DrawFontText(int x, int y, const std::string& text, std::uint32_t color) {
    // The blend reads and writes 32-bit red-green-blue texels; a display of another format
    // shows no diagnostic text.
    if (!mFont || !mDevice || text.empty() ||
        (mBackBufferFormat != gpu::FMT_X8R8G8B8 && mBackBufferFormat != gpu::FMT_A8R8G8B8)) {
        // Nothing to draw counts as done; false is kept for a back buffer that could not be
        // locked.
        return true;
    }
    if (!LockTextTarget()) return false;
    mFont->BlendOnto(mTextTarget.bits, mTextTarget.pitch, mTextTarget.width, mTextTarget.height, x, y, text, color);
    // EndFrame holds the lock over all its texts. A text drawn at another time gives it back at
    // once.
    if (!mHoldTextTarget) UnlockTextTarget();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Draws

void SwDevice::BindStreams() {
    // A stream that is not set is passed as null with size 0, which replaces whatever the previous
    // draw had bound. The sizes let the raster notice buffers shorter than the draw needs.
    const auto bind = [](gpu::VertexBuffer* b, auto set) {
        if (b) {
            set(b->Data(), b->GetSize());
        } else {
            set(nullptr, 0);
        }
    };
    bind(mMeshStream.Get(), [this](const void* d, std::size_t n) { mRaster.SetMeshStream(d, n); });
    bind(mLineStream.Get(), [this](const void* d, std::size_t n) { mRaster.SetLineStream(d, n); });
    bind(mColourStream.Get(), [this](const void* d, std::size_t n) { mRaster.SetColourStream(d, n); });
    bind(mLightmapUvStream.Get(), [this](const void* d, std::size_t n) { mRaster.SetLightmapUvStream(d, n); });
}

void SwDevice::LogOnce(Problem problem, const char* format, int value) {
    // Each problem is one bit of mLogged. Draws repeat frame after frame, so without this the same
    // line would flood the log.
    if (mLogged & problem) return;
    mLogged |= problem;
    App::Log(format, value);
}

void SwDevice::Report(sw::DrawStatus status, int count) {
    // What count means depends on the status: triangles for kIndicesTooShort, vertices for the
    // others. Statuses without a case here are not logged.
    switch (status) {
        case sw::DrawStatus::kTooManyVertices:
            LogOnce(kLogTooManyVertices, "Software renderer: draw of %d vertices is more than one draw can transform", count);
            break;
        case sw::DrawStatus::kSourceTooShort:
            LogOnce(kLogSourceTooShort, "Software renderer: vertex buffers hold fewer than the %d vertices drawn; not drawn",
                    count);
            break;
        case sw::DrawStatus::kIndicesTooShort:
            LogOnce(kLogIndicesTooShort, "Software renderer: index buffer holds fewer indices than %d triangles need; not drawn",
                    count);
            break;
        case sw::DrawStatus::kBadIndices:
            LogOnce(kLogBadIndices, "Software renderer: indices beyond the draw's %d vertices; their triangles are skipped",
                    count);
            break;
        case sw::DrawStatus::kFanTooLarge:
            LogOnce(kLogFanTooLarge, "Software renderer: fan of %d vertices has more than 10; not drawn", count);
            break;
        default:
            break;
    }
}

void SwDevice::DrawIndexedList(int vertexCount, int triangleCount) { DrawIndexed(vertexCount, triangleCount, false); }
void SwDevice::DrawIndexedStrip(int vertexCount, int triangleCount) { DrawIndexed(vertexCount, triangleCount, true); }

void SwDevice::DrawIndexed(int vertexCount, int triangleCount, bool strip) {
    // The streams are bound anew for each draw, so a buffer replaced since the last one is picked
    // up.
    BindStreams();
    const std::uint16_t* indices = nullptr;
    std::size_t capacity = 0;
    // Only 16-bit indices can be read. With another format, or no index buffer, the raster gets
    // null and a capacity of 0.
    if (mIndices && mIndices->GetFormat() == gpu::FMT_INDEX16) {
        indices = reinterpret_cast<const std::uint16_t*>(mIndices->Data());
        // Bytes to indices: 600 bytes hold 300, enough for 100 triangles as a list or 298 as a
        // strip.
        capacity = mIndices->GetSize() / 2;
    }
    WithTextures([&] {
        const sw::DrawStatus status = mRaster.DrawIndexed(indices, capacity, vertexCount, triangleCount, strip);
        Report(status, status == sw::DrawStatus::kIndicesTooShort ? triangleCount : vertexCount);
    });
}

void SwDevice::DrawFan3D(const void* vertices, int count) {
    // The vertices come with the call, so no stream is bound; the textures still have to be locked
    // for the fill.
    WithTextures([&] { Report(mRaster.DrawFan3D(vertices, count), count); });
}

void SwDevice::DrawFan2D(const void* vertices, int count) {
    WithTextures([&] { Report(mRaster.DrawFan2D(vertices, count), count); });
}

void SwDevice::DrawLineListUP(const void* vertices, int count) { DrawLines(vertices, count, false); }
void SwDevice::DrawLineStripUP(const void* vertices, int count) { DrawLines(vertices, count, true); }

void SwDevice::DrawLines(const void* vertices, int count, bool strip) {
    // Lines are drawn without locking textures. Too many vertices is no refusal here, as the
    // raster splits the line draw, so it has its own message instead of going through Report.
    if (mRaster.DrawLines(vertices, count, strip) == sw::DrawStatus::kTooManyVertices) {
        LogOnce(kLogLinesSplit, "Software renderer: line draw of %d vertices drawn in pieces", count);
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

std::unique_ptr<Bitmap> SwDevice::RenderToBitmap(const Camera& camera, Model* model, int width, int height,
                                                 std::uint32_t background) {
    if (!mDevice || width <= 0 || height <= 0) return nullptr;
    mRenderingToBitmap = true;
    ResetBackgroundCapture();
    // What the picture borrows: the frame (and its lock, when a frame is open), depth, viewport
    // and render target.
    gpu::Ref<gpu::Texture> savedFrame = mFrame;
    gpu::Texture* savedLocked = mLockedFrame;
    // LockFrame below begins with UnlockFrame; with this pointer still set, that would unlock the
    // frame in progress.
    mLockedFrame = nullptr;  // a frame in progress keeps its texture locked
    DepthBuffer savedDepth = std::move(mDepth);
    const gpu::Viewport savedViewport = mViewport;
    gpu::Ref<gpu::Surface> savedTarget;
    CheckDxResult(mDevice->GetRenderTarget(0, savedTarget));

    gpu::Ref<gpu::Surface> target;
    CheckDxResult(mDevice->CreateRenderTarget(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                              mBackBufferFormat, gpu::MULTISAMPLE_NONE, 0, true, target));
    CheckDxResult(mDevice->SetRenderTarget(0, target.Get()));
    mFrame = MakeFrameTexture(width, height);
    // The moved-from buffer may still hold the old pointer, so a new, empty one takes its place
    // before Allocate.
    mDepth = DepthBuffer{};
    mDepth.Allocate(width, height);
    SetViewportSize(width, height);

    const bool wasInScene = mInScene;
    // Inside an open frame the scene is already running and must stay so. Only a scene begun here
    // is ended by the EndFrameBase below.
    if (!wasInScene && gpu::Succeeded(mDevice->BeginScene())) mInScene = true;
    mRaster.ResetState();
    mDepth.Fill(0xFFFFFFFFu);
    // The background is filled in before LockFrame, because FillTexture locks the texture itself.
    FillTexture(mFrame.Get(), background);
    LockFrame(mFrame.Get());
    // The host sets the projection with the aspect width / height, so that a picture that is
    // not square is not distorted.
    GetDeviceHost().DrawForBitmap(camera, model, width, height);
    // The pixels must be unlocked before SurfaceToBitmap reads them from the surface.
    UnlockFrame();
    if (!wasInScene) EndFrameBase();
    mRaster.ResetState();

    gpu::Ref<gpu::Surface> level;
    CheckDxResult(mFrame->GetSurfaceLevel(0, level));
    std::unique_ptr<Bitmap> bitmap = SurfaceToBitmap(level.Get(), width, height, true);
    level.Reset();

    CheckDxResult(mDevice->SetRenderTarget(0, savedTarget.Get()));
    SetViewportSize(static_cast<int>(savedViewport.width), static_cast<int>(savedViewport.height));
    mFrame = savedFrame;
    // Depth has to be back before LockFrame runs, which hands its pointer and size to the raster.
    mDepth = std::move(savedDepth);
    if (savedLocked) {
        // Back to the frame in progress, whose texture stayed locked.
        savedLocked->UnlockRect(0);
        // Unlocking the picture's frame emptied the raster's target, so the lock is taken anew to
        // point it at the old frame and its depth.
        LockFrame(savedLocked);
    }
    mRenderingToBitmap = false;
    return bitmap;
}
