#pragma once

// A scene with the real Skybox on a render device, over a data store that holds a sky model
// built like the package's (a unit cube, one cube-map face per mesh, "sky_morning_<face>.jpg")
// and small pictures of every preset's sky painted by the package's own sky painter, stored
// as BMP under the ".jpg" names (the decoder goes by content), so that pictures are exact.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "program/HeadlessProgram.h"
#include "app/Scene.h"
#include "app/math/Projection.h"
#include "assets/sky/SkyPainter.h"
#include "platform/image/Image.h"
#include "platform/profile/Profile.h"
#include "program/ProgramHooks.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/RenderContext.h"
#include "render/Skybox.h"
#include "render/SwDevice.h"
#include "tests/app/AppTestSupport.h"
#include "tests/render/HwTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace skytest {

constexpr int kFaceSize = 64;
constexpr std::uint32_t kSeed = 0x5C1E5u;

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline img::Image Picture(int size, std::vector<std::uint32_t> pixels) {
    img::Image image(size, size);
    image.texels = std::move(pixels);
    return image;
}

// The sky model as the package has it, written through the model writer. Needs a device (the
// meshes make their buffers on it).
inline std::string SkyModelBytes(const std::string& folder) {
    std::vector<std::unique_ptr<Texture>> names;  // only named: written, never loaded
    {
        Model model("test sky");
        model.MakeEmpty();
        for (int face = 0; face < skypaint::kFaceCount; ++face) {
            const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            std::vector<MeshVertex> vertices;
            const skypaint::Dir centre = skypaint::FaceDirection(face, 0, 0);
            for (const auto& c : st) {
                const skypaint::Dir d = skypaint::FaceDirection(face, 2 * c[0] - 1, 2 * c[1] - 1);
                vertices.emplace_back(Vec3(d.x, d.y, d.z), Vec3(-centre.x, -centre.y, -centre.z), c[0], c[1]);
            }
            const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            names.push_back(std::make_unique<Texture>(std::string("data\\skybox\\sky_morning_") +
                                                      skypaint::kFaceNames[face] + ".jpg"));
            Material material(ColorValue(1, 1, 1, 1), names.back().get(), 0, false, false);
            material.SetName(std::string("sky_") + skypaint::kFaceNames[face]);
            model.GetRootNode()->AddMesh(std::make_unique<Mesh>(vertices.data(), indices, 0, 4, 6, material, false));
        }
        EXPECT_TRUE(model.Save(folder + "/skybox.ism"));
    }
    return testsupport::ReadWholeFile(folder + "/skybox.ism");
}

// Every preset's six faces, the moon and the sun.
inline void AddSkyFiles(MemorySource& files, const std::string& modelBytes) {
    files.Add("data\\skybox\\skybox.ism", modelBytes);
    for (int preset = 0; preset < 6; ++preset) {
        const skypaint::SkyLook& look = skypaint::LookOf(preset);
        const skypaint::SkyPainter painter(look, kSeed + static_cast<std::uint32_t>(preset));
        for (int face = 0; face < skypaint::kFaceCount; ++face) {
            files.Add(std::string("data\\skybox\\sky_") + look.name + "_" + skypaint::kFaceNames[face] + ".jpg",
                      Bytes(img::EncodeBmp24(Picture(kFaceSize, painter.PaintFace(face, kFaceSize)))));
        }
    }
    img::Image moon(32, 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x - 31, dy = 2 * y - 31;
            const int r2 = dx * dx + dy * dy;
            if (r2 <= 900) moon.At(x, y) = r2 < 300 && x > 14 ? 0xFFCFCBBEu : 0xFFF0ECDCu;
        }
    }
    files.Add("data\\skybox\\moon.tga", Bytes(img::EncodeTga32(moon)));
    files.Add("data\\skybox\\sun.bmp", Bytes(img::EncodeBmp24(img::Image(16, 16, 0xFFFFF0C0u))));
}

// The application, its settings and scene with the real Skybox, on a software device (or, for
// the sun flare, the hardware device) in a small viewport.
class SkyFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 144;

    void SetUp() override {
        ResetAppGlobals();
        gWindowed = true;  // realtime stays in the window: no full-screen switch in tests
        wnd::Init();
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassScene, &mSceneClass}, {kClassSkybox, &mSkyClass}};
        options.deviceHost = &host;
        options.configureSettings = [](AppSettings& s) { s.shadowQuality = 0; };
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        settings = program.GetSettings();
        testsupport::CreateViewportWindows(kWidth, kHeight, frame, viewport);
        fullscreen = std::make_unique<hwtest::TestFullscreenWindow>();
        if (!MakeDevice()) GTEST_SKIP() << "this device cannot be made here";
        AddSkyFiles(*data.files, SkyModelBytes(dir.Path()));
        scene = static_cast<Scene*>(app->CreateObject(kClassScene));
        scene->Init(true);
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
        AppSettings::SetSkyTimeHook(nullptr);
    }

    Skybox* Sky() const { return static_cast<Skybox*>(scene->GetSkybox()); }

    // The diffuse texture names of the sky model's meshes, in mesh order.
    std::vector<std::string> TextureNames() const {
        std::vector<std::string> out;
        std::vector<Mesh*> meshes;
        Sky()->GetModel()->GetMeshes(meshes);
        for (Mesh* mesh : meshes) {
            const Texture* t = mesh->GetMaterial().GetDiffuseTexture();
            out.push_back(t ? t->Name() : std::string("(none)"));
        }
        return out;
    }

    // One frame of the sky alone seen from `eye` towards `target`, read back from the frame.
    img::Image RenderSky(const Vec3& eye, const Vec3& target) {
        DrawSkyFrame(eye, target);
        return ReadFrame();
    }
    void DrawSkyFrame(const Vec3& eye, const Vec3& target) {
        Camera camera;
        camera.LookAt(eye, target, Vec3(0, 1, 0));
        Matrix projection;
        MatrixPerspectiveFovLH(projection, 1.2217305f, static_cast<float>(kWidth) / kHeight, 6.0f, 24000.0f);
        EXPECT_TRUE(device->BeginFrame());
        RenderContext rc(camera, projection);
        Sky()->Render(rc);
        rc.FlushDeferred();
        device->EndFrame(rc);
    }
    img::Image ReadFrame() { return testsupport::Opaque(testsupport::ReadBackBuffer(*device)); }

    hwtest::LogCapture log;
    hwtest::DataScope data;
    hwtest::TestHost host;
    testsupport::TempDir dir;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<hwtest::TestFullscreenWindow> fullscreen;
    std::unique_ptr<Device> device;
    HeadlessProgram program;
    App* app = nullptr;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;

private:
    ControlClassOf<Scene> mSceneClass{"Scene"};
    ControlClassOf<Skybox> mSkyClass{"Skybox"};
};

}  // namespace skytest
