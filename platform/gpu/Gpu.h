#pragma once

// The device layer: a Direct3D 9 shaped device over OpenGL 3.3 core, for the render devices,
// textures and shaders.
//
// Conventions kept from the program's design: matrices are row-vector matrices sent as they
// are; clip-space depth runs 0..1; front faces are clockwise on screen; pre-transformed
// vertices are in pixels with pixel centres on whole numbers; render targets and textures are
// top-down (row 0 is the top, v = 0). Every draw runs an effect (Effect.h): there is no fixed
// function pipeline, and fixed-function states are stored and answered only.
//
// Two device types: HAL draws with OpenGL on one context the layer owns (a hidden window);
// REF needs no OpenGL at all: its resources live in memory, it cannot draw, and it presents a
// frame written into its lockable back buffer. The software device uses it.
//
// Presentation copies the back buffer into the device window's pixel surface (window layer),
// applying the gamma ramp; in full screen the window covers the desktop and the frame is
// scaled to it with black bars. A window of any kind can be presented into, child windows
// included, with or without a display.
//
// Lost device: a device in full screen whose window is minimised reports ERR_DEVICELOST from
// Present and TestCooperativeLevel, and ERR_DEVICENOTRESET once the window is back; Reset
// then succeeds only when every POOL_DEFAULT resource has been released, as the design
// requires. Reset brings every device state back to its default.
//
// Single-threaded: everything runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace gpu {

class Device;
class Program;
struct Image2D;
struct GlContext;

// Check of the OpenGL installation: the version found ("4.5") and whether it is new enough
// (3.3 core with the extensions we need). Starts the window layer's video when needed.
struct GlCheck {
    bool available = false;  // a context could be made at all
    int major = 0;
    int minor = 0;
    bool supported = false;  // version and extensions are enough for the hardware device
    std::string renderer;
    std::string missing;     // what was missing, for the log
};
GlCheck CheckOpenGl();

// Device resources -----------------------------------------------------------------------------

class Resource : public Object {
public:
    // Null once the device is gone (the resource keeps its memory copy).
    Device* GetDevice() const { return mDevice; }
    Pool GetPool() const { return mPool; }

protected:
    Resource(Device* device, Pool pool);
    ~Resource() override;

private:
    friend class Device;
    Device* mDevice;
    Pool mPool;
};

class Surface;

class BaseTexture : public Resource {
public:
    enum class Kind { Texture2D, Cube };
    virtual Kind GetKind() const = 0;
    std::uint32_t GetLevelCount() const { return mLevels; }
    Format GetFormat() const { return mFormat; }
    std::uint32_t GetUsage() const { return mUsage; }

    // Internals shared with the device.
    Image2D& Level(std::uint32_t face, std::uint32_t level);
    std::uint32_t GlName() const { return mGlName; }

protected:
    BaseTexture(Device* device, Pool pool, Format format, std::uint32_t usage, std::uint32_t levels, int faces,
                std::uint32_t width, std::uint32_t height);
    ~BaseTexture() override;
    HRESULT LockLevel(std::uint32_t face, std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags);
    HRESULT UnlockLevel(std::uint32_t face, std::uint32_t level);
    HRESULT LevelDesc(std::uint32_t level, SurfaceDesc& out) const;
    HRESULT LevelSurface(std::uint32_t face, std::uint32_t level, Ref<Surface>& out);

private:
    friend class Device;
    Format mFormat;
    std::uint32_t mUsage;
    std::uint32_t mLevels;
    int mFaces;
    std::vector<std::unique_ptr<Image2D>> mImages;  // face-major
    std::uint32_t mGlName = 0;
};

class Texture final : public BaseTexture {
public:
    Kind GetKind() const override { return Kind::Texture2D; }
    HRESULT GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const { return LevelDesc(level, out); }
    HRESULT GetSurfaceLevel(std::uint32_t level, Ref<Surface>& out) { return LevelSurface(0, level, out); }
    // A null rectangle locks the whole level. Lockable: MANAGED, SYSTEMMEM and SCRATCH
    // textures, and DYNAMIC ones.
    HRESULT LockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) {
        return LockLevel(0, level, out, rect, flags);
    }
    HRESULT UnlockRect(std::uint32_t level) { return UnlockLevel(0, level); }

