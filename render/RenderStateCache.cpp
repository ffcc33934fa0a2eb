// The effects' state filter.

#include "render/RenderStateCache.h"

#include <algorithm>
#include <cstring>

// Stands between the effects and the device and holds back state calls that would repeat the value
// last sent. A filtered setter picks the remembered slot for its state and gives Filter that slot,
// the new value and the device method to call; transforms, lights and shader constants go straight
// through Forward. The memory covers just the calls made through this object, so Reset has to run
// when the device is replaced or its state was changed by another route. Lifetime follows the COM
// pattern of counted references.
RenderStateCache::RenderStateCache() { Reset(nullptr); }

void RenderStateCache::Reset(gpu::Device* device) {
    mDevice = device;
    // All bits set marks a state as unknown, so an ordinary first value such as 0 differs from it
    // and reaches the device.
    std::fill(std::begin(mRenderStates), std::end(mRenderStates), 0xFFFFFFFFu);
    std::fill(std::begin(mSamplerStates), std::end(mSamplerStates), 0xFFFFFFFFu);
    std::fill(std::begin(mStageStates), std::end(mStageStates), 0xFFFFFFFFu);
    // Null is a real setting for textures and shaders, so it cannot mean unknown. With all bits
    // set here, unbinding a texture right after a reset still goes through.
    std::fill(std::begin(mTextures), std::end(mTextures), ~std::uintptr_t{0});
    mVertexShader = mPixelShader = ~std::uintptr_t{0};
    mFvf = 0;
    // The counters restart with the device, but the reference count is left alone because holders
    // of this object keep their references.
    mCalls = 0;
    mFiltered = 0;
}

gpu::HRESULT RenderStateCache::QueryInterface(const char* interfaceId, void** out) {
    if (!out) return gpu::E_INVALIDARG;
    *out = nullptr;
    // Interface ids are strings here and are compared by content, so the caller's copy need not be
    // the same pointer.
    if (interfaceId && (std::strcmp(interfaceId, "IUnknown") == 0 || std::strcmp(interfaceId, gpu::kStateManagerInterfaceId) == 0)) {
        // The caller receives a reference of its own and must give it back with Release.
        AddRef();
        *out = this;
        return gpu::S_OK;
    }
    return gpu::E_NOINTERFACE;
}

std::uint32_t RenderStateCache::AddRef() { return ++mRefs; }

std::uint32_t RenderStateCache::Release() {
    // The count is copied out because the member no longer exists once the object has deleted
    // itself. For the same reason the object must come from new.
    const std::uint32_t left = --mRefs;
    if (left == 0) delete this;
    return left;
}

// Forwarded unfiltered --------------------------------------------------------------------------

gpu::HRESULT RenderStateCache::SetTransform(gpu::TransformState state, const float* matrix16) {
    // Nothing is remembered, so setting an identical matrix twice reaches the device twice.
    return Forward(&gpu::Device::SetTransform, state, matrix16);
}
gpu::HRESULT RenderStateCache::SetMaterial(const void* material) { return Forward(&gpu::Device::SetMaterial, material); }
gpu::HRESULT RenderStateCache::SetLight(std::uint32_t index, const void* light) { return Forward(&gpu::Device::SetLight, index, light); }
gpu::HRESULT RenderStateCache::LightEnable(std::uint32_t index, bool enable) { return Forward(&gpu::Device::LightEnable, index, enable); }
gpu::HRESULT RenderStateCache::SetNPatchMode(float segments) { return Forward(&gpu::Device::SetNPatchMode, segments); }
// An equal pointer proves nothing about the numbers behind it, since a caller may refill the same
// array, so constants are not filtered by address.
gpu::HRESULT RenderStateCache::SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) {
    return Forward(&gpu::Device::SetVertexShaderConstantF, start, data, count4);
}
gpu::HRESULT RenderStateCache::SetVertexShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) {
    return Forward(&gpu::Device::SetVertexShaderConstantI, start, data, count4);
}
gpu::HRESULT RenderStateCache::SetVertexShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) {
    return Forward(&gpu::Device::SetVertexShaderConstantB, start, data, count);
}
gpu::HRESULT RenderStateCache::SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) {
    return Forward(&gpu::Device::SetPixelShaderConstantF, start, data, count4);
}
gpu::HRESULT RenderStateCache::SetPixelShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) {
    return Forward(&gpu::Device::SetPixelShaderConstantI, start, data, count4);
}
gpu::HRESULT RenderStateCache::SetPixelShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) {
    return Forward(&gpu::Device::SetPixelShaderConstantB, start, data, count);
}

// Filtered ------------------------------------------------------------------------------------
// Values outside the cached ranges are forwarded (and counted) without filtering.

gpu::HRESULT RenderStateCache::SetRenderState(gpu::RenderState state, std::uint32_t value) {
    // A null slot tells Filter that there is nothing to compare with, and the call goes to the
    // device.
    return Filter(state < kStates ? &mRenderStates[state] : nullptr, value, &gpu::Device::SetRenderState, state, value);
}

gpu::HRESULT RenderStateCache::SetSamplerState(std::uint32_t sampler, gpu::SamplerState state, std::uint32_t value) {
    // The table is flat, one row of kStates entries per sampler: sampler 2, state 5 sits at 2 *
    // kStates + 5. Both bounds matter, because a state equal to kStates would land on the first
    // entry of the next sampler.
    std::uint32_t* cached = sampler < kStages && state < kStates ? &mSamplerStates[sampler * kStates + state] : nullptr;
    return Filter(cached, value, &gpu::Device::SetSamplerState, sampler, state, value);
}

gpu::HRESULT RenderStateCache::SetTextureStageState(std::uint32_t stage, gpu::TextureStageState state, std::uint32_t value) {
    // Same layout as the sampler table but separate storage, as the two kinds of state number
    // their values independently.
    std::uint32_t* cached = stage < kStages && state < kStates ? &mStageStates[stage * kStates + state] : nullptr;
    return Filter(cached, value, &gpu::Device::SetTextureStageState, stage, state, value);
}

gpu::HRESULT RenderStateCache::SetTexture(std::uint32_t stage, gpu::BaseTexture* texture) {
    // The address is compared as an integer, so two textures with the same picture count as
    // different.
    return Filter(stage < kStages ? &mTextures[stage] : nullptr, reinterpret_cast<std::uintptr_t>(texture), &gpu::Device::SetTexture,
                  stage, texture);
}

gpu::HRESULT RenderStateCache::SetVertexShader(gpu::Program* program) {
    // Vertex and pixel programs have a slot each, so changing one leaves the memory of the other
    // intact.
    return Filter(&mVertexShader, reinterpret_cast<std::uintptr_t>(program), &gpu::Device::SetVertexShader, program);
}

gpu::HRESULT RenderStateCache::SetPixelShader(gpu::Program* program) {
    return Filter(&mPixelShader, reinterpret_cast<std::uintptr_t>(program), &gpu::Device::SetPixelShader, program);
}

// One vertex format applies to the whole device, so there is no index to check against a range.
gpu::HRESULT RenderStateCache::SetFVF(std::uint32_t fvf) { return Filter(&mFvf, fvf, &gpu::Device::SetFVF, fvf); }
