// Model costs: reading model files (the generated creature and camera icon, from memory, with
// their textures cached after the first read), making an instance, and drawing a model of 100
// nodes per frame on the software device (a small picture, so the node walk, the bounds test
// and the per-node matrix work are what is measured, not the filling of pixels).
//
// Needs the build's generated data (data\test\, data\ui\); a missing file stops the benchmark.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/ImageFilters.h"
#include "app/math/Projection.h"
#include "platform/image/Image.h"
#include "platform/system/Paths.h"
#include "program/HeadlessProgram.h"
#include "bench/BenchDevice.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"

namespace {

std::string ReadFile(const std::string& name) {
    std::ifstream in(platform::ToNativePath(BuildBaseDir() + name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Draws the rig's model when the device asks for a picture.
struct Host : DeviceHost {
    void DrawForBitmap(const Camera& camera, Model* model, int width, int height) override {
        Matrix projection;
        MatrixPerspectiveFovLH(projection, 1.0f, static_cast<float>(width) / static_cast<float>(height), 6.0f, 24000.0f);
        RenderContext rc(camera, projection);
        for (int i = 0; i < frames; ++i) model->Draw(rc);
        rc.FlushDeferred();
    }
    int frames = 1;
};

struct Rig {
    Rig() { program.Start(benchdevice::SmallOffscreenOptions(&host)); }
    Host host;
    HeadlessProgram program;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_ReadModelFile(benchmark::State& state, const char* name) {
    Rig& rig = TheRig();
    const std::string bytes = ReadFile(name);
    if (bytes.empty() || !rig.program.GetDevice()) {
        state.SkipWithError("generated model file or device missing");
        return;
    }
    for (auto _ : state) {
        Model model("bench");
        MemoryStream stream;
        stream.SetData(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(model.ReadFile(stream));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_ReadModelFile, flapper, "data\\test\\flapper.ism");
BENCHMARK_CAPTURE(BM_ReadModelFile, camera, "data\\ui\\camera.ism");

void BM_MakeInstance(benchmark::State& state) {
    Rig& rig = TheRig();
    const std::string bytes = ReadFile("data\\test\\flapper.ism");
    if (bytes.empty() || !rig.program.GetDevice()) {
        state.SkipWithError("generated model file or device missing");
        return;
    }
    Model base("base");
    MemoryStream stream;
    stream.SetData(bytes.data(), bytes.size());
    base.ReadFile(stream);
    for (auto _ : state) {
        Model instance("base|x");
        instance.MakeInstance(&base);
        benchmark::DoNotOptimize(instance.GetRootNode());
    }
}
BENCHMARK(BM_MakeInstance);

// A tree of 100 nodes (a root, 9 branches of 11 nodes), each with a small box mesh.
std::unique_ptr<Model> HundredNodes() {
    auto model = std::make_unique<Model>("hundred");
    model->MakeEmpty();
    auto box = [] {
        std::vector<MeshVertex> v;
        std::vector<std::uint16_t> idx;
        const Vec3 c[8] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
        for (const Vec3& p : c) v.emplace_back(p, Vec3(0, 1, 0), p.x * 0.5f, p.y * 0.5f);
        for (std::uint16_t i : {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5}) idx.push_back(i);
        return std::make_unique<Mesh>(v.data(), idx.data(), 0, 8, static_cast<int>(idx.size()),
                                      Material(ColorValue(0.6f, 0.5f, 0.4f, 1.0f), nullptr, 0, true, false), false);
    };
    auto root = std::make_unique<ModelNode>("root", model.get());
    root->AddMesh(box());
    for (int b = 0; b < 9; ++b) {
        auto branch = std::make_unique<ModelNode>("branch" + std::to_string(b), model.get());
        branch->SetMatrix(Matrix::RotationY(0.7f * static_cast<float>(b)) * Matrix::Translation({4, 0, 0}));
        ModelNode* tip = branch.get();
        tip->AddMesh(box());
        for (int k = 0; k < 10; ++k) {
            auto child = std::make_unique<ModelNode>("leaf", model.get());
            child->SetMatrix(Matrix::RotationZ(0.1f) * Matrix::Translation({2.5f, 0.5f, 0}));
            child->AddMesh(box());
            ModelNode* next = child.get();
            tip->AddChild(std::move(child));
            tip = next;
        }
        root->AddChild(std::move(branch));
    }
    model->SetRootNode(std::move(root));
    return model;
}

void BM_DrawHundredNodeModel(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.program.GetDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::unique_ptr<Model> model = HundredNodes();
    Camera camera;
    camera.LookAt({0, 40, -60}, {0, 0, 0}, {0, 1, 0});
    // Each picture draws the model `frames` times, so the picture's own set-up is shared out.
    rig.host.frames = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.program.GetDevice()->RenderToBitmap(camera, model.get(), 16, 16, 0xFF000000u));
    }
    rig.host.frames = 1;
    state.SetItemsProcessed(state.iterations() * 20);
    state.counters["nodes"] = 100;
}
BENCHMARK(BM_DrawHundredNodeModel)->Unit(benchmark::kMicrosecond);

}  // namespace
