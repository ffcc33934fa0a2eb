#pragma once

// The software device: draws every frame with its own rasteriser (render/sw) into a 32-bit
// frame texture and a 32-bit depth buffer in memory, and uses the device layer only to present
// that picture (a hardware device when OpenGL is there, else the "REF" device, which needs no
// OpenGL and presents into the window's pixel surface). Used when hardware drawing is switched
// off or the hardware device cannot be made. It compiles no effects: the shader ids pick the
// rasteriser's own vertex fetchers and span fillers.
//
// Draw calls that cannot be done safely (more vertices than one draw transforms, counts beyond
// the buffers, indices beyond the vertex count, fans of more than ten vertices) are refused or
// trimmed with a log line, once per kind, never read or written out of bounds.
//
// Single-threaded: owned by the viewport, used from the user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/Resource.h"
#include "render/Device.h"
#include "render/sw/SwRasteriser.h"

class SwDevice final : public Device {
public:
    SwDevice();
    ~SwDevice() override;

    bool IsSoftware() const override { return true; }
    void SetViewportSize(int width, int height) override;
    void ResetBackgroundCapture() override { mCaptureState = 0; }
    int GetCaptureState() const override { return mCaptureState; }
    void CaptureBackground() override;
    // Every buffer and texture lives in memory, where the rasteriser reads it.
    gpu::HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool pool,
                                    gpu::Ref<gpu::VertexBuffer>& out) override;
    gpu::HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                                   gpu::Ref<gpu::IndexBuffer>& out) override;
    gpu::HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>& out) override;
    void SetShader(int shaderId) override;
    int GetShaderPassCount(int shaderId) override { return 1; }
    void SetTexture0(Texture* texture) override;
    void SetTexture1(Texture* texture) override;
    void SetTexture2(Texture* texture) override;
    void SetTexture3(Texture*) override {}
    void SetEnvMap(Texture*) override {}
    void SetEnvCubeMap(CubeTexture*) override {}
    // Lighting uses the material colour 255; a solid-colour material draws with a small texture
    // of its colour.
    void SetMaterial(Texture* diffuse, const ColorValue& color, bool solid) override;
    void SetWaterAlpha(float alpha) override;
    float GetWaterAlpha() const override;
    void SetVertexStream(gpu::VertexBuffer* buffer) override { mMeshStream = buffer; }
    void SetVertexStream16(gpu::VertexBuffer* buffer) override { mLineStream = buffer; }
    void SetColourStream(gpu::VertexBuffer* buffer) override { mColourStream = buffer; }
    void SetLightmapUVStream(gpu::VertexBuffer* buffer) override { mLightmapUvStream = buffer; }
    void SetIndices(gpu::IndexBuffer* buffer) override { mIndices = buffer; }
    void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                       const Matrix& worldViewProjection) override;
    void SetWorldToUV(const Matrix& m) override;
    void SetWorldToMaskUV(const Matrix& m) override;
    void SetWorldToLMapUV(const Matrix& m) override;
    void SetWorldToDetailUV(const Matrix& m) override;
    void SetEyePos(const Vec3& eye) override;
    void SetLightDir(const Vec3& direction) override;
    void SetLightAmbient(float r, float g, float b) override;
    void SetLightDiffuse(float r, float g, float b) override;
    bool BeginFrame() override;
    void EndFrame(RenderContext& rc) override;
    void Present() override;
    void BeginShaderPass(int pass) override;
    void EndShaderPass() override;
    bool IsInShaderPass() const override { return mInPass; }
    void DrawIndexedList(int vertexCount, int triangleCount) override;
    void DrawIndexedStrip(int vertexCount, int triangleCount) override;
    void DrawFan3D(const void* vertices, int count) override;
    void DrawFan2D(const void* vertices, int count) override;
    void DrawLineListUP(const void* vertices, int count) override;
    void DrawLineStripUP(const void* vertices, int count) override;
    std::unique_ptr<Bitmap> RenderToBitmap(const Camera& camera, Model* model, int width, int height,
                                           std::uint32_t background) override;
    bool CreateDevice() override;
    bool ResetWithPresentParams() override;
    void DeviceReset() override;
    // Straight onto the presenting device's back buffer: at the end of a frame that is after
    // the frame's copy, so no text is left in the frame texture.
    bool DrawFontText(int x, int y, const std::string& text, std::uint32_t color) override;

    // For tests and benchmarks.
    sw::Rasteriser& Rasteriser() { return mRaster; }
    gpu::DeviceType PresentingType() const { return mPresentingType; }
    gpu::Texture* FrameTexture() const { return mFrame.Get(); }
    gpu::Texture* CaptureTexture() const { return mCaptureFrame.Get(); }
    const std::uint32_t* DepthValues() const { return mDepth.values; }

