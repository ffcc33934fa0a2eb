/*
 * Gives code that draws through the current device something to call when no rendering is wanted.
 * Setters and draw calls are swallowed, queries return fixed values, and resource creation is
 * refused in the base class but forwarded to another device in the backed one. Construction alone
 * puts the object in gDevice, so code that goes through that global reaches it without being
 * handed a pointer. A recording test overrides just the calls it wants to observe and inherits the
 * rest.
 */
#pragma once

// A device that draws nothing and creates nothing: an 800 x 600 viewport made the current
// device. Test devices derive from it and override only what they record.

#include <memory>

#include "render/Device.h"

namespace testsupport {

class NullDevice : public Device {
public:
    NullDevice() {
        mViewport.width = 800;
        mViewport.height = 600;
        // The object takes over from whatever device was current before, so when several are built
        // the last one wins. A real device that must stay current has to be put back by the test.
        gDevice = this;
    }

    void SetFullscreen(bool) override {}
    // A negative HRESULT means failure, and the output reference is left untouched. Callers
    // therefore take their failure path here, as they do for index buffers and textures below.
    gpu::HRESULT CreateVertexBuffer(std::uint32_t, std::uint32_t, std::uint32_t, gpu::Pool,
                                    gpu::Ref<gpu::VertexBuffer>&) override { return -1; }
    gpu::HRESULT CreateIndexBuffer(std::uint32_t, std::uint32_t, gpu::Format, gpu::Pool,
                                   gpu::Ref<gpu::IndexBuffer>&) override { return -1; }
    gpu::HRESULT CreateTexture(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, gpu::Format, gpu::Pool,
                               gpu::Ref<gpu::Texture>&) override { return -1; }
    void SetTexture0(Texture*) override {}
    void SetTexture1(Texture*) override {}
    void SetTexture2(Texture*) override {}
    void SetTexture3(Texture*) override {}
    void SetEnvMap(Texture*) override {}
    void SetEnvCubeMap(CubeTexture*) override {}
    void SetMaterial(Texture*, const ColorValue&, bool) override {}
    void SetWaterAlpha(float) override {}
    // Fixed at fully opaque: a value given to SetWaterAlpha is not remembered.
    float GetWaterAlpha() const override { return 1.0f; }
    void SetVertexStream(gpu::VertexBuffer*) override {}
    void SetVertexStream16(gpu::VertexBuffer*) override {}
    void SetColourStream(gpu::VertexBuffer*) override {}
    void SetLightmapUVStream(gpu::VertexBuffer*) override {}
    void SetIndices(gpu::IndexBuffer*) override {}
    void SetTransforms(const Matrix&, const Matrix&, const Matrix&, const Matrix&, const Matrix&) override {}
    void SetWorldToUV(const Matrix&) override {}
    void SetWorldToMaskUV(const Matrix&) override {}
    void SetWorldToLMapUV(const Matrix&) override {}
    void SetWorldToDetailUV(const Matrix&) override {}
    void SetEyePos(const Vec3&) override {}
    void SetLightDir(const Vec3&) override {}
    void SetLightAmbient(float, float, float) override {}
    void SetLightDiffuse(float, float, float) override {}
    void BeginShaderPass(int) override {}
    void EndShaderPass() override {}
    // Stays false even between BeginShaderPass and EndShaderPass. A test of code that asks for
    // this state has to override all three together.
    bool IsInShaderPass() const override { return false; }
    void DrawIndexedList(int, int) override {}
    void DrawIndexedStrip(int, int) override {}
    void DrawFan3D(const void*, int) override {}
    void DrawFan2D(const void*, int) override {}
    void DrawLineListUP(const void*, int) override {}
    void DrawLineStripUP(const void*, int) override {}
    // Callers receive no bitmap, so they must handle null.
    std::unique_ptr<Bitmap> RenderToBitmap(const Camera&, Model*, int, int, std::uint32_t) override { return nullptr; }
    // Reports success without making anything, as does the reset below, so start-up and reset
    // paths carry on.
    bool CreateDevice() override { return true; }
    bool ResetWithPresentParams() override { return true; }
};

// Draws nothing, but makes its buffers and textures on a real device (a software device), so
// that meshes and surfaces drawn through a recording device have memory behind them.
class BackedNullDevice : public NullDevice {
public:
    // The base constructor has already made this object the current device, so drawing lands here
    // while `buffers` only supplies memory. `buffers` must be started beforehand, since its GPU
    // handles are read once, now.
    explicit BackedNullDevice(Device& buffers) : mBuffers(buffers) {
        // Textures load through the device layer's device.
        mGpu = buffers.GetGpu();
        mDevice = buffers.GetGpuDevice();
    }
    gpu::HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool pool,
                                    gpu::Ref<gpu::VertexBuffer>& out) override {
        // The result and the reference come straight from the real device, so its failures reach
        // the caller unchanged.
        return mBuffers.CreateVertexBuffer(length, usage, fvf, pool, out);
    }
    gpu::HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                                   gpu::Ref<gpu::IndexBuffer>& out) override {
        return mBuffers.CreateIndexBuffer(length, usage, format, pool, out);
    }
    gpu::HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>& out) override {
        return mBuffers.CreateTexture(width, height, levels, usage, format, pool, out);
    }

private:
    // Held by reference and not owned: the real device must outlive this object.
    Device& mBuffers;
};

}  // namespace testsupport
