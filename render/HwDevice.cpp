// The hardware device. Sections: life and presentation - default states - parameters -
// frame, passes and draws - background capture and pictures.

#include "render/HwDevice.h"

#include <cstring>

#include "app/App.h"
#include "app/ImageFilters.h"
#include "app/math/Matrix.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/window/Window.h"
#include "render/RenderResources.h"
#include "render/RenderStateCache.h"
#include "render/Shader.h"
#include "render/Texture.h"

// SetDefaultStates looks up name i and stores its handle in mParams[i], while the setters index
// mParams with a Param value. The order here must therefore match Param; moving one name alone
// would send values to the wrong shader parameter.
const char* const HwDevice::kParamNames[kParamCount] = {
    "tex0",          "tex1",          "tex2",          "tex3",         "emap",
    "WaterAlpha",    "LightDir",      "LightAmbient",  "LightDiffuse", "EyePos",
    "World",         "View",          "WorldView",     "WorldViewProj", "Projection",
    "WorldToUV",     "WorldToMaskUV", "WorldToDetailUV", "WorldToLMapUV", "DiffuseColor",
    "SimTime",       "NearDetailScale", "FarDetailScale", "TerrainFarDetailScale",
};

namespace {

using gpu::VertexElement;

// One mesh vertex is 12 bytes of position, 12 of normal and 8 of texture coordinates, which gives
// the offsets 0, 12 and 24 and the 32-byte stride that SetVertexStream passes.
constexpr VertexElement kMeshElements[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_NORMAL, 0},
    {0, 24, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
};

// The seven declarations of the shader table.
std::vector<VertexElement> DeclarationElements(int index) {
    // The offsets built here and the strides given in the stream setters and draw calls describe
    // the same memory. A change to one layout has to be made in both places, or the device reads
    // vertices at the wrong positions.
    std::vector<VertexElement> e;
    switch (index) {
        case 0: e.assign(std::begin(kMeshElements), std::end(kMeshElements)); break;
        // The mesh in stream 0 plus one 4-byte colour per vertex from stream 1, bound with
        // SetColourStream.
        case 1:
            e.assign(std::begin(kMeshElements), std::end(kMeshElements));
            e.push_back({1, 0, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0});
            break;
        // Stream 1 holds a second pair of texture coordinates here, 8 bytes per vertex, bound with
        // SetLightmapUVStream.
        case 2:
            e.assign(std::begin(kMeshElements), std::end(kMeshElements));
            e.push_back({1, 0, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 1});
            break;
        // Position and colour take 12 + 4 = 16 bytes, the stride of SetVertexStream16 and of both
        // line draws.
        case 3:
        case 5:
            e.push_back({0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0});
            e.push_back({0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0});
            break;
        // POSITIONT marks vertices already in screen space, which skip the vertex transform. Their
        // size is 16 + 4 + 8 = 28 bytes, the stride used by DrawFan2D.
        case 4:
            e.push_back({0, 0, gpu::DECLTYPE_FLOAT4, 0, gpu::DECLUSAGE_POSITIONT, 0});
            e.push_back({0, 16, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0});
            e.push_back({0, 20, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0});
            break;
        // Position, colour and one texture coordinate pair: 12 + 4 + 8 = 24 bytes, as DrawFan3D
        // passes. An index that matches no case above also ends up with this layout.
        default:
            e.push_back({0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0});
            e.push_back({0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0});
            e.push_back({0, 16, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0});
            break;
    }
    // The device finds the length of the array by this end marker, since CreateVertexDeclaration
    // gets no count.
    e.push_back(gpu::DECL_END);
    return e;
}

void LogFailure(const char* what, gpu::HRESULT hr) {
    App::Log("HwDevice: Failed to %s %s (%XH)", what, gpu::ResultName(hr), static_cast<unsigned>(hr));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and presentation

HwDevice::HwDevice() : mCache(new RenderStateCache) {}

HwDevice::~HwDevice() {
    ReleaseSurfaces();
    mCache->Release();
    for (auto& s : mShaders) s.Clear();
    mMainShader.Clear();
}

// Direct3D refuses to reset a device while references to its back buffer or to surfaces in the
// default pool are still held, so ResetDevice calls this first. DeviceReset fetches or creates all
// of them again.
void HwDevice::ReleaseSurfaces() {
    mBackBuffer.Reset();
    mDepthSurface.Reset();
    mCaptureTarget.Reset();
    mCaptureDepth.Reset();
    for (auto& d : mDeclarations) d.Reset();
}

// The base class goes first because the cache and the shader check below both work on mDevice.
// When it fails, neither the cache nor the shader references are touched.
bool HwDevice::Init(wnd::HWND viewport, FullscreenWindow* fullscreenWindow) {
    if (!Device::Init(viewport, fullscreenWindow)) return false;
    mCache->Reset(mDevice.Get());
    // Shaders cached for an earlier device (one that failed or was replaced) compile again
    // for this one.
    auto take = [this](ResourceRef& ref, const char* file) {
        Shader* shader = render::GetShader(file);
        // A shader that has no effect yet is taken as it is; only one whose effect belongs to
        // another device is unloaded and brought up again.
        if (shader && shader->GetEffect() && shader->GetEffect()->GetDevice() != mDevice.Get()) {
            shader->Unload();
            shader->Use();
        }
        ref.Set(shader);
    };
    take(mMainShader, kMainShader);
    for (int i = 0; i < kShaderCount; ++i) take(mShaders[i], kShaderTable[i].file);
    return true;
}

gpu::EffectStateManager* HwDevice::GetStateManager() { return mCache; }

// An id outside the table gives null instead of reading past mShaders, and the callers here take
// null as "no shader selected".
Shader* HwDevice::ShaderFor(int shaderId) const {
    return shaderId >= 0 && shaderId < kShaderCount ? mShaders[shaderId].As<Shader>() : nullptr;
}

Shader* HwDevice::MainShader() const { return mMainShader.As<Shader>(); }

// Serves both creation and reset. It reads mBackBufferFormat and mDepthFormat, so CreateDevice
// must have chosen them before the first call. A reset passes null for behavior, because the kind
// of vertex processing is fixed when the device is created.
bool HwDevice::BuildPresentParams(gpu::PresentParameters& params, std::uint32_t* behavior) {
    // A captured background does not outlive the surfaces of the old setup, so BeginFrame must not
    // try to restore it.
    mCaptureState = 0;
    int width = 0, height = 0;
    const wnd::HWND window = ChoosePresentationWindow(width, height);

    mMultisample = 0;
    if (GetDeviceHost().AntiAliasing()) {
        // Four samples are tried before two, and a count is taken only when the depth and colour
        // formats both support it. If depth refuses 4 but both accept 2, the result is 2; if
        // neither count passes, it stays 0. A nonzero result also means that DeviceReset makes no
        // capture surfaces.
        for (gpu::MultisampleType samples : {gpu::MULTISAMPLE_4_SAMPLES, gpu::MULTISAMPLE_2_SAMPLES}) {
            if (gpu::Succeeded(mGpu->CheckDeviceMultiSampleType(0, gpu::DEVTYPE_HAL, mDepthFormat, !mFullscreen, samples, nullptr)) &&
                gpu::Succeeded(mGpu->CheckDeviceMultiSampleType(0, gpu::DEVTYPE_HAL, mBackBufferFormat, !mFullscreen, samples, nullptr))) {
                mMultisample = static_cast<int>(samples);
                break;
            }
        }
    }
    params = gpu::PresentParameters{};
    // In windowed mode a size of 0 tells Direct3D to take the client area of the device window.
    // Fullscreen needs the explicit mode size.
    params.backBufferWidth = mFullscreen ? static_cast<std::uint32_t>(width) : 0;
    params.backBufferHeight = mFullscreen ? static_cast<std::uint32_t>(height) : 0;
    params.backBufferFormat = mBackBufferFormat;
    params.backBufferCount = 1;
    params.multiSampleType = static_cast<gpu::MultisampleType>(mMultisample);
    // Direct3D allows multisampling only with the discard swap effect.
    params.swapEffect = gpu::SWAPEFFECT_DISCARD;
    params.deviceWindow = window;
    params.windowed = !mFullscreen;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = mDepthFormat;
    // Presenting does not wait for the vertical retrace, so the display's refresh does not limit
    // the frame rate.
    params.presentationInterval = gpu::PRESENT_INTERVAL_IMMEDIATE;

    gpu::Caps caps;
    mGpu->GetDeviceCaps(0, gpu::DEVTYPE_HAL, caps);
    if (caps.vertexShaderVersion >= gpu::VertexShaderVersion(1, 1)) {
        App::Log("Using hardware vertex processing");
        if (behavior) *behavior = gpu::CREATE_HARDWARE_VERTEXPROCESSING;
    } else {
        App::Log("Using software vertex processing");
        if (behavior) *behavior = gpu::CREATE_SOFTWARE_VERTEXPROCESSING;
    }
    // The viewport gets the chosen size in windowed mode too, although the presentation parameters
    // hold zeros there.
    SetViewportSize(width, height);
    return true;
}

bool HwDevice::CreateDevice() {
    App::Log("Hardware renderer: Creating device.");
    if (!CheckHardwareCaps()) return false;
    gpu::DisplayMode mode;
    const gpu::HRESULT modeResult = mGpu->GetAdapterDisplayMode(0, mode);
    if (gpu::Failed(modeResult)) {
        App::Log("Unable to get adapter display mode (rc=%XH)", static_cast<unsigned>(modeResult));
        return false;
    }
    mBackBufferFormat = mode.format;
    // A 16-bit desktop format is paired with 16-bit depth, and other formats with 24-bit depth.
    mDepthFormat = mode.format == gpu::FMT_R5G6B5 ? gpu::FMT_D16 : gpu::FMT_D24X8;
    gpu::PresentParameters params;
    std::uint32_t behavior = 0;
    BuildPresentParams(params, &behavior);
    // Always adapter 0 as a hardware device: no adapter name changes the device type.
    gpu::HRESULT hr = mGpu->CreateDevice(0, gpu::DEVTYPE_HAL, params.deviceWindow, behavior, params, mDevice);
    if (gpu::Failed(hr)) {
        App::Log("Trying 16-bit zbuffer");
        // The fallback is stored in the member as well as in params, so later resets and the
        // capture depth surface use the format the device was really made with.
        mDepthFormat = gpu::FMT_D16;
        params.autoDepthStencilFormat = mDepthFormat;
        hr = mGpu->CreateDevice(0, gpu::DEVTYPE_HAL, params.deviceWindow, behavior, params, mDevice);
        if (gpu::Failed(hr)) {
            App::Log("CreateDevice failed: %s (%XH)", gpu::ResultName(hr), static_cast<unsigned>(hr));
            return false;
        }
    }
    if (!CheckVideoMemory()) {
        // The device already exists at this point; releasing it keeps a false result from leaving
        // a half-accepted device in mDevice.
        mDevice.Reset();
        return false;
    }
    App::Log("Hardware device created successfully");
    return true;
}

bool HwDevice::ResetWithPresentParams() {
    gpu::PresentParameters params;
    BuildPresentParams(params, nullptr);
    if (gpu::Failed(mDevice->Reset(params))) {
        App::Log("Device reset failed");
        return false;
    }
    return true;
}

void HwDevice::ResetDevice() {
    ReleaseSurfaces();
    Device::ResetDevice();
}

// Brings back what ReleaseSurfaces dropped: the vertex declarations, the references to the back
// buffer and its depth surface, and the two capture surfaces. SetShader reads mDeclarations, so
// they have to exist before a shader is selected.
void HwDevice::DeviceReset() {
    for (int i = 0; i < kVertexDeclarationCount; ++i) {
        const std::vector<gpu::VertexElement> elements = DeclarationElements(i);
        CheckDxResult(mDevice->CreateVertexDeclaration(elements.data(), mDeclarations[i]));
    }
    Device::DeviceReset();
    CheckDxResult(mDevice->GetBackBuffer(0, 0, mBackBuffer));
    mDevice->GetDepthStencilSurface(mDepthSurface);
    mCaptureTarget.Reset();
    mCaptureDepth.Reset();
    // Without capture surfaces CaptureBackground returns at once, so with multisampling each frame
    // starts from a clear.
    if (mMultisample != 0) return;
    // The capture surfaces match the back buffer, so that depth copies are exact.
    gpu::SurfaceDesc back;
    mBackBuffer->GetDesc(back);
    gpu::HRESULT hr = mDevice->CreateRenderTarget(back.width, back.height, mBackBufferFormat, gpu::MULTISAMPLE_NONE, 0, true, mCaptureTarget);
    if (gpu::Failed(hr)) {
        LogFailure("create back buffer for capturing", hr);
        return;
    }
    hr = mDevice->CreateDepthStencilSurface(back.width, back.height, mDepthFormat, gpu::MULTISAMPLE_NONE, 0, false, mCaptureDepth);
    if (gpu::Failed(hr)) {
        LogFailure("create depth buffer for capturing", hr);
        // The pair is useful only as a whole: a colour picture without its depth could not be
        // drawn over correctly.
        mCaptureTarget.Reset();
    }
}

void HwDevice::Present() {
    // While CaptureBackground draws, the picture has to stay in the back buffer to be copied.
    // Presenting would show it, and the discard swap effect would leave the buffer's contents
    // undefined.
    if (mCaptureState == 1) return;
    Device::Present();
}

// ---------------------------------------------------------------------------------------------
// Default states

void HwDevice::SetDefaultStates() {
    if (!mDevice) return;
    // The cache starts afresh before the states are set, so a value remembered from earlier cannot
    // stand in for the device's real state.
    mCache->Reset(mDevice.Get());
    // Parameter handles belong to one effect object, and Init may have compiled a new one. They
    // are looked up again here, before the SetFloatsParam calls below make use of them.
    if (gpu::Effect* effect = MainEffect()) {
        for (int i = 0; i < kParamCount; ++i) mParams[i] = effect->GetParameterByName(0, kParamNames[i]);
    }
    gpu::Device& d = *mDevice;
    d.SetRenderState(gpu::RS_CULLMODE, gpu::CULL_CCW);
    d.SetRenderState(gpu::RS_STENCILENABLE, 0);
    d.SetRenderState(gpu::RS_ZENABLE, 1);
    d.SetRenderState(gpu::RS_ZWRITEENABLE, 1);
    d.SetRenderState(gpu::RS_ZFUNC, gpu::CMP_LESSEQUAL);
    d.SetRenderState(gpu::RS_CLIPPING, 1);
    d.SetRenderState(gpu::RS_LIGHTING, 0);
    d.SetRenderState(gpu::RS_SPECULARENABLE, 0);
    d.SetRenderState(gpu::RS_ALPHAFUNC, gpu::CMP_GREATEREQUAL);
    for (std::uint32_t i = 0; i < 4; ++i) {
        d.SetSamplerState(i, gpu::SAMP_MINFILTER, gpu::TEXF_LINEAR);
        d.SetSamplerState(i, gpu::SAMP_MAGFILTER, gpu::TEXF_LINEAR);
        d.SetSamplerState(i, gpu::SAMP_BORDERCOLOR, 0x00FFFFFFu);
        d.SetTexture(i, nullptr);
        // Only stage 0 passes its first argument through; the disabled stages after it end the
        // fixed-function texture chain.
        d.SetTextureStageState(i, gpu::TSS_COLOROP, i == 0 ? gpu::TOP_SELECTARG1 : gpu::TOP_DISABLE);
        d.SetTextureStageState(i, gpu::TSS_ALPHAOP, i == 0 ? gpu::TOP_SELECTARG1 : gpu::TOP_DISABLE);
        for (gpu::TextureStageState s : {gpu::TSS_COLORARG1, gpu::TSS_COLORARG2, gpu::TSS_ALPHAARG1, gpu::TSS_ALPHAARG2}) {
            d.SetTextureStageState(i, s, gpu::TA_CURRENT);
        }
    }
    for (std::uint32_t i = 0; i < 4; ++i) d.SetSamplerState(i, gpu::SAMP_MIPFILTER, gpu::TEXF_LINEAR);
    d.SetRenderState(gpu::RS_FILLMODE, gpu::FILL_SOLID);
    // The shaders see a clock of 0 while realtime is not running, so anything they derive from
    // SimTime stands still.
    const float simTime = GetDeviceHost().RealtimeRunning() ? gTime : 0.0f;
    SetFloatsParam(kSimTime, &simTime, 1);
    const float nearScale[2] = {4.0f, 4.0f}, farScale[2] = {0.02f, 0.02f}, terrainFar[2] = {0.25f, 0.25f};
    SetFloatsParam(kNearDetailScale, nearScale, 2);
    SetFloatsParam(kFarDetailScale, farScale, 2);
    SetFloatsParam(kTerrainFarDetailScale, terrainFar, 2);
    d.SetRenderState(gpu::RS_MULTISAMPLEANTIALIAS, GetDeviceHost().AntiAliasing() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Parameters

gpu::Effect* HwDevice::MainEffect() {
    Shader* main = MainShader();
    if (!main) return nullptr;
    main->Use();
    return main->GetEffect();
}

// Inside an open pass an effect holds parameter changes back until CommitChanges is called, so a
// draw would still see the old values. Outside a pass nothing is needed, since the next BeginPass
// applies them. Values are written through the main shader's effect, but the commit goes to the
// shader selected by mShaderId.
void HwDevice::Commit() {
    if (!mInPass) return;
    if (Shader* s = ShaderFor(mShaderId)) s->CommitChanges();
}

void HwDevice::SetMatrixParam(Param p, const Matrix& m) {
    if (gpu::Effect* effect = MainEffect()) CheckDxResult(effect->SetMatrix(mParams[p], &m.m[0][0]));
    Commit();
}

void HwDevice::SetFloatsParam(Param p, const float* values, int count) {
    if (gpu::Effect* effect = MainEffect()) {
        // SetValue takes a size in bytes: 2 floats give 8 and 4 floats give 16.
        CheckDxResult(effect->SetValue(mParams[p], values, static_cast<std::uint32_t>(count * 4)));
    }
    Commit();
}

void HwDevice::SetTextureSlot(Param p, Texture* texture) {
    // A missing texture becomes the default white one, so the slot does not keep the texture of an
    // earlier draw.
    if (!texture) texture = render::DefaultWhiteTexture();
    gpu::Texture* t = texture ? texture->GetGpuTexture() : nullptr;
    if (gpu::Effect* effect = MainEffect()) CheckDxResult(effect->SetTexture(mParams[p], t));
    Commit();
}

void HwDevice::SetEnvMap(Texture* texture) {
    // Unlike SetTextureSlot, null here leaves the previous environment map in place.
    if (!texture) return;
    gpu::Texture* t = texture->GetGpuTexture();
    if (gpu::Effect* effect = MainEffect()) CheckDxResult(effect->SetTexture(mParams[kEmap], t));
    Commit();
}

void HwDevice::SetEnvCubeMap(CubeTexture* texture) {
    if (!texture) return;
    gpu::CubeTexture* t = texture->GetGpuTexture();
    // The cube map goes into the same parameter as the flat map of SetEnvMap, so whichever was set
    // last is the one in effect.
    if (gpu::Effect* effect = MainEffect()) CheckDxResult(effect->SetTexture(mParams[kEmap], t));
    Commit();
}

// Texture and colour exclude each other. A solid material uses the given colour over the white
// default texture; a textured one uses its texture with a diffuse colour of white, and the color
// argument is then ignored.
void HwDevice::SetMaterial(Texture* diffuse, const ColorValue& color, bool solid) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float colour[4] = {color.r, color.g, color.b, color.a};
    SetTextureSlot(kTex0, solid ? nullptr : diffuse);
    // Committed like every other write: a material set inside an open pass must reach it.
    SetFloatsParam(kDiffuseColor, solid ? colour : white, 4);
}

void HwDevice::SetWaterAlpha(float alpha) {
    mWaterAlpha = alpha;
    SetFloatsParam(kWaterAlpha, &alpha, 1);
}

void HwDevice::SetVertexStream(gpu::VertexBuffer* buffer) { CheckDxResult(mDevice->SetStreamSource(0, buffer, 0, 32)); }
void HwDevice::SetVertexStream16(gpu::VertexBuffer* buffer) { CheckDxResult(mDevice->SetStreamSource(0, buffer, 0, 16)); }
// Colours and lightmap coordinates share stream 1, so binding one replaces the other. The selected
// shader's declaration must expect the one that was bound last.
void HwDevice::SetColourStream(gpu::VertexBuffer* buffer) { CheckDxResult(mDevice->SetStreamSource(1, buffer, 0, 4)); }
void HwDevice::SetLightmapUVStream(gpu::VertexBuffer* buffer) { CheckDxResult(mDevice->SetStreamSource(1, buffer, 0, 8)); }
void HwDevice::SetIndices(gpu::IndexBuffer* buffer) { CheckDxResult(mDevice->SetIndices(buffer)); }

// The matrices go to the device's fixed-function transforms and to the shader parameters, so both
// ways of drawing see the same scene. The two products are taken from the caller and not worked
// out here; they must belong to the three matrices passed with them.
void HwDevice::SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                             const Matrix& worldViewProjection) {
    mDevice->SetTransform(gpu::TS_WORLD, &world.m[0][0]);
    mDevice->SetTransform(gpu::TS_VIEW, &view.m[0][0]);
    mDevice->SetTransform(gpu::TS_PROJECTION, &projection.m[0][0]);
    SetMatrixParam(kWorld, world);
    SetMatrixParam(kView, view);
    SetMatrixParam(kWorldView, worldView);
    SetMatrixParam(kWorldViewProj, worldViewProjection);
    SetMatrixParam(kProjection, projection);
}

void HwDevice::SetWorldToUV(const Matrix& m) { SetMatrixParam(kWorldToUV, m); }
void HwDevice::SetWorldToMaskUV(const Matrix& m) { SetMatrixParam(kWorldToMaskUV, m); }
void HwDevice::SetWorldToLMapUV(const Matrix& m) { SetMatrixParam(kWorldToLMapUV, m); }
void HwDevice::SetWorldToDetailUV(const Matrix& m) { SetMatrixParam(kWorldToDetailUV, m); }

void HwDevice::SetEyePos(const Vec3& eye) {
    const float v[3] = {eye.x, eye.y, eye.z};
    SetFloatsParam(kEyePos, v, 3);
}

void HwDevice::SetLightDir(const Vec3& direction) {
    const float v[3] = {direction.x, direction.y, direction.z};
    SetFloatsParam(kLightDir, v, 3);
}

void HwDevice::SetLightAmbient(float r, float g, float b) {
    // The fourth component fills the 16-byte vector with 0, so these calls carry no alpha.
    const float v[4] = {r, g, b, 0.0f};
    SetFloatsParam(kLightAmbient, v, 4);
}

void HwDevice::SetLightDiffuse(float r, float g, float b) {
    const float v[4] = {r, g, b, 0.0f};
    SetFloatsParam(kLightDiffuse, v, 4);
}

// ---------------------------------------------------------------------------------------------
// Frame, passes and draws

gpu::HRESULT HwDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool pool,
                                          gpu::Ref<gpu::VertexBuffer>& out) {
    // Without a device the caller gets an ordinary failure code to test, and out is left
    // untouched.
    return mDevice ? mDevice->CreateVertexBuffer(length, usage, fvf, pool, out) : gpu::ERR_INVALIDCALL;
}

gpu::HRESULT HwDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                                         gpu::Ref<gpu::IndexBuffer>& out) {
    return mDevice ? mDevice->CreateIndexBuffer(length, usage, format, pool, out) : gpu::ERR_INVALIDCALL;
}

