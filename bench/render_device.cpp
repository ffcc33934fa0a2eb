// The hardware device's costs: decoding texture files, making textures of them (with mips and
// the upload), and a draw call through the effects and the render-state cache.
//
// Runs on whatever OpenGL the machine has (llvmpipe under SDL's offscreen driver in CI); the
// device benchmarks are skipped without OpenGL 3.3.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "render/HwDevice.h"
#include "render/RenderResources.h"
#include "render/RenderStateCache.h"
#include "render/Shader.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"

namespace {

img::Image Noise(int w, int h) {
    img::Image image(w, h);
    std::uint32_t seed = 12345;
    for (std::uint32_t& t : image.texels) {
        seed = seed * 1664525u + 1013904223u;
        t = 0xFF000000u | (seed >> 8);
    }
    return image;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A hardware device on an offscreen window with the package's effects, made once.
struct Rig {
    Rig() {
        wnd::Init();
        if (!gpu::CheckOpenGl().supported) return;
        auto source = std::make_unique<MemorySource>();
        const std::string dir = std::string(TW_SOURCE_DIR) + "/assets/data/shader/";
        for (const char* name : {"common.fxh", "model.fx", "model_vlit.fx", "model_lmap.fx", "modelenv.fx", "modelenv_lmap.fx",
                                 "terrain.fx", "terrain_lmap0.fx", "terrain_lmap1.fx", "region.fx", "water.fx", "fountain.fx",
                                 "heightmap.fx", "text.fx", "skybox.fx", "sprite2d.fx", "sprite3d.fx", "line2d.fx", "corona.fx",
                                 "copytexture.fx"}) {
            source->Add(std::string("data\\shader\\") + name, ReadFile(dir + name));
        }
        source->Add("data\\default\\default.jpg", Bytes(img::EncodeJpeg(Noise(16, 16), 90)));
        source->Add("data\\default\\default_white.jpg", Bytes(img::EncodeJpeg(img::Image(8, 8, 0xFFFFFFFFu), 90)));
        source->Add("data\\bench\\sprite.png", Bytes(img::EncodePng(Noise(64, 64), false)));
        store = std::make_unique<DataStore>();
        store->AddSource(std::move(source));
        gDataStore = store.get();
        window = wnd::CreateWindowEx(0, "", "bench", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, 800, 600, nullptr, 0);
        device = std::make_unique<HwDevice>();
        if (!device->Init(window, nullptr)) device.reset();
    }
    ~Rig() {
        device.reset();
        render::ReleaseResourceCaches();
        render::ReleaseEffectPool();
        gDataStore = nullptr;
        if (window) wnd::DestroyWindow(window);
    }
    std::unique_ptr<DataStore> store;
    wnd::HWND window = nullptr;
    std::unique_ptr<HwDevice> device;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

std::vector<std::uint8_t> PngFile(const img::Image& image) { return img::EncodePng(image, false); }
std::vector<std::uint8_t> JpegFile(const img::Image& image) { return img::EncodeJpeg(image, 90); }

// Decoding a file of noise of the given side.
template <std::vector<std::uint8_t> (*Encode)(const img::Image&), bool (*Decode)(const std::uint8_t*, std::size_t, img::Image&, std::string*)>
void BM_Decode(benchmark::State& state) {
    const auto side = static_cast<int>(state.range(0));
    const auto file = Encode(Noise(side, side));
    for (auto _ : state) {
        img::Image out;
        benchmark::DoNotOptimize(Decode(file.data(), file.size(), out, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK_TEMPLATE(BM_Decode, PngFile, img::DecodePng)->Arg(256)->Arg(512);
BENCHMARK_TEMPLATE(BM_Decode, JpegFile, img::DecodeJpeg)->Arg(256)->Arg(512);

// A 256 x 256 picture to a managed texture with its nine mips, sent to OpenGL by drawing it.
void BM_TextureFromFileAndUpload(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.device) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    gpu::Device* device = rig.device->GetGpuDevice();
    const auto file = img::EncodeJpeg(Noise(256, 256), 90);
    for (auto _ : state) {
        gpu::Ref<gpu::Texture> texture;
        gpu::CreateTextureFromFileInMemoryEx(device, file.data(), file.size(), gpu::kDefault, gpu::kDefault, gpu::kDefault, 0,
                                             gpu::FMT_X8R8G8B8, gpu::POOL_MANAGED, gpu::kDefault, gpu::kDefault, 0, texture);
        device->SyncToGpu(*texture);
        benchmark::DoNotOptimize(texture.Get());
    }
}
BENCHMARK(BM_TextureFromFileAndUpload)->Unit(benchmark::kMillisecond);

// One pre-transformed sprite per draw call: effect begin and pass, states through the cache,
// the draw from memory. The frame is begun once per batch of draws.
void BM_SpriteDrawThroughStateCache(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.device) {
        state.SkipWithError("no OpenGL 3.3");
        return;
    }
    HwDevice& device = *rig.device;
    Texture* texture = render::GetTexture("data\\bench\\sprite.png");
    struct V {
        float x, y, z, rhw;
        std::uint32_t c;
        float u, v;
    } quad[4] = {{10, 10, 0, 1, 0xFFFFFFFFu, 0, 0}, {74, 10, 0, 1, 0xFFFFFFFFu, 1, 0}, {74, 74, 0, 1, 0xFFFFFFFFu, 1, 1}, {10, 74, 0, 1, 0xFFFFFFFFu, 0, 1}};
    device.SetDefaultStates();
    device.BeginFrame();
    int draws = 0;
    for (auto _ : state) {
        device.SetShader(shaderid::kSprite2D);
        device.SetTexture0(texture);
        device.DrawFan2D(quad, 4);
        if (++draws % 1000 == 0) {
            device.GetGpuDevice()->EndScene();
            device.GetGpuDevice()->BeginScene();
            device.SetDefaultStates();
        }
    }
    device.GetGpuDevice()->EndScene();
    state.counters["filtered"] = static_cast<double>(device.StateCache().FilteredCount());
}
BENCHMARK(BM_SpriteDrawThroughStateCache);

}  // namespace
