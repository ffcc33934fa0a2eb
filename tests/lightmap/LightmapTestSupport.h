#pragma once

// The bake on a real scene: a scene with a stand-in placed object that shows a model built in
// code (its meshes with lightmap charts, or vertex colours) and takes part in the lightmap
// passes through it, a software device for the meshes and sheets, and the light of the time of
// day the tests choose. The default terrain stays out of the passes unless a test asks for it.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageFilters.h"
#include "program/LightmapProgressDlg.h"
#include "render/LightEffect.h"
#include "render/LightmapBuilder.h"
#include "render/LightmapPasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/SwDevice.h"
#include "render/Texture.h"
#include "tests/render/HwTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/FrameCapture.h"

namespace lmtest {

// A placed object showing a model built in code.
class BakedModel : public Object {
public:
    static constexpr int sClassKey = kClassAccessory;
    BakedModel(int index, std::uint32_t magic) : Object(index, magic), model(std::make_unique<Model>("")) {
        model->MakeEmpty();
        model->SetRootNode(std::make_unique<ModelNode>("root", model.get()));
    }
    TW_OBJECT_CLASS(Object, "Accessory")

    const BoundingBox& GetBounds() override {
        box = model->GetBounds();
        return box;
    }
    void AddToLightmap(LightmapContext& context) override {
        passes.push_back(context.pass);
        if (LightmapBuilder* builder = LightmapBuilder::From(context)) {
            LightmapModelPass(*model, *builder);
            if (onPass) onPass(*builder);
        }
    }
    void ClearLightmap() override { model->ClearLightmaps(); }
    int GetRenderPriority() const override { return priority; }
    const Matrix* GetMatrix() override { return &matrix; }
    void SetMatrix(const Matrix& m) override { matrix = m; }

    // The mesh joins the root node; the node's matrix places it.
    Mesh* Add(std::unique_ptr<Mesh> mesh) {
        Mesh* raw = mesh.get();
        model->GetRootNode()->AddMesh(std::move(mesh));
        return raw;
    }

    std::unique_ptr<Model> model;
    // The passes walk the objects in render order.
    int priority = kDefaultRenderPriority;
    Matrix matrix;
    BoundingBox box;
    std::vector<int> passes;
    std::function<void(LightmapBuilder&)> onPass;
};

inline Material Grey() { return Material(ColorValue(0.5f, 0.5f, 0.5f, 1.0f), nullptr, 0, true, false); }

// One mesh of several quads (corners clockwise from the front), each a chart of its own with
// the UVs (0, 0), (1, 0), (1, 1), (0, 1) scaled by `uvScale`; or vertex colours instead of charts.
inline std::unique_ptr<Mesh> Quads(const std::vector<std::array<Vec3, 4>>& quads, float uvScale = 1.0f,
                                   bool vertexColours = false) {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : quads) {
        const Vec3 normal = (c[1] - c[0]).Cross(c[2] - c[0]).Normalized();
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.emplace_back(c[i], normal, uv[i][0] * uvScale, uv[i][1] * uvScale);
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                                  static_cast<int>(indices.size()), Grey(), vertexColours);
}

inline std::unique_ptr<Mesh> Quad(const Vec3 (&c)[4], float uvScale = 1.0f, bool vertexColours = false) {
    return Quads({{c[0], c[1], c[2], c[3]}}, uvScale, vertexColours);
}

// A ground quad's corners (facing up).
inline std::array<Vec3, 4> GroundCorners(float x0, float z0, float x1, float z1, float y = 0.0f) {
    return {Vec3(x0, y, z0), Vec3(x0, y, z1), Vec3(x1, y, z1), Vec3(x1, y, z0)};
}

// Ground at height y from (x0, z0) to (x1, z1), facing up.
inline std::unique_ptr<Mesh> Ground(float x0, float z0, float x1, float z1, float y = 0.0f) {
    const Vec3 c[4] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    return Quad(c);
}

// A closed box, each face a chart of its own, faces clockwise seen from outside.
inline std::unique_ptr<Mesh> Box(const Vec3& lo, const Vec3& hi) {
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    std::vector<std::array<Vec3, 4>> quads;
    for (const auto& f : faces) quads.push_back({p[f[0]], p[f[1]], p[f[2]], p[f[3]]});
    return Quads(quads);
}

