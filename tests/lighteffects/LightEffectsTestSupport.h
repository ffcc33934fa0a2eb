#pragma once

// A scene on a render device (software by default, the hardware device where OpenGL can be
// had) with the real View, LightEffect and ParticleEmitter classes and a wall that hides what
// lies behind it. Its data store holds the package's effect definitions (read from the source
// tree), the particle frames painted by the package's own painter and small glow pictures, so
// effects are made through the scene's effect library exactly as the saver makes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "program/HeadlessProgram.h"
#include "app/DataStream.h"
#include "app/KeyValueFile.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "assets/effects/DropletPainter.h"
#include "platform/image/Image.h"
#include "platform/profile/Profile.h"
#include "program/ProgramHooks.h"
#include "render/Corona.h"
#include "render/EffectLibrary.h"
#include "render/EffectManager.h"
#include "render/LightEffect.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/ModelCache.h"
#include "render/ParticleEmitter.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"
#include "render/View.h"
#include "tests/app/AppTestSupport.h"
#include "tests/render/HwTestSupport.h"
#include "app/SceneStandIns.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace lighttest {

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A definition read from text, as the library reads a file.
inline EffectDefinition Definition(const std::string& name, const std::string& text) {
    EffectDefinition d;
    d.name = name;
    MemoryStream stream;
    stream.SetData(text.data(), text.size());
    EXPECT_TRUE(d.keys.Load(stream)) << name;
    return d;
}

// One of the package's definition files, from the source tree.
inline std::string PackageDefinitionText(const std::string& name) {
    return testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/assets/data/effect/" + name + ".txt");
}
inline const char* const kPackageDefinitions[] = {
    "fountain_spray_sm",  "waterfall_spray_sm", "jumpingjet_splash", "sound_waterfall_slow",
    "sound_jumpingjet_splash", "light_garden_point", "light_house_spot",
};

// A radial glow on black (additive), and a flat white picture whose colour shows exactly what
// the corona's colour was.
inline img::Image Glow(int size) {
    img::Image image(size, size);
    const float c = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - c) / c, dy = (static_cast<float>(y) + 0.5f - c) / c;
            const float v = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const auto g = static_cast<std::uint32_t>(v * v * 255.0f);
            image.At(x, y) = 0xFF000000u | g << 16 | g << 8 | g;
        }
    }
    return image;
}
inline constexpr const char* kWhiteCorona = "corona_test_white.bmp";

inline void AddEffectFiles(MemorySource& files) {
    for (const char* name : kPackageDefinitions) {
        files.Add(std::string(EffectLibrary::kFolder) + name + ".txt", PackageDefinitionText(name));
    }
    for (int frame = 0; frame < droplets::kSprayFrames; ++frame) {
        img::Image image(droplets::kFrameSize, droplets::kFrameSize);
        image.texels = droplets::PaintSpray(frame, droplets::kFrameSize);
        files.Add("data\\effect\\spray0" + std::to_string(frame) + ".tga", Bytes(img::EncodeTga32(image)));
    }
    for (int frame = 0; frame < droplets::kSplashFrames; ++frame) {
        img::Image image(droplets::kFrameSize, droplets::kFrameSize);
        image.texels = droplets::PaintSplash(frame, droplets::kFrameSize);
        files.Add("data\\effect\\splash0" + std::to_string(frame) + ".tga", Bytes(img::EncodeTga32(image)));
    }
    files.Add("data\\ui\\corona_garden_point.bmp", Bytes(img::EncodeBmp24(Glow(32))));
    files.Add("data\\ui\\corona_house_spot.bmp", Bytes(img::EncodeBmp24(Glow(32))));
    files.Add(std::string("data\\ui\\") + kWhiteCorona, Bytes(img::EncodeBmp24(img::Image(8, 8, 0xFFFFFFFFu))));
}

// A solid box that hides what lies behind it: drawn as a box mesh, hit along any segment.
class TestWall : public scenetest::FixedObject {
public:
    static constexpr int sClassKey = kClassRock;
    TestWall(int index, std::uint32_t magic) : FixedObject(index, magic) {}
    TW_OBJECT_CLASS(Object, "Rock")

    void HitTest(HitQuery& query) override {
        if (!query.WantsObject(this, false, false)) return;
        // Slabs: the part of the segment inside all three.
        float enter = 0.0f, leave = query.length;
        const float from[3] = {query.from.x, query.from.y, query.from.z};
        const float dir[3] = {query.direction.x, query.direction.y, query.direction.z};
        const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (std::fabs(dir[axis]) < 1e-9f) {
                if (from[axis] < lo[axis] || from[axis] > hi[axis]) return;
                continue;
            }
            float a = (lo[axis] - from[axis]) / dir[axis], b = (hi[axis] - from[axis]) / dir[axis];
            if (a > b) std::swap(a, b);
            enter = std::max(enter, a);
            leave = std::min(leave, b);
            if (enter > leave) return;
        }
        query.AddHit(this, query.from + query.direction * enter, Vec3(0, 1, 0), enter);
    }

    void Render(RenderContext& rc) override {
        if (!mMesh) Build();
        rc.SetWorld(Matrix::Identity());
        mMesh->DrawNow(rc);
    }

private:
    // Both windings, so that the box shows from every side whatever the culling.
    void Build() {
        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices;
        const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& normal : n) {
            const Vec3 c = box.Center(), h = box.Size() * 0.5f;
            const Vec3 u = std::fabs(normal.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            const Vec3 v = normal.Cross(u);
            const auto base = static_cast<std::uint16_t>(vertices.size());
            for (const auto& s : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                const Vec3 d = normal + u * s.first + v * s.second;
                vertices.emplace_back(Vec3(c.x + d.x * h.x, c.y + d.y * h.y, c.z + d.z * h.z), normal, 0.0f, 0.0f);
            }
            for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<std::uint16_t>(base + i));
        }
        const Material material(ColorValue(1.0f, 0.85f, 0.7f, 1.0f), nullptr, 0, true, false);
        mMesh = std::make_unique<Mesh>(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                                       static_cast<int>(indices.size()), material, false);
    }

    std::unique_ptr<Mesh> mMesh;
};

