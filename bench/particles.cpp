// The per-frame cost of 1,000 live particles: their update (the step of every particle, the
// retirement of the dead and one emission per emitter) for one emitter of 1,000 particles and
// for 100 emitters of 10 (a scene's worth of sprays), and their drawing (the deferred item's
// billboards, 800 x 600, seen from 3 m) on the software and the hardware device.
//
// The sprays do not show the same picture: one emitter's old particles have fallen out of the
// view, while a hundred young ones stay in it ("pixels" counts the billboards' area on
// screen). What one more emitter costs on its own (its item and its pass) is measured by
// ParticlePasses: particles that stand still where they are born, every emitter on one spot,
// so that one emitter and a hundred draw the same picture.
//
// Fixed time step (60 frames a second) and the program's seeded generator: every run draws the
// same particles. The hardware benchmark runs on whatever OpenGL the machine has (llvmpipe under
// SDL's offscreen driver in CI) and is skipped without OpenGL 3.3.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/math/Projection.h"
#include "app/math/Random.h"
#include "assets/effects/DropletPainter.h"
#include "platform/gpu/Gpu.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/HwDevice.h"
#include "render/ParticleEmitter.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SwDevice.h"
#include "bench/BenchDevice.h"

namespace {

using namespace benchdevice;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kLiveParticles = 1000;

// A spray that keeps every particle it emits for far longer than the run: once full it
// replaces its oldest particle every frame, so it always holds its limit.
std::string SprayKeys(int maxParticles) {
    return "Vel=6,24,6\nAccel=0,-38,0\nMaxDeltaH=180\nMaxDeltaP=20\nMinSize=6\nMaxSize=12\nMinSizeVel=1\nMaxSizeVel=2\n"
           "MinAngleVel=-90\nMaxAngleVel=90\nMinLife=1000\nMaxLife=1000\nParticlesSec=1000\nTexAnimFps=10\n"
           "Texture=data\\effect\\spray%02d.tga\nAlpha=0.5\nMaxParticles=" +
           std::to_string(maxParticles) + "\n";
}

// A cloud that stands still: no speed, no growth, so a particle looks the same at any age.
std::string StillKeys(int maxParticles) {
    return "MaxDeltaH=180\nMaxDeltaP=90\nMinSize=6\nMaxSize=12\nMinAngleVel=-90\nMaxAngleVel=90\nMinLife=1000\nMaxLife=1000\n"
           "ParticlesSec=1000\nTexAnimFps=10\nTexture=data\\effect\\spray%02d.tga\nAlpha=0.5\nMaxParticles=" +
           std::to_string(maxParticles) + "\n";
}

// The screen area of the billboards in view (pixels, overlaps counted), as the benchmarks'
// camera sees them: what the fill costs.
double BillboardPixels(const std::vector<std::unique_ptr<ParticleEmitter>>& emitters, const Camera& camera, float fov) {
    const float tanHalf = std::tan(fov * 0.5f);
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    double pixels = 0.0;
    for (const auto& e : emitters) {
        for (std::size_t i = 0; i < e->LiveCount(); ++i) {
            const Particle& p = e->LiveParticle(i);
            const Vec3 v = p.position.Transform(camera.GetViewMatrix());
            if (v.z <= 6.0f || std::fabs(v.x) > v.z * tanHalf * aspect || std::fabs(v.y) > v.z * tanHalf) continue;
            const double edge = p.size / (v.z * 2.0f * tanHalf) * kHeight;
            pixels += edge * edge;
        }
    }
    return pixels;
}

// A device of one kind on an offscreen window, with the package's effects, the default
// picture and the spray frames.
struct Rig : benchdevice::DeviceStage {
    explicit Rig(bool hardware) {
        wnd::Init();
        if (hardware && !gpu::CheckOpenGl().supported) return;
        auto source = std::make_unique<MemorySource>();
        AddShaders(*source);
        source->Add("data\\default\\default.jpg", Encoded(img::EncodeJpeg(img::Image(16, 16, 0xFF808080u), 90)));
        source->Add("data\\default\\default_white.jpg", Encoded(img::EncodeJpeg(img::Image(8, 8, 0xFFFFFFFFu), 90)));
        for (int frame = 0; frame < droplets::kSprayFrames; ++frame) {
            img::Image picture(droplets::kFrameSize, droplets::kFrameSize);
            picture.texels = droplets::PaintSpray(frame, droplets::kFrameSize);
            source->Add("data\\effect\\spray0" + std::to_string(frame) + ".tga", Encoded(img::EncodeTga32(picture)));
        }
        Start(hardware, std::move(source), kWidth, kHeight);
    }
    ~Rig() {
        emitters.clear();
    }