gpu::HRESULT HwDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                     gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>& out) {
    return mDevice ? mDevice->CreateTexture(width, height, levels, usage, format, pool, out) : gpu::ERR_INVALIDCALL;
}

// An id out of range changes nothing: the earlier shader and its vertex declaration stay selected
// together. For a valid id the declaration follows from the shader table, so callers need only
// supply streams that match it.
void HwDevice::SetShader(int shaderId) {
    if (shaderId < 0 || shaderId >= kShaderCount) return;
    Device::SetShader(shaderId);
    CheckDxResult(mDevice->SetVertexDeclaration(mDeclarations[kShaderTable[shaderId].declaration].Get()));
}

int HwDevice::GetShaderPassCount(int shaderId) {
    Shader* s = ShaderFor(shaderId);
    // A missing shader counts as one pass, so a caller looping over the passes still runs its body
    // once.
    return s ? s->GetPassCount() : 1;
}

// Starts from the captured background when one is ready (state 2), otherwise from a clear. Both
// the colour and the depth copy must succeed, so that new geometry is hidden correctly behind the
// captured one.
bool HwDevice::BeginFrame() {
    if (!mDevice) return false;
    if (mCaptureState == 2) {
        gpu::HRESULT hr = gpu::LoadSurfaceFromSurface(mBackBuffer.Get(), nullptr, mCaptureTarget.Get(), nullptr, gpu::FILTER_NONE, 0);
        if (gpu::Failed(hr)) {
            LogFailure("copy captured back buffer", hr);
        } else {
            hr = gpu::LoadSurfaceFromSurface(mDepthSurface.Get(), nullptr, mCaptureDepth.Get(), nullptr, gpu::FILTER_NONE, 0);
            if (gpu::Failed(hr)) LogFailure("copy captured depth buffer", hr);
        }
        if (gpu::Succeeded(hr)) return Device::BeginFrame();
        // After a failed copy the surfaces are dropped, which also turns later captures off until
        // DeviceReset makes them again. This frame falls through to the normal clear.
        mCaptureTarget.Reset();
        mCaptureDepth.Reset();
        mCaptureState = 0;
    }
    // Depth is cleared to 1.0, the far end of its range, so with the less-or-equal test the first
    // geometry drawn at a pixel passes.
    mDevice->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0, 1.0f, 0);
    return Device::BeginFrame();
}

