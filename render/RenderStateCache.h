#pragma once

// The effects' state manager: filters the states every effect pass sets, so that a value
// already on the device is not sent again within a frame. Reset at the start of every frame
// (a value set on the device directly, as the default states are, is then always sent again
// the first time an effect sets it). Counted: effects hold references to it.

#include <atomic>
#include <cstdint>

#include "platform/gpu/Effect.h"

class RenderStateCache final : public gpu::EffectStateManager {
public:
    static constexpr int kStates = 255;
    static constexpr int kStages = 8;

    // Starts with one reference, held by its creator.
    RenderStateCache();

    // Forgets every cached value and both counters; `device` receives what passes.
    void Reset(gpu::Device* device);
    std::uint32_t CallCount() const { return mCalls; }
    std::uint32_t FilteredCount() const { return mFiltered; }

    gpu::HRESULT QueryInterface(const char* interfaceId, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    gpu::HRESULT SetTransform(gpu::TransformState state, const float* matrix16) override;
    gpu::HRESULT SetMaterial(const void* material) override;
    gpu::HRESULT SetLight(std::uint32_t index, const void* light) override;
    gpu::HRESULT LightEnable(std::uint32_t index, bool enable) override;
    gpu::HRESULT SetRenderState(gpu::RenderState state, std::uint32_t value) override;
    gpu::HRESULT SetTexture(std::uint32_t stage, gpu::BaseTexture* texture) override;
    gpu::HRESULT SetTextureStageState(std::uint32_t stage, gpu::TextureStageState state, std::uint32_t value) override;
    gpu::HRESULT SetSamplerState(std::uint32_t sampler, gpu::SamplerState state, std::uint32_t value) override;
    gpu::HRESULT SetNPatchMode(float segments) override;
    gpu::HRESULT SetFVF(std::uint32_t fvf) override;
    gpu::HRESULT SetVertexShader(gpu::Program* program) override;
    gpu::HRESULT SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) override;
    gpu::HRESULT SetVertexShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) override;
    gpu::HRESULT SetVertexShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) override;
    gpu::HRESULT SetPixelShader(gpu::Program* program) override;
    gpu::HRESULT SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) override;
    gpu::HRESULT SetPixelShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) override;
    gpu::HRESULT SetPixelShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) override;

private:
    ~RenderStateCache() override = default;
    // Counts the call and passes it to the device.
    template <typename... Params, typename... Args>
    gpu::HRESULT Forward(gpu::HRESULT (gpu::Device::*method)(Params...), Args... args) {
        ++mCalls;
        return mDevice ? (mDevice->*method)(args...) : gpu::ERR_INVALIDCALL;
    }
    // Counts the call; an unchanged cached value is filtered (S_OK, nothing sent), a changed
    // one is cached and passed on. A null `cached` passes the call on unfiltered.
    template <typename T, typename... Params, typename... Args>
    gpu::HRESULT Filter(T* cached, T value, gpu::HRESULT (gpu::Device::*method)(Params...), Args... args) {
        if (cached && *cached == value) {
            ++mCalls;
            ++mFiltered;
            return gpu::S_OK;
        }
        if (cached) *cached = value;
        return Forward(method, args...);
    }

    gpu::Device* mDevice = nullptr;
    std::atomic<std::uint32_t> mRefs{1};
    std::uint32_t mCalls = 0;
    std::uint32_t mFiltered = 0;
    std::uint32_t mRenderStates[kStates];
    std::uint32_t mSamplerStates[kStages * kStates];
    std::uint32_t mStageStates[kStages * kStates];
    std::uintptr_t mTextures[kStages];
    std::uintptr_t mVertexShader = ~std::uintptr_t{0};
    std::uintptr_t mPixelShader = ~std::uintptr_t{0};
    std::uint32_t mFvf = 0;
};