    // `count` emitters of kLiveParticles / count particles each, sprays in a row across the
    // view or still clouds on one spot, filled until every one holds its limit.
    void MakeEmitters(int count, bool still = false) {
        emitters.clear();
        RandomSeedScope seed(0x5EEDu);
        gTime = 100.0f;
        EffectDefinition definition;
        const std::string keys = still ? StillKeys(kLiveParticles / count) : SprayKeys(kLiveParticles / count);
        MemoryStream stream;
        stream.SetData(keys.data(), keys.size());
        definition.keys.Load(stream);
        for (int i = 0; i < count; ++i) {
            auto emitter = std::make_unique<ParticleEmitter>(i, 1);
            const float x = still ? 0.0f : -100.0f + 200.0f * static_cast<float>(i) / static_cast<float>(count);
            emitter->LoadKeys(definition, Vec3(x, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
            emitters.push_back(std::move(emitter));
        }
        for (int frame = 0; frame <= kLiveParticles / count; ++frame) Update();
    }
    int Live() const {
        int live = 0;
        for (const auto& e : emitters) live += static_cast<int>(e->LiveCount());
        return live;
    }

    void Update() {
        gFrameTime = kFrameTime;
        gTime += kFrameTime;
        for (const auto& e : emitters) e->UpdateEffect();
    }

    static constexpr float kFov = 1.2217305f;
    static Camera View() {
        Camera camera;
        camera.LookAt(Vec3(0.0f, 40.0f, -120.0f), Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        return camera;
    }
    double Pixels() const { return BillboardPixels(emitters, View(), kFov); }

    void Draw() {
        const Camera camera = View();
        Matrix projection;
        MatrixPerspectiveFovLH(projection, kFov, static_cast<float>(kWidth) / static_cast<float>(kHeight), 6.0f, 24000.0f);
        if (!device->BeginFrame()) return;
        RenderContext rc(camera, projection);
        for (const auto& e : emitters) e->Render(rc);
        rc.FlushDeferred();
        device->EndFrame(rc);
        device->Present();
    }

    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
};

// One rig of each kind for the whole run (a device is slow to make).
Rig& TheRig(bool hardware) {
    // The renderer's caches must outlive the rigs at exit: made first, they go last.
    render::SetResourceCaches(nullptr, nullptr, nullptr);
    static std::unique_ptr<Rig> rigs[2];
    std::unique_ptr<Rig>& rig = rigs[hardware ? 1 : 0];
    if (!rig) {
        // Only one device may exist at a time.
        rigs[hardware ? 0 : 1].reset();
        rig = std::make_unique<Rig>(hardware);
    }
    return *rig;
}

void BM_ParticleUpdate(benchmark::State& state) {
    Rig& rig = TheRig(false);
    if (!rig.device) {
        state.SkipWithError("no software device");
        return;
    }
    rig.MakeEmitters(static_cast<int>(state.range(0)));
    RandomSeedScope seed(0x5EEDu);
    for (auto _ : state) rig.Update();
    state.counters["live"] = rig.Live();
    state.SetItemsProcessed(state.iterations() * rig.Live());
}
BENCHMARK(BM_ParticleUpdate)->Arg(1)->Arg(100)->ArgName("emitters")->Unit(benchmark::kMicrosecond);

// Draws `emitters` sprays, or still clouds (see the top of the file), every iteration.
template <bool kHardware, bool kStill>
void BM_ParticleDraw(benchmark::State& state) {
    Rig& rig = TheRig(kHardware);
    if (!rig.device) {
        state.SkipWithError("no device (OpenGL 3.3 is needed for the hardware device)");
        return;
    }
    rig.MakeEmitters(static_cast<int>(state.range(0)), kStill);
    rig.Draw();
    for (auto _ : state) rig.Draw();
    state.counters["live"] = rig.Live();
    state.counters["pixels"] = rig.Pixels();
}
BENCHMARK_TEMPLATE(BM_ParticleDraw, false, false)->Name("Software/ParticleDraw")->Arg(1)->Arg(100)->ArgName("emitters")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ParticleDraw, true, false)->Name("Hardware/ParticleDraw")->Arg(1)->Arg(100)->ArgName("emitters")->Unit(benchmark::kMillisecond);
// The same still cloud of 1,000 particles drawn as one emitter or as 100: the difference is
// what the emitters' own items and passes cost.
BENCHMARK_TEMPLATE(BM_ParticleDraw, false, true)->Name("Software/ParticlePasses")->Arg(1)->Arg(100)->ArgName("emitters")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ParticleDraw, true, true)->Name("Hardware/ParticlePasses")->Arg(1)->Arg(100)->ArgName("emitters")->Unit(benchmark::kMillisecond);

}  // namespace