void HwDevice::EndFrame(RenderContext& rc) {
    // The overlays are drawn before EndFrameBase because they still need the open scene.
    DrawTextOverlays(rc);
    DrawFrameRate(rc);
    EndFrameBase();
}

// The shader is remembered in mPassShader so that EndShaderPass closes the one opened here, even
// if SetShader picks another in between. mInPass is set even without a shader; draws then go
// straight to the device.
void HwDevice::BeginShaderPass(int pass) {
    mInPass = true;
    mPassShader = ShaderFor(mShaderId);
    if (!mPassShader) return;
    mPassShader->Begin();
    mPassShader->BeginPass(pass);
}

void HwDevice::EndShaderPass() {
    mInPass = false;
    if (!mPassShader) return;
    mPassShader->EndPass();
    mPassShader->End();
    mPassShader = nullptr;
}

// Runs one draw call under the selected shader. Outside an open pass it walks the technique
// itself: with two passes, triangles are drawn twice, while lines ask for firstPassOnly and are
// drawn once. Without a shader nothing is drawn.
template <typename Draw>
void HwDevice::RunDraw(Draw draw, bool firstPassOnly) {
    // Inside an open pass the primitive is drawn in it. Beginning the technique there again
    // would nest two begins of one effect, which lines did before.
    if (mInPass) {
        CheckDxResult(draw());
        return;
    }
    Shader* shader = ShaderFor(mShaderId);
    if (!shader) return;
    const int techniquePasses = shader->Begin();
    const int passes = firstPassOnly ? 1 : techniquePasses;
    gpu::HRESULT hr = gpu::S_OK;
    // The first failed draw stops the loop, but EndPass has run by then, so each BeginPass keeps
    // its partner. The result is checked only after End.
    for (int p = 0; p < passes && gpu::Succeeded(hr); ++p) {
        shader->BeginPass(p);
        hr = draw();
        shader->EndPass();
    }
    // The technique ends also when a draw failed.
    shader->End();
    CheckDxResult(hr);
}

