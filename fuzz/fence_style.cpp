// Fence style files against arbitrary bytes: the bytes are the style file a fence is switched
// to (its own loading, through the data store), then the fence is rebuilt on flat ground with
// whatever values were read. No crash, no endless run, and the model stays within what the
// builder bounds (runs of the outline, rails and pickets per run, vertices per mesh).
//
// The part models are small boxes made here and served from memory; the fence is made before
// the offscreen device starts, so it holds its material by name only and needs no picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/math/BoundingBox.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "structures/Fence.h"
#include "terrain/Terrain.h"

namespace {

// The terrain on a small lot, flat: the default lot's grid would be most of each run.
class FuzzTerrain : public Terrain {
public:
    using Terrain::Terrain;
    void InitDefault() override {
        if (gScene) gScene->SetGround(this);
        SetGridSize(480.0f, 480.0f);
    }
};

// A part model of one box at the size the builder assumes for that part.
std::string PartModel(const std::string& name, const BoundingBox& box) {
    Model model(name);
    model.MakeEmpty();
    MeshBuilder builder(false);
    builder.AddBox(box, Matrix(), 1.0f, true, true);
    Material material;
    material.SetName(name);
    model.GetRootNode()->AddMesh(builder.CreateMesh(material, false));
    MemoryStream out;
    out.Allocate(1 << 16);
    if (!model.Write(out)) __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<std::size_t>(out.Tell()));
}

BoundingBox Box(const Vec3& lo, const Vec3& hi) {
    BoundingBox b;
    b.min = lo;
    b.max = hi;
    return b;
}

struct World {
    World() {
        wnd::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return 1; });
        static const ControlClassOf<Scene> scene("Scene");
        static const ControlClassOf<FuzzTerrain> terrain("Terrain");
        static const ControlClassOf<Fence> fenceClass("Fence");
        auto source = std::make_unique<MemorySource>();
        files = source.get();
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassFence, &fenceClass}};
        options.source = std::move(source);
        options.scene = HeadlessOptions::SceneStart::kInit;
        options.unseenPrompts = true;
        program.Start(std::move(options));

        fence = static_cast<Fence*>(gApp->CreateObject(kClassFence));
        fence->InitFromTool({Vec3(24, 0, 24), Vec3(216, 0, 24), Vec3(216, 0, 120), Vec3(300, 0, 200)}, "", "", 0.0f,
                            false, false);
        gScene->AddObject(fence, true);

        device = std::make_unique<OffscreenDevice>();
        if (!device->IsReady()) __builtin_trap();
        const std::string board = PartModel("board", Box(Vec3(-3, 0, -0.5f), Vec3(3, 72, 0.5f)));
        for (int style = 0; style <= 4; ++style) files->Add(Fence::BoardModelPath(style), board);
        const std::string cap = PartModel("cap", Box(Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 1, 2.25f)));
        for (int style = 1; style <= 3; ++style) files->Add(Fence::CapModelPath(style), cap);
        files->Add(Fence::kPostModel, PartModel("post", Box(Vec3(-1.75f, 0, -1.75f), Vec3(1.75f, 72, 1.75f))));
        files->Add(Fence::kRailModel, PartModel("rail", Box(Vec3(0, -1.75f, -0.75f), Vec3(72, 1.75f, 0.75f))));
    }
    HeadlessProgram program;
    MemorySource* files = nullptr;
    Fence* fence = nullptr;
    std::unique_ptr<OffscreenDevice> device;
    int round = 0;
};

}  // namespace

// SDL's start keeps its D-Bus connection for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    // A style path equal to the current one is not read again: alternate between two names.
    const std::string path = std::string(Fence::kStyleFolder) + (world.round++ % 2 ? "fuzz a.sty" : "fuzz b.sty");
    world.files->Add(path, std::string_view(reinterpret_cast<const char*>(data), size));
    world.fence->SetProperty(Fence::kPropIdStyle, path, nullptr);
    Model* model = world.fence->GetModel();
    if (!model) __builtin_trap();
    // One mesh per run: the outline is about 450 inches long and every run but the cut-off
    // ones is at least 1 inch.
    if (model->GetRootNode()->CountMeshes() > 600) __builtin_trap();
    return 0;
}