private:
    friend class Device;
    using BaseTexture::BaseTexture;
};

class CubeTexture final : public BaseTexture {
public:
    Kind GetKind() const override { return Kind::Cube; }
    HRESULT GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const { return LevelDesc(level, out); }
    HRESULT GetCubeMapSurface(CubeFace face, std::uint32_t level, Ref<Surface>& out) {
        return LevelSurface(face, level, out);
    }
    HRESULT LockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) {
        return LockLevel(face, level, out, rect, flags);
    }
    HRESULT UnlockRect(CubeFace face, std::uint32_t level) { return UnlockLevel(face, level); }

private:
    friend class Device;
    using BaseTexture::BaseTexture;
};

// A level of a texture, a render target, a depth buffer, an offscreen surface in memory, or
// the device's back buffer.
class Surface final : public Resource {
public:
    HRESULT GetDesc(SurfaceDesc& out) const;
    HRESULT LockRect(LockedRect& out, const Rect* rect, std::uint32_t flags);
    HRESULT UnlockRect();
    // The texture this surface is a level of, or null.
    BaseTexture* GetContainer() const { return mContainer.Get(); }

    Image2D& Image() const { return *mImage; }
    bool IsLockable() const { return mLockable; }

private:
    friend class Device;
    friend class BaseTexture;
    Surface(Device* device, Pool pool, std::uint32_t usage, Image2D* image, BaseTexture* container, bool lockable);
    ~Surface() override;

    std::uint32_t mUsage;
    Image2D* mImage;
    std::unique_ptr<Image2D> mOwned;  // standalone surfaces
    Ref<BaseTexture> mContainer;
    bool mLockable;
};

class Buffer : public Resource {
public:
    // Locks bytes [offset, offset + size) (size 0: to the end); the memory copy is uploaded on
    // Unlock unless the lock was read-only.
    HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    HRESULT Unlock();
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(mBytes.size()); }
    std::uint32_t GetUsage() const { return mUsage; }

    const std::uint8_t* Data() const { return mBytes.data(); }
    std::uint32_t GlName() const { return mGlName; }

protected:
    Buffer(Device* device, Pool pool, std::uint32_t usage, std::uint32_t bytes);
    ~Buffer() override;

private:
    friend class Device;
    std::vector<std::uint8_t> mBytes;
    std::uint32_t mUsage;
    std::uint32_t mGlName = 0;
    bool mLocked = false;
    bool mLockReadOnly = false;
    std::uint32_t mLockBegin = 0;
    std::uint32_t mLockEnd = 0;
};

class VertexBuffer final : public Buffer {
public:
    std::uint32_t GetFvf() const { return mFvf; }

private:
    friend class Device;
    VertexBuffer(Device* device, Pool pool, std::uint32_t usage, std::uint32_t bytes, std::uint32_t fvf)
        : Buffer(device, pool, usage, bytes), mFvf(fvf) {}
    std::uint32_t mFvf;
};

class IndexBuffer final : public Buffer {
public:
    Format GetFormat() const { return mFormat; }

private:
    friend class Device;
    IndexBuffer(Device* device, Pool pool, std::uint32_t usage, std::uint32_t bytes, Format format)
        : Buffer(device, pool, usage, bytes), mFormat(format) {}
    Format mFormat;
};

class VertexDeclaration final : public Object {
public:
    const std::vector<VertexElement>& Elements() const { return mElements; }

private:
    friend class Device;
    explicit VertexDeclaration(std::vector<VertexElement> elements) : mElements(std::move(elements)) {}
    std::vector<VertexElement> mElements;
};

// The adapter ("the Direct3D object") ---------------------------------------------------------

class Gpu final : public Object {
public:
    // Always succeeds unless memory runs out: without OpenGL the adapter offers only REF
    // devices, and asking for HAL capabilities answers ERR_NOTAVAILABLE.
    static Ref<Gpu> Create();