// Draws from the bound streams and indices, starting at vertex 0 and index 0. The second count is
// in primitives, not indices: 2 triangles read 6 indices as a list but 4 as a strip.
void HwDevice::DrawIndexed(gpu::PrimitiveType type, int vertexCount, int triangleCount) {
    if (vertexCount <= 0 || triangleCount <= 0) return;
    RunDraw([&] {
        return mDevice->DrawIndexedPrimitive(type, 0, 0, static_cast<std::uint32_t>(vertexCount), 0, static_cast<std::uint32_t>(triangleCount));
    }, false);
}

void HwDevice::DrawIndexedList(int vertexCount, int triangleCount) { DrawIndexed(gpu::PT_TRIANGLELIST, vertexCount, triangleCount); }
void HwDevice::DrawIndexedStrip(int vertexCount, int triangleCount) { DrawIndexed(gpu::PT_TRIANGLESTRIP, vertexCount, triangleCount); }

void HwDevice::DrawFan3D(const void* vertices, int count) {
    if (!vertices || count < 3) return;
    // A fan of n vertices has n - 2 triangles, so 4 corners give 2.
    RunDraw([&] { return mDevice->DrawPrimitiveUP(gpu::PT_TRIANGLEFAN, static_cast<std::uint32_t>(count - 2), vertices, 24); }, false);
}

