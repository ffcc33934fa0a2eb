// The model reader against arbitrary bytes: a model file must either read or fail cleanly,
// never read or allocate beyond what the file holds. What reads is then used the way the
// program uses it (bounds, triangle counts, an instance sharing its meshes, the lighting
// stream) and written out again; the written file must read back with the same shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "platform/image/Image.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"

namespace {

// Meshes live on a device; material textures that name no file fall back to a small default
// picture from memory.
struct World {
    World() {
        auto source = std::make_unique<MemorySource>();
        const std::vector<std::uint8_t> jpeg = img::EncodeJpeg(img::Image(4, 4, 0xFF808080u), 90);
        source->Add("data\\default\\default.jpg", std::string(jpeg.begin(), jpeg.end()));
        store.AddSource(std::move(source));
        gDataStore = &store;
        device = std::make_unique<OffscreenDevice>();
        if (!device->IsReady()) std::abort();
    }
    ~World() {
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
        gDataStore = nullptr;
    }
    DataStore store;
    std::unique_ptr<OffscreenDevice> device;
};

struct Shape {
    int meshes = 0;
    int triangles = 0;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(Model& model) {
    std::vector<Mesh*> meshes;
    model.GetMeshes(meshes);
    return {static_cast<int>(meshes.size()), model.GetTriangleCount()};
}

void Exercise(const std::uint8_t* data, std::size_t size) {
    Model model("data\\fuzz.ism");
    MemoryStream in;
    in.SetData(data, size);
    if (!model.ReadFile(in)) return;
    model.GetBounds();
    const Shape shape = ShapeOf(model);

    Model instance("data\\fuzz.ism|1");
    instance.MakeInstance(&model);
    if (!(ShapeOf(instance) == shape)) std::abort();
    instance.GetBounds();

    MemoryStream lighting;
    lighting.Allocate(size * 4 + 1024);
    if (model.WriteLighting(lighting)) {
        lighting.Seek(0);
        if (!instance.ReadLighting(lighting)) std::abort();
    }

    MemoryStream out;
    out.Allocate(size * 2 + 4096);
    if (!model.Write(out)) return;  // a bone whose name was empty has nothing to be written as
    out.Seek(0);
    Model again("data\\again.ism");
    if (!again.ReadFile(out) || !(ShapeOf(again) == shape)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size > 256 * 1024) return 0;
    Exercise(data, size);
    // Textures named by the input pile up in the cache otherwise.
    render::ReleaseResourceCaches();
    return 0;
}