    bool HasHardware() const { return mContext != nullptr; }

    std::uint32_t GetAdapterCount() const { return 1; }
    HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out) const;
    // Modes are the usual screen sizes up to the desktop's size, and the desktop size itself,
    // in X8R8G8B8; the display never changes mode.
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter, Format format) const;
    HRESULT EnumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) const;
    HRESULT GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const;
    HRESULT GetDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) const;
    HRESULT CheckDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format format, bool windowed,
                                       MultisampleType samples, std::uint32_t* qualityLevels) const;
    HRESULT CreateDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
                         PresentParameters& params, Ref<Device>& out);

    GlContext* Context() const { return mContext.get(); }
    std::shared_ptr<GlContext> SharedContext() const { return mContext; }

private:
    Gpu() = default;
    ~Gpu() override;
    std::shared_ptr<GlContext> mContext;
};

// The device -----------------------------------------------------------------------------------

class Device final : public Object {
public:
    DeviceType GetType() const { return mType; }
    bool HasGl() const { return mGl != nullptr; }

    // Lost device and presentation.
    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(PresentParameters& params);
    HRESULT Present();
    HRESULT GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, Ref<Surface>& out);
    HRESULT GetFrontBufferData(std::uint32_t swapChain, Surface* destination);
    void SetGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp);
    void GetGammaRamp(std::uint32_t swapChain, GammaRamp& out) const;
    HRESULT GetDisplayMode(std::uint32_t swapChain, DisplayMode& out) const;
    HRESULT GetDeviceCaps(Caps& out) const;
    std::uint32_t GetAvailableTextureMem() const;
    const PresentParameters& GetPresentParameters() const { return mParams; }

    // Resources.
    HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          Format format, Pool pool, Ref<Texture>& out);
    HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                              Ref<CubeTexture>& out);
    HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                               Ref<VertexBuffer>& out);
    HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                              Ref<IndexBuffer>& out);
    HRESULT CreateRenderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType samples,
                               std::uint32_t quality, bool lockable, Ref<Surface>& out);
    HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                      MultisampleType samples, std::uint32_t quality, bool discard, Ref<Surface>& out);
    HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                        Ref<Surface>& out);
    // `elements` ends with DECL_END.
    HRESULT CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out);

    // Render targets.
    HRESULT SetRenderTarget(std::uint32_t index, Surface* surface);
    HRESULT GetRenderTarget(std::uint32_t index, Ref<Surface>& out);
    HRESULT SetDepthStencilSurface(Surface* surface);
    HRESULT GetDepthStencilSurface(Ref<Surface>& out);
    // Copies a render target into a surface in memory of the same size and format.
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination);

    // Frame.
    HRESULT BeginScene();
    HRESULT EndScene();
    bool InScene() const { return mInScene; }
    // Clears the viewport (or the given rectangles within it).
    HRESULT Clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, COLOR color, float z,
                  std::uint32_t stencil);
    HRESULT SetViewport(const Viewport& viewport);
    HRESULT GetViewport(Viewport& out) const;

    // States.
    HRESULT SetRenderState(RenderState state, std::uint32_t value);
    HRESULT GetRenderState(RenderState state, std::uint32_t* value) const;
    HRESULT SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value);
    HRESULT GetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t* value) const;
    HRESULT SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value);
    HRESULT GetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t* value) const;
    HRESULT SetTexture(std::uint32_t stage, BaseTexture* texture);
    BaseTexture* GetTexture(std::uint32_t stage) const;
    // Fixed-function transform, material and light: kept, never used to draw.
    HRESULT SetTransform(TransformState state, const float* matrix16);
    HRESULT SetMaterial(const void* material);
    HRESULT SetLight(std::uint32_t index, const void* light);
    HRESULT LightEnable(std::uint32_t index, bool enable);
    HRESULT SetNPatchMode(float segments);
    HRESULT SetFVF(std::uint32_t fvf);
    // The program the effect's pass runs; both slots take the same linked program.
    HRESULT SetVertexShader(Program* program);
    HRESULT SetPixelShader(Program* program);
    HRESULT SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4);
    HRESULT SetVertexShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4);
    HRESULT SetVertexShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count);
    HRESULT SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4);
    HRESULT SetPixelShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4);
    HRESULT SetPixelShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count);

    // Geometry.
    HRESULT SetVertexDeclaration(VertexDeclaration* declaration);
    HRESULT SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride);
    HRESULT SetIndices(IndexBuffer* buffer);
    HRESULT DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
    HRESULT DrawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t minIndex, std::uint32_t vertexCount,
                                 std::uint32_t startIndex, std::uint32_t primitiveCount);
    // Draws from memory through stream 0; stream 0 is unset afterwards.
    HRESULT DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride);

    // Copies between surfaces of the device on the graphics side: colour to colour (scaled
    // with `linear` filtering or nearest), depth to depth of the same size and format.
    HRESULT BlitSurface(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destRect, bool linear);

    // Internals shared by the layer's files.
    struct Gl;
    Gl* GlState() const { return mGl.get(); }
    // Brings a memory copy up to date from the graphics side, or the other way.
    void SyncToMemory(Image2D& image);
    void SyncToGpu(BaseTexture& texture);
    void OnResourceCreated(Resource* resource);
    void OnResourceDestroyed(Resource* resource);
    // Live POOL_DEFAULT resources (render targets, depth buffers, default textures and
    // buffers), which must all be released before Reset.
    int DefaultPoolResourceCount() const;
    // Test hooks.
    void SimulateLost(bool lost) { mLost = lost; }
    void SetAvailableTextureMemForTest(std::uint32_t bytes) { mTextureMemOverride = bytes; }