// The light the bake stores for a surface facing `normal` under the preset's sun (halved,
// 0xFFRRGGBB), lit or in shadow.
inline std::uint32_t SunTexel(int preset, const Vec3& normal, bool shadowed) {
    const TimeOfDayPreset& p = AppSettings::DefaultPreset(preset);
    const float d = (-p.sunDirection).Dot(normal);
    float f = 0.0f;
    if (!(d > 0.0f)) {
        f = -d * 0.1f;
    } else if (shadowed) {
        f = d * 0.25f;
    } else {
        f = d > 0.9f ? d + (d - 0.9f) * 1.5f : d;
    }
    const Vec3 light = p.ambientColor + p.sunColor * f;
    return ColorValue(std::min(light.x * 0.5f, 1.0f), std::min(light.y * 0.5f, 1.0f), std::min(light.z * 0.5f, 1.0f), 1.0f).ToArgb();
}

// The progress dialog a bake shows, null when it shows none.
inline ProgressDlg* ProgressWindow(const LightmapBuilder& builder) {
    auto* shown = static_cast<LightmapProgressDlg*>(builder.Progress());
    return shown ? &shown->Dialog() : nullptr;
}

class LightmapFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        wnd::Init();
        static const ControlClassOf<BakedModel> baked("Accessory");
        static const ControlClassOf<LightEffect> light("LightEffect");
        std::map<int, const ControlClass*> classes = scenetest::StandardClasses();
        classes[kClassAccessory] = &baked;
        classes[kClassLightEffect] = &light;
        Start(classes);
        testsupport::CreateViewportWindows(64, 48, frameWindow, viewport);
        fullscreen = std::make_unique<hwtest::TestFullscreenWindow>();
        device = std::make_unique<SwDevice>();
        ASSERT_TRUE(device->Init(viewport, fullscreen.get()));
        settings->timeOfDay = 1;  // morning: the sun at 45 degrees, travelling towards -x
        settings->shadowQuality = 2;
        // The default terrain would add a 512 x 512 lightmap to every bake.
        scene->SetHiddenClasses({kClassTerrain});
    }

    // The bake shows the program's progress window, as the saver's start installs it.
    void Configure(HeadlessOptions& options) override {
        options.deviceHost = &deviceHost;
        options.saverHooks = true;
    }

    void TearDown() override {
        DiscardDeferredItems();
        Device* owned = device.release();
        program.EndApp();
        if (owned && gDevice == owned) delete owned;
        render::ReleaseResourceCaches();
        fullscreen.reset();
        testsupport::DestroyViewportWindows(frameWindow, viewport);
        gpu::testing::ClearTestOverrides();
        SceneFixture::TearDown();
    }

    // Objects are walked in the order they were added.
    BakedModel* AddModel() {
        auto* o = Make<BakedModel>();
        o->priority = Object::kDefaultRenderPriority + mAdded++;
        scene->AddObject(o, true);
        scene->SortRenderList();
        return o;
    }
    int mAdded = 0;

    // The texel a lightmap UV falls in.
    static std::uint32_t TexelAt(Texture* sheet, const LightmapUV& uv) {
        TextureLock lock(sheet, Texture::kLockReadOnly, 0);
        const int x = static_cast<int>(uv.u * LightmapBuilder::kSheetSize);
        const int y = static_cast<int>(uv.v * LightmapBuilder::kSheetSize);
        return lock.Row(y)[x];
    }
    static std::uint32_t TexelAt(Texture* sheet, int x, int y) {
        TextureLock lock(sheet, Texture::kLockReadOnly, 0);
        return lock.Row(y)[x];
    }
    static std::vector<std::uint32_t> SheetTexels(Texture* sheet) {
        TextureLock lock(sheet, Texture::kLockReadOnly, 0);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < LightmapBuilder::kSheetSize; ++y) out.insert(out.end(), lock.Row(y), lock.Row(y) + LightmapBuilder::kSheetSize);
        return out;
    }
    // The lightmap UV of a point of a quad made by Quad/Ground: bilinear over its four corners.
    static LightmapUV QuadUV(const Mesh& mesh, float s, float t) {
        const std::vector<LightmapUV> uv = mesh.CopyLightmapUVs();
        const auto lerp = [](const LightmapUV& a, const LightmapUV& b, float k) {
            return LightmapUV{a.u + (b.u - a.u) * k, a.v + (b.v - a.v) * k};
        };
        return lerp(lerp(uv[0], uv[1], s), lerp(uv[3], uv[2], s), t);
    }

    hwtest::DataScope data;
    hwtest::TestHost deviceHost;
    wnd::HWND frameWindow = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<hwtest::TestFullscreenWindow> fullscreen;
    std::unique_ptr<Device> device;
};

}  // namespace lmtest