void HwDevice::DrawFan2D(const void* vertices, int count) {
    if (!vertices || count < 3) return;
    RunDraw([&] { return mDevice->DrawPrimitiveUP(gpu::PT_TRIANGLEFAN, static_cast<std::uint32_t>(count - 2), vertices, 28); }, false);
}

void HwDevice::DrawLineListUP(const void* vertices, int count) {
    if (!vertices || count < 2) return;
    // Two vertices make one line and an odd one at the end is left out: 5 vertices give 2 lines.
    RunDraw([&] { return mDevice->DrawPrimitiveUP(gpu::PT_LINELIST, static_cast<std::uint32_t>(count / 2), vertices, 16); }, true);
}

void HwDevice::DrawLineStripUP(const void* vertices, int count) {
    if (!vertices || count < 2) return;
    // Neighbouring lines share a vertex here, so 5 vertices give 4 lines.
    RunDraw([&] { return mDevice->DrawPrimitiveUP(gpu::PT_LINESTRIP, static_cast<std::uint32_t>(count - 1), vertices, 16); }, true);
}

// ---------------------------------------------------------------------------------------------
// Background capture and pictures

void HwDevice::CaptureBackground() {
    if (mLost || !mCaptureTarget || !mCaptureDepth || !mBackBuffer || !mDepthSurface) return;
    // Set before drawing for two reasons: Present then keeps the picture in the back buffer, and a
    // BeginFrame during the drawing clears instead of restoring an older capture.
    mCaptureState = 1;
    GetDeviceHost().RenderControls();
    gpu::HRESULT hr = gpu::LoadSurfaceFromSurface(mCaptureTarget.Get(), nullptr, mBackBuffer.Get(), nullptr, gpu::FILTER_NONE, 0);
    if (gpu::Failed(hr)) {
        LogFailure("capture back buffer", hr);
    } else {
        hr = gpu::LoadSurfaceFromSurface(mCaptureDepth.Get(), nullptr, mDepthSurface.Get(), nullptr, gpu::FILTER_NONE, 0);
        if (gpu::Failed(hr)) LogFailure("capture depth buffer", hr);
    }
    // A partial capture is thrown away. With the surfaces gone, later calls return at the top
    // until DeviceReset creates new ones.
    if (gpu::Failed(hr)) {
        mCaptureTarget.Reset();
        mCaptureDepth.Reset();
        mCaptureState = 0;
        return;
    }
    mCaptureState = 2;
}

