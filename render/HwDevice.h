#pragma once

// The hardware device: draws through the device layer's OpenGL device, every draw through one
// of the nineteen effects of the shader table, all parameters set on the main effect and seen by
// the others through the shared pool. Adds the still-camera background capture, the choice of
// depth format, multisampling and vertex processing, the per-frame default states, and the
// render-state cache the effects report their states to.

#include <cstdint>

#include "app/Resource.h"
#include "render/Device.h"
#include "render/ShaderTable.h"

class RenderStateCache;
class Shader;

class HwDevice final : public Device {
public:
    // The effect parameters the device sets, in the order they are fetched.
    enum Param : int {
        kTex0,
        kTex1,
        kTex2,
        kTex3,
        kEmap,
        kWaterAlpha,
        kLightDir,
        kLightAmbient,
        kLightDiffuse,
        kEyePos,
        kWorld,
        kView,
        kWorldView,
        kWorldViewProj,
        kProjection,
        kWorldToUV,
        kWorldToMaskUV,
        kWorldToDetailUV,
        kWorldToLMapUV,
        kDiffuseColor,
        kSimTime,
        kNearDetailScale,
        kFarDetailScale,
        kTerrainFarDetailScale,
        kParamCount,
    };
    static const char* const kParamNames[kParamCount];

    HwDevice();
    ~HwDevice() override;

    bool Init(wnd::HWND viewport, FullscreenWindow* fullscreenWindow) override;
    void SetDefaultStates() override;
    void ResetBackgroundCapture() override { mCaptureState = 0; }
    int GetCaptureState() const override { return mCaptureState; }
    void CaptureBackground() override;
    gpu::HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool pool,
                                    gpu::Ref<gpu::VertexBuffer>& out) override;
    gpu::HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                                   gpu::Ref<gpu::IndexBuffer>& out) override;
    gpu::HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>& out) override;
    void SetShader(int shaderId) override;
    int GetShaderPassCount(int shaderId) override;
    void SetTexture0(Texture* texture) override { SetTextureSlot(kTex0, texture); }
    void SetTexture1(Texture* texture) override { SetTextureSlot(kTex1, texture); }
    void SetTexture2(Texture* texture) override { SetTextureSlot(kTex2, texture); }
    void SetTexture3(Texture* texture) override { SetTextureSlot(kTex3, texture); }
    void SetEnvMap(Texture* texture) override;
    void SetEnvCubeMap(CubeTexture* texture) override;
    void SetMaterial(Texture* diffuse, const ColorValue& color, bool solid) override;
    void SetWaterAlpha(float alpha) override;
    float GetWaterAlpha() const override { return mWaterAlpha; }
    void SetVertexStream(gpu::VertexBuffer* buffer) override;
    void SetVertexStream16(gpu::VertexBuffer* buffer) override;
    void SetColourStream(gpu::VertexBuffer* buffer) override;
    void SetLightmapUVStream(gpu::VertexBuffer* buffer) override;
    void SetIndices(gpu::IndexBuffer* buffer) override;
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
    void ResetDevice() override;
    bool CreateDevice() override;
    bool ResetWithPresentParams() override;
    void DeviceReset() override;
    gpu::EffectStateManager* GetStateManager() override;

    // For tests and the benchmark.
    RenderStateCache& StateCache() const { return *mCache; }
    Shader* ShaderFor(int shaderId) const;
    Shader* MainShader() const;
    gpu::Surface* CaptureTarget() const { return mCaptureTarget.Get(); }
    gpu::Surface* CaptureDepth() const { return mCaptureDepth.Get(); }
    gpu::VertexDeclaration* Declaration(int index) const { return mDeclarations[index].Get(); }
    int MultisampleType() const { return mMultisample; }
    gpu::Format DepthFormat() const { return mDepthFormat; }

private:
    bool BuildPresentParams(gpu::PresentParameters& params, std::uint32_t* behavior);
    void ReleaseSurfaces();
    // The main effect, loaded and stamped as used.
    gpu::Effect* MainEffect();
    // After a parameter write: inside an open pass the current shader commits it.
    void Commit();
    void SetMatrixParam(Param p, const Matrix& m);
    void SetFloatsParam(Param p, const float* values, int count);
    void SetTextureSlot(Param p, Texture* texture);
    // Runs a draw in the open pass, or in every pass of the current shader's technique (the
    // first pass only for lines).
    template <typename Draw>
    void RunDraw(Draw draw, bool firstPassOnly);
    void DrawIndexed(gpu::PrimitiveType type, int vertexCount, int triangleCount);

    gpu::Format mBackBufferFormat = gpu::FMT_X8R8G8B8;
    gpu::Format mDepthFormat = gpu::FMT_D24X8;
    gpu::Ref<gpu::VertexDeclaration> mDeclarations[kVertexDeclarationCount];
    ResourceRef mMainShader;
    ResourceRef mShaders[kShaderCount];
    bool mInPass = false;
    Shader* mPassShader = nullptr;
    float mWaterAlpha = 1.0f;
    gpu::Ref<gpu::Surface> mBackBuffer;
    gpu::Ref<gpu::Surface> mDepthSurface;
    gpu::ParamHandle mParams[kParamCount] = {};
    RenderStateCache* mCache;
    gpu::Ref<gpu::Surface> mCaptureTarget;
    gpu::Ref<gpu::Surface> mCaptureDepth;
    int mCaptureState = 0;
    int mMultisample = 0;
};