// The application with its settings and a scene whose effect library holds the package's
// definitions, the View (its Perspective setting current) and a render device.
class LightScene : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        ResetAppGlobals();
        gWindowed = true;
        wnd::Init();
        AddEffectFiles(*data.files);
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassScene, &mSceneClass},
                              {kClassView, &mViewClass},
                              {kClassLightEffect, &mLightClass},
                              {kClassParticleEmitter, &mEmitterClass},
                              {kClassRock, &mWallClass}};
        options.deviceHost = &host;
        options.configureSettings = [](AppSettings& s) {
            s.shadowQuality = 0;
            // Sunrise: the lamps are lit and show their coronas.
            s.SetTimeOfDay(0);
        };
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        settings = program.GetSettings();
        testsupport::CreateViewportWindows(kWidth, kHeight, frame, viewport);
        fullscreen = std::make_unique<hwtest::TestFullscreenWindow>();
        if (!MakeDevice()) GTEST_SKIP() << "this device cannot be made here";
        scene = static_cast<Scene*>(app->CreateObject(kClassScene));
        scene->Init(true);
        view = static_cast<View*>(app->CreateObject(kClassView));
        view->SetCameraSetting(View::kPerspective);
        gTime = 10.0f;
        gFrameTime = kFrameTime;
    }

    // The software device presenting without OpenGL, so that pictures are exact.
    virtual bool MakeDevice() {
        device = testsupport::StartDevice(testsupport::DeviceKind::kExactSoftware, viewport, fullscreen.get());
        return device != nullptr;
    }

    void TearDown() override {
        program.End(std::move(device));
        fullscreen.reset();
        testsupport::DestroyViewportWindows(frame, viewport);
        gpu::testing::ClearTestOverrides();
    }

    static constexpr float kFrameTime = 1.0f / 32.0f;  // exact in binary: no drift over many frames

    // The view's eye and target (Perspective).
    void Look(const Vec3& eye, const Vec3& target) { view->SetCamera(View::kPerspective, eye, target); }

    TestWall* AddWall(const Vec3& min, const Vec3& max) {
        auto* wall = static_cast<TestWall*>(app->CreateObject(kClassRock));
        wall->box = BoundingBox(min, max);
        scene->AddObject(wall, true);
        return wall;
    }

    // One frame as the frame tick runs it: the clock advances, then the scene and its effects.
    void Frame(float dt = kFrameTime) {
        gFrameTime = dt;
        gTime += dt;
        ++gFrameCount;
        scene->Update();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // The scene (or what `draw` draws, then the deferred items) from the view's camera, read
    // back from the frame.
    img::Image Picture(const std::function<void(RenderContext&)>& draw = {}) {
        ClearFrame();
        EXPECT_TRUE(device->BeginFrame());
        device->GetGpuDevice()->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        {
            RenderContext rc(view->GetCamera(), view->GetProjection());
            rc.UpdateTransforms();
            if (draw) {
                draw(rc);
                rc.FlushDeferred();
            } else {
                scene->RenderScene(rc);
            }
            device->EndFrame(rc);
        }
        return testsupport::Opaque(testsupport::ReadBackBuffer(*device));
    }

    // The software device keeps the previous frame's colour wherever nothing is drawn (the sky
    // always covers it in the program); a test scene without a sky starts from black.
    void ClearFrame() {
        if (!device->IsSoftware()) return;
        gpu::Texture* frame = static_cast<SwDevice*>(device.get())->FrameTexture();
        gpu::SurfaceDesc desc;
        frame->GetLevelDesc(0, desc);
        gpu::LockedRect lock;
        ASSERT_TRUE(gpu::Succeeded(frame->LockRect(0, lock, nullptr, 0)));
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch);
            std::fill(row, row + desc.width, 0xFF000000u);
        }
        frame->UnlockRect(0);
    }

    // Pictures go to $TW_SHOT_DIR when it is set, for a person to look at.
    static void Keep(const img::Image& picture, const std::string& name) {
        const char* folder = std::getenv("TW_SHOT_DIR");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        const std::vector<std::uint8_t> png = img::EncodePng(picture, false);
        std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // The pixel where a world point shows.
    wnd::POINT ScreenOf(const Vec3& world) const { return view->WorldToScreen(world); }

    hwtest::LogCapture log;
    hwtest::DataScope data;
    hwtest::TestHost host;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<hwtest::TestFullscreenWindow> fullscreen;
    std::unique_ptr<Device> device;
    HeadlessProgram program;
    App* app = nullptr;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    View* view = nullptr;

private:
    ControlClassOf<Scene> mSceneClass{"Scene"};
    ControlClassOf<View> mViewClass{"View"};
    ControlClassOf<LightEffect> mLightClass{"LightEffect"};
    ControlClassOf<ParticleEmitter> mEmitterClass{"ParticleEmitter"};
    ControlClassOf<TestWall> mWallClass{"Rock"};
};

// The same on the hardware device; skipped where no OpenGL 3.3 context can be had.
class HardwareLightScene : public LightScene {
protected:
    bool MakeDevice() override {
        device = testsupport::StartDevice(testsupport::DeviceKind::kHardware, viewport, fullscreen.get());
        return device != nullptr;
    }
};

}  // namespace lighttest