// Draws the model into temporary surfaces of the requested size and reads them back. The device's
// target, depth surface and viewport size are saved first and put back before the conversion, so
// it can be called between frames or within one.
std::unique_ptr<Bitmap> HwDevice::RenderToBitmap(const Camera& camera, Model* model, int width, int height,
                                                 std::uint32_t background) {
    if (!mDevice || width <= 0 || height <= 0) return nullptr;
    mRenderingToBitmap = true;
    ResetBackgroundCapture();
    gpu::Ref<gpu::Surface> depth, target;
    CheckDxResult(mDevice->CreateDepthStencilSurface(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), gpu::FMT_D16,
                                                     gpu::MULTISAMPLE_NONE, 0, true, depth));
    CheckDxResult(mDevice->CreateRenderTarget(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), gpu::FMT_A8R8G8B8,
                                              gpu::MULTISAMPLE_NONE, 0, true, target));
    // A copy is needed because SetViewportSize below replaces the current size. Only width and
    // height are restored from it.
    const gpu::Viewport savedViewport = mViewport;
    gpu::Ref<gpu::Surface> savedTarget, savedDepth;
    CheckDxResult(mDevice->GetRenderTarget(0, savedTarget));
    mDevice->GetDepthStencilSurface(savedDepth);
    CheckDxResult(mDevice->SetRenderTarget(0, target.Get()));
    CheckDxResult(mDevice->SetDepthStencilSurface(depth.Get()));
    SetViewportSize(width, height);
    CheckDxResult(mDevice->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, background, 1.0f, 0));
    // A picture asked for inside a frame draws within it and leaves the frame open.
    const bool wasInScene = mInScene;
    if (!wasInScene) {
        CheckDxResult(mDevice->BeginScene());
        mInScene = true;
    }
    GetDeviceHost().DrawForBitmap(camera, model, width, height);
    // Closes the scene only if it was opened here; otherwise the frame around this call would lose
    // its own end.
    if (!wasInScene) EndFrameBase();
    CheckDxResult(mDevice->SetRenderTarget(0, savedTarget.Get()));
    CheckDxResult(mDevice->SetDepthStencilSurface(savedDepth.Get()));
    SetViewportSize(static_cast<int>(savedViewport.width), static_cast<int>(savedViewport.height));
    savedTarget.Reset();
    savedDepth.Reset();
    // The picture comes out upright: the surface's top row becomes the bitmap's top row.
    std::unique_ptr<Bitmap> bitmap = SurfaceToBitmap(target.Get(), width, height, true);
    mRenderingToBitmap = false;
    return bitmap;
}
