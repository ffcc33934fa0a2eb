#pragma once

// The render device: the one back end every drawing path calls (the render context, meshes,
// materials, models, the sky, the walkthrough's overlays). The base class owns what the
// hardware and the software device share: the adapter and device objects of the device
// layer, the viewport, the lost-device cycle, the switch between windowed and full-screen
// presentation, the full-screen size list, the gamma ramp, the diagnostic font, the queued text
// overlays, the frame-rate text, the screen shot, the adapter checks and the front-buffer copy.
//
// Exactly one device exists while the program runs (gDevice). Single-threaded.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/math/ColorValue.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/Gpu.h"
#include "platform/window/WinTypes.h"

struct Matrix;
struct Vec3;
struct Bitmap;
class Texture;
class CubeTexture;
class Camera;
class Model;
class RenderContext;
class DeviceFont;

// The popup the device presents into in full screen (the realtime window): shown at the
// full-screen resolution setting when the device builds full-screen presentation, hidden for
// windowed presentation.
class FullscreenWindow {
public:
    virtual ~FullscreenWindow() = default;
    virtual wnd::HWND GetHwnd() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// What the device needs from the rest of the program: settings, the scene's state, the
// application's device broadcasts and drawing of whole frames. The application installs its
// host at start-up; the default host answers as a program without settings or scene would.
class DeviceHost {
public:
    virtual ~DeviceHost() = default;
    // Settings "Gamma" and "AntiAliasing", and the current time-of-day preset (0..5).
    virtual bool GammaEnabled() { return false; }
    virtual bool AntiAliasing() { return false; }
    virtual int TimeOfDayPreset() { return 0; }
    // The main frame is inside a move or size loop: no reset now.
    virtual bool InMoveSizeLoop() { return false; }
    // The scene runs realtime; a movie is being recorded.
    virtual bool RealtimeRunning() { return false; }
    virtual bool RecordingMovie() { return false; }
    // App::OnLostDevice and App::OnResetDevice: every cached resource and object drops its
    // device resources before a reset and makes them again after.
    // The default forwards to the renderer's own caches (render::BroadcastLostDevice).
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // App::RenderControls: one whole frame (used to capture the static background).
    virtual void RenderControls() {}
    // Draws a picture for RenderToBitmap: the view's projection with the aspect width / height,
    // a render context from the camera, the model (or, when null, the scene's objects), the
    // deferred items flushed. The device has set the target, cleared it and begun the scene.
    virtual void DrawForBitmap(const Camera& camera, Model* model, int width, int height) {}
};

void SetDeviceHost(DeviceHost* host);  // null: the default host
DeviceHost& GetDeviceHost();

// The name of one of the device layer's result codes, for the application's error reports
// (the program installs it: SetDeviceErrorDescriber).
const char* DescribeDeviceError(long code);

// The installed OpenGL is what the hardware device needs. Logs "Checking OpenGL version" and,
// when a context could be made, "OpenGL version %d.%d (%s)" with "ok" or "not supported".
bool CheckGraphicsVersion();

class Device {
public:
    // The text overlays one frame can queue.
    static constexpr int kMaxOverlays = 8;
    struct Overlay {
        std::string text;
        int x = 0;
        int y = 0;
        std::uint32_t color = 0;
    };

