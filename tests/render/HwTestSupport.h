#pragma once

// The hardware device under test: a data store holding the real effect files and small
// default textures, the log captured in a file, a device host that records what the device asks
// of the program, and a viewport window inside a top-level window.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/LogFile.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "render/HwDevice.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace hwtest {

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline img::Image Filled(int w, int h, std::uint32_t argb) { return img::Image(w, h, argb); }

// Grey-centred noise, as the detail defaults are.
inline img::Image GreyNoise(int w, int h, unsigned seed) {
    img::Image image(w, h);
    for (std::size_t i = 0; i < image.texels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t g = 96 + ((seed >> 16) % 64);
        image.texels[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    return image;
}

// The effect files of the package, from the source tree.
inline void AddShaderFiles(MemorySource& source) {
    const std::string dir = std::string(TW_SOURCE_DIR) + "/assets/data/shader/";
    for (const char* name : {"common.fxh", "model.fx", "model_vlit.fx", "model_lmap.fx", "modelenv.fx", "modelenv_lmap.fx",
                             "terrain.fx", "terrain_lmap0.fx", "terrain_lmap1.fx", "region.fx", "water.fx", "fountain.fx",
                             "heightmap.fx", "text.fx", "skybox.fx", "sprite2d.fx", "sprite3d.fx", "line2d.fx", "corona.fx",
                             "copytexture.fx"}) {
        source.Add(std::string("data\\shader\\") + name, testsupport::ReadWholeFile(dir + name));
    }
}

inline void AddDefaultTextures(MemorySource& source) {
    img::Image check(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) check.At(x, y) = ((x / 4 + y / 4) % 2) ? 0xFF909090u : 0xFF707070u;
    }
    source.Add("data\\default\\default.jpg", Bytes(img::EncodeJpeg(check, 95)));
    source.Add("data\\default\\default_white.jpg", Bytes(img::EncodeJpeg(Filled(8, 8, 0xFFFFFFFFu), 95)));
    source.Add("data\\default\\default_lmap.jpg", Bytes(img::EncodeJpeg(Filled(8, 8, 0xFF7F7F7Fu), 95)));
    source.Add("data\\default\\default_near_detail.jpg", Bytes(img::EncodeJpeg(GreyNoise(16, 16, 1), 95)));
    source.Add("data\\default\\default_far_detail.jpg", Bytes(img::EncodeJpeg(GreyNoise(32, 32, 2), 95)));
    std::vector<img::Image> faces;
    for (int f = 0; f < 6; ++f) faces.push_back(Filled(8, 8, 0xFF000000u | static_cast<std::uint32_t>(0x202020 * (f + 1))));
    source.Add("data\\default\\default_cube.dds", Bytes(img::EncodeDds(faces, true)));
    img::Image marker(16, 16, 0);
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) marker.At(x, y) = 0xFFFFFF00u;
    }
    for (const char* name : {"data\\ui\\CtrlPoint.tga", "data\\ui\\SelCtrlPoint.tga", "data\\ui\\FirstCtrlPoint.tga"}) {
        source.Add(name, Bytes(img::EncodeTga32(marker)));
    }
}

// The data store of one test: the shader files, the defaults and whatever the test adds.
class DataScope {
public:
    DataScope() {
        auto source = std::make_unique<MemorySource>();
        files = source.get();
        AddShaderFiles(*source);
        AddDefaultTextures(*source);
        mSaved = gDataStore;
        mStore = std::make_unique<DataStore>();
        mStore->AddSource(std::move(source));
        gDataStore = mStore.get();
    }
    ~DataScope() { gDataStore = mSaved; }
    MemorySource* files = nullptr;

private:
    DataStore* mSaved;
    std::unique_ptr<DataStore> mStore;
};

// The log written to a file of its own for one test.
class LogCapture {
public:
    LogCapture() { gLog.Open(mDir.File("log.txt").c_str()); }
    ~LogCapture() { gLog.Close(); }
    std::string Text() const { return testsupport::ReadWholeFile(mDir.File("log.txt")); }
    // The messages without their time stamps ("hh:mm:ss ").
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::istringstream in(Text());
        std::string line;
        while (std::getline(in, line)) out.push_back(line.size() > 9 ? line.substr(9) : line);
        return out;
    }
    bool Has(const std::string& message) const {
        for (const auto& l : Lines()) {
            if (l == message) return true;
        }
        return false;
    }
    int Count(const std::string& message) const {
        int n = 0;
        for (const auto& l : Lines()) n += l == message;
        return n;
    }

private:
    testsupport::TempDir mDir;
};

// A render context for EndFrame: the device only hands it to the host, which ignores it here.
inline RenderContext& AnyContext() {
    alignas(16) static unsigned char storage[256];
    return *reinterpret_cast<RenderContext*>(storage);
}

class TestHost : public DeviceHost {
public:
    bool GammaEnabled() override { return gamma; }
    bool AntiAliasing() override { return antiAliasing; }
    int TimeOfDayPreset() override { return preset; }
    bool RealtimeRunning() override { return realtime; }
    void OnLostDevice() override {
        events.push_back("lost");
        if (onLost) onLost();
        DeviceHost::OnLostDevice();
    }
    void OnResetDevice() override {
        events.push_back("reset");
        DeviceHost::OnResetDevice();
        if (onReset) onReset();
    }
    void RenderControls() override {
        events.push_back("render");
        if (onRender) onRender();
    }
    void DrawForBitmap(const Camera&, Model*, int width, int height) override {
        if (onBitmap) onBitmap(width, height);
    }

    bool gamma = false;
    bool antiAliasing = false;
    bool realtime = false;
    int preset = 0;
    std::vector<std::string> events;
    std::function<void()> onLost, onReset, onRender;
    std::function<void(int, int)> onBitmap;
};

// The render context's text side as "text@x,y" lines; installed by the tests that read it.
class TextRecorder final : public TextDrawing {
public:
    bool DrawText(RenderContext&, int x, int y, const std::string& text, std::uint32_t) override {
        texts.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    Texture* RenderLabel(const std::string&, int&, int&) override { return nullptr; }
    std::vector<std::string> texts;
};

using testsupport::TestFullscreenWindow;

// A viewport child window in a top-level frame, and a hardware device on it.
class HwFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        wnd::Init();
        if (!gpu::CheckOpenGl().supported) GTEST_SKIP() << "no OpenGL 3.3 context here";
        SetDeviceHost(&host);
        testsupport::CreateViewportWindows(kWidth, kHeight, frame, viewport);
        fullscreen = std::make_unique<TestFullscreenWindow>();
        if (!deferInit) InitDevice();
    }

    void InitDevice() {
        device = std::make_unique<HwDevice>();
        ASSERT_TRUE(device->Init(viewport, fullscreen.get()));
        device->SetDefaultStates();
    }

    void TearDown() override {
        device.reset();
        render::ReleaseResourceCaches();
        render::ReleaseEffectPool();
        fullscreen.reset();
        testsupport::DestroyViewportWindows(frame, viewport);
        SetDeviceHost(nullptr);
        gpu::testing::ClearTestOverrides();
    }

    // The device's back buffer as 0xAARRGGBB texels.
    std::vector<std::uint32_t> Frame() { return testsupport::ReadBackBuffer(*device).texels; }

    LogCapture log;
    DataScope data;
    TestHost host;
    bool deferInit = false;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<TestFullscreenWindow> fullscreen;
    std::unique_ptr<HwDevice> device;
};

}  // namespace hwtest