private:
    // A depth buffer of width x height values, 16-byte aligned, behind a guard area that
    // nothing relies on (every address is clamped to the viewport).
    struct DepthBuffer {
        std::vector<std::uint32_t> storage;
        std::uint32_t* values = nullptr;
        int width = 0;
        int height = 0;
        void Allocate(int w, int h);
        void Fill(std::uint32_t value);
        void CopyFrom(const DepthBuffer& other);
    };
    // One texture slot: the counted reference and, while locked, the levels handed to the
    // rasteriser.
    struct Slot {
        ResourceRef texture;
        int lockedLevels = 0;
    };
    enum Problem : unsigned {
        kLogTooManyVertices = 1,
        kLogSourceTooShort = 2,
        kLogIndicesTooShort = 4,
        kLogBadIndices = 8,
        kLogFanTooLarge = 16,
        kLogLinesSplit = 32,
        kLogTextureFormat = 64,
    };

    bool BuildPresentParams(gpu::PresentParameters& params);
    void ReleaseFrameResources();
    // (Re)makes a frame texture of the viewport size.
    gpu::Ref<gpu::Texture> MakeFrameTexture(int width, int height);
    bool LockFrame(gpu::Texture* texture);
    void UnlockFrame();
    void CopyTexture(gpu::Texture* to, gpu::Texture* from);
    void FillTexture(gpu::Texture* texture, std::uint32_t colour);
    void CopyFrameToBackBuffer();
    // The back buffer as the diagnostic text's target: locked by the first text of a frame's
    // end and unlocked once after the last.
    bool LockTextTarget();
    void UnlockTextTarget();

    void SetSlot(int slot, Texture* texture);
    void LockSlot(int slot);
    void UnlockSlot(int slot);
    void LockTextures();
    void UnlockTextures();
    void BindStreams();
    void DrawIndexed(int vertexCount, int triangleCount, bool strip);
    void DrawLines(const void* vertices, int count, bool strip);
    void Report(sw::DrawStatus status, int count);
    void LogOnce(Problem problem, const char* format, int value);
    // Draws with the textures locked around it unless a pass holds them.
    template <typename Draw>
    void WithTextures(Draw draw);
    Texture* SolidTexture(const ColorValue& color);

    sw::Rasteriser mRaster;
    gpu::DeviceType mPresentingType = gpu::DEVTYPE_HAL;
    gpu::Format mBackBufferFormat = gpu::FMT_X8R8G8B8;
    gpu::Ref<gpu::Texture> mFrame;
    gpu::Ref<gpu::Texture> mCaptureFrame;
    gpu::Texture* mLockedFrame = nullptr;
    DepthBuffer mDepth;
    DepthBuffer mCaptureDepth;
    Slot mSlots[3];
    struct TextTarget {
        gpu::Ref<gpu::Surface> surface;
        std::uint8_t* bits = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
    };
    TextTarget mTextTarget;
    bool mHoldTextTarget = false;
    gpu::Ref<gpu::VertexBuffer> mMeshStream;
    gpu::Ref<gpu::VertexBuffer> mLineStream;
    gpu::Ref<gpu::VertexBuffer> mColourStream;
    gpu::Ref<gpu::VertexBuffer> mLightmapUvStream;
    gpu::Ref<gpu::IndexBuffer> mIndices;
    // The 4 x 4 textures of solid colours by 0xAARRGGBB, for the device's life (slots hold them).
    std::map<std::uint32_t, std::unique_ptr<Texture>> mSolidTextures;
    bool mInPass = false;
    int mCaptureState = 0;
    unsigned mLogged = 0;
};