    Device();
    // Sets gDevice to null.
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // False when no device could be made. The implementations call the base first.
    virtual bool Init(wnd::HWND viewport, FullscreenWindow* fullscreenWindow);
    virtual void SetDefaultStates() {}
    // Once per frame: resets a lost device when it can be reset.
    virtual void RestoreIfLost();
    virtual void OnDeviceLost();
    virtual void SetFullscreen(bool on);
    virtual bool IsSoftware() const { return false; }
    virtual void SetViewportSize(int width, int height);
    virtual void ResetBackgroundCapture() {}
    // 0 none, 1 capturing, 2 captured.
    virtual int GetCaptureState() const { return 0; }
    virtual void CaptureBackground() {}
    virtual gpu::HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gpu::Pool pool,
                                            gpu::Ref<gpu::VertexBuffer>& out) = 0;
    virtual gpu::HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                                           gpu::Ref<gpu::IndexBuffer>& out) = 0;
    virtual gpu::HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                       gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>& out) = 0;
    virtual void SetShader(int shaderId) { mShaderId = shaderId; }
    virtual int GetShaderPassCount(int shaderId) { return 1; }
    // Slots tex0 (diffuse), tex1 (lightmap), tex2 (near detail), tex3 (far detail).
    virtual void SetTexture0(Texture* texture) = 0;
    virtual void SetTexture1(Texture* texture) = 0;
    virtual void SetTexture2(Texture* texture) = 0;
    virtual void SetTexture3(Texture* texture) = 0;
    virtual void SetEnvMap(Texture* texture) = 0;
    virtual void SetEnvCubeMap(CubeTexture* texture) = 0;
    // A material: its diffuse texture, or (solid) its colour.
    virtual void SetMaterial(Texture* diffuse, const ColorValue& color, bool solid) = 0;
    virtual void SetWaterAlpha(float alpha) = 0;
    virtual float GetWaterAlpha() const = 0;
    virtual void SetVertexStream(gpu::VertexBuffer* buffer) = 0;    // stream 0, stride 32
    virtual void SetVertexStream16(gpu::VertexBuffer* buffer) = 0;  // stream 0, stride 16
    virtual void SetColourStream(gpu::VertexBuffer* buffer) = 0;    // stream 1, stride 4
    virtual void SetLightmapUVStream(gpu::VertexBuffer* buffer) = 0;  // stream 1, stride 8
    virtual void SetIndices(gpu::IndexBuffer* buffer) = 0;
    virtual void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                               const Matrix& worldViewProjection) = 0;
    virtual void SetWorldToUV(const Matrix& m) = 0;
    virtual void SetWorldToMaskUV(const Matrix& m) = 0;
    virtual void SetWorldToLMapUV(const Matrix& m) = 0;
    virtual void SetWorldToDetailUV(const Matrix& m) = 0;
    virtual void SetEyePos(const Vec3& eye) = 0;
    virtual void SetLightDir(const Vec3& direction) = 0;
    virtual void SetLightAmbient(float r, float g, float b) = 0;
    virtual void SetLightDiffuse(float r, float g, float b) = 0;
    // False when the frame must be skipped.
    virtual bool BeginFrame();
    virtual void EndFrame(RenderContext& rc);
    virtual void Present();
    virtual void BeginShaderPass(int pass) = 0;
    virtual void EndShaderPass() = 0;
    virtual bool IsInShaderPass() const = 0;
    bool IsRenderingToBitmap() const { return mRenderingToBitmap; }
    virtual void DrawIndexedList(int vertexCount, int triangleCount) = 0;
    virtual void DrawIndexedStrip(int vertexCount, int triangleCount) = 0;
    virtual void DrawFan3D(const void* vertices, int count) = 0;  // 24-byte records
    virtual void DrawFan2D(const void* vertices, int count) = 0;  // 28-byte records
    virtual void DrawLineListUP(const void* vertices, int count) = 0;   // 16-byte records
    virtual void DrawLineStripUP(const void* vertices, int count) = 0;
    // A picture of the model (or the whole scene) for thumbnails and printing; null on failure.
    virtual std::unique_ptr<Bitmap> RenderToBitmap(const Camera& camera, Model* model, int width, int height,
                                                   std::uint32_t background) = 0;
    virtual void ApplyGammaRamp();
    virtual void ResetDevice();
    virtual bool CreateDevice() = 0;
    // Rebuilds the presentation parameters and resets the device; false when the reset failed.
    virtual bool ResetWithPresentParams() = 0;
    virtual void DeviceReset();
    // Each queued overlay with a text, through RenderContext::DrawText; the queue is emptied.
    virtual void DrawTextOverlays(RenderContext& rc);
    // The diagnostic font's text with its cell's top-left at (x, y), unclipped, in `color`
    // (0xAARRGGBB), over what the frame has drawn so far. The base draws it as a textured quad
    // through the device itself. False when the device failed to draw it.
    virtual bool DrawFontText(int x, int y, const std::string& text, std::uint32_t color);
    // The device's state manager for effects (the hardware device's render-state cache).
    virtual gpu::EffectStateManager* GetStateManager() { return nullptr; }

    // Shared, non-virtual.
    wnd::RECT GetViewportRect() const;
    void QueueTextOverlay(int x, int y, const std::string& text, std::uint32_t color);
    std::string GetAdapterDescription() const;
    bool CheckVideoMemory();
    bool CheckHardwareCaps();
    // Copies the last presented frame into level 0 of a memory texture (the viewport's part
    // of the screen when windowed), through the gamma table. False (logged) on failure.
    bool GrabFrontBuffer(gpu::Texture* texture);
    void RequestScreenshot(const std::string& path) { mScreenshotPath = path; }
    static int VertexLitShader(int id);
    static int LightmapShader(int id);
    static int UnlitShader(int id);

    // State.
    gpu::Gpu* GetGpu() const { return mGpu.Get(); }
    gpu::Device* GetGpuDevice() const { return mDevice.Get(); }
    const gpu::Viewport& GetViewport() const { return mViewport; }
    bool IsLost() const { return mLost; }
    bool IsFullscreen() const { return mFullscreen; }
    std::uint32_t FullscreenStartMs() const { return mFullscreenStartMs; }
    bool InScene() const { return mInScene; }
    int GetShaderId() const { return mShaderId; }
    const std::vector<std::pair<int, int>>& GetFullscreenSizes() const { return mFullscreenSizes; }
    bool IsLowEnd() const { return mLowEnd; }
    bool NeedsPow2Textures() const { return mPow2; }
    const std::uint8_t* GetGammaTable() const { return mGammaTable; }
    // The height of a line of the diagnostic font's text in pixels (at least its 14-pixel cell);
    // 0 before the first reset.
    int GetFontHeight() const { return mFontHeight; }
    const std::vector<Overlay>& QueuedOverlays() const { return mOverlays; }
    const std::string& PendingScreenshot() const { return mScreenshotPath; }
    wnd::HWND GetViewportWindow() const { return mViewportWindow; }
    FullscreenWindow* GetFullscreenWindow() const { return mFullscreenWindow; }