private:
    friend class Gpu;
    Device(Ref<Gpu> gpu, DeviceType type, std::uint32_t behavior);
    ~Device() override;

    HRESULT Configure(PresentParameters& params);
    void CreateGlTexture(BaseTexture& texture);
    Ref<Surface> MakeSurface(std::uint32_t width, std::uint32_t height, Format format, MultisampleType samples, Pool pool,
                             std::uint32_t usage, bool onGpu, bool lockable);
    void ResetStatesToDefault();
    HRESULT PrepareDraw(const VertexDeclaration* declaration, std::uint32_t stream0Buffer = 0, std::uint32_t stream0Stride = 0);
    HRESULT PresentFrame(const std::uint32_t* pixels, int width, int height, int pitch);
    void PresentToWindow();
    void ReleaseBackBuffers();

    Ref<Gpu> mGpu;
    DeviceType mType;
    std::uint32_t mBehavior;
    std::unique_ptr<Gl> mGl;
    PresentParameters mParams;
    void* mFullscreenWindow = nullptr;  // the window made full screen by this device
    bool mLost = false;
    bool mInScene = false;
    std::uint32_t mTextureMemOverride = 0;

    Ref<Surface> mBackBuffer;
    Ref<Surface> mAutoDepth;
    Ref<Surface> mRenderTarget;
    Ref<Surface> mDepthSurface;
    Viewport mViewport;
    std::uint32_t mRenderStates[kRenderStateCount] = {};
    std::uint32_t mSamplerStates[kMaxSamplers][kSamplerStateCount] = {};
    std::uint32_t mStageStates[kMaxSamplers][kStageStateCount] = {};
    Ref<BaseTexture> mTextures[kMaxSamplers];
    struct Stream {
        Ref<VertexBuffer> buffer;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
    };
    Stream mStreams[2];
    Ref<IndexBuffer> mIndices;
    Ref<VertexDeclaration> mDeclaration;
    Ref<Program> mVertexProgram;
    Ref<Program> mPixelProgram;
    std::uint32_t mFvf = 0;
    GammaRamp mGamma{};
    bool mGammaIdentity = true;
    std::vector<std::uint32_t> mFront;  // the last presented frame, without the ramp
    int mFrontWidth = 0;
    int mFrontHeight = 0;
    bool mFrontOnGpu = false;
    std::vector<Resource*> mResources;
};

}  // namespace gpu