protected:
    // The window of the presentation being built: the full-screen window (shown at the
    // full-screen size) in full screen, else the viewport (the full-screen window hidden);
    // with its client size, at least 1 x 1.
    wnd::HWND ChoosePresentationWindow(int& width, int& height);
    // EndScene, the pending screen shot; what every EndFrame ends with.
    void EndFrameBase();
    // The frame-rate text, when it is due: "%.1f fps" at (10, height - 20) in white.
    void DrawFrameRate(RenderContext& rc);

    gpu::Ref<gpu::Gpu> mGpu;
    gpu::Ref<gpu::Device> mDevice;
    gpu::Viewport mViewport;
    bool mLost = false;
    std::vector<std::pair<int, int>> mFullscreenSizes;
    wnd::HWND mViewportWindow = nullptr;
    FullscreenWindow* mFullscreenWindow = nullptr;
    bool mFullscreen = false;
    std::uint32_t mFullscreenStartMs = 0;
    bool mInScene = false;
    int mFontHeight = 0;
    // The diagnostic font; null before the first reset and while a reset runs.
    std::unique_ptr<DeviceFont> mFont;
    // The base DrawFontText's picture of the text (not in the texture cache).
    std::unique_ptr<Texture> mFontTexture;
    int mShaderId = 0;
    bool mRenderingToBitmap = false;
    std::string mScreenshotPath;
    std::uint8_t mGammaTable[256];
    std::vector<Overlay> mOverlays;
    bool mLowEnd = true;
    bool mPow2 = true;
};

extern Device* gDevice;
