// The saver's lighting stream and the mesh records of model files against arbitrary bytes. The
// first byte picks the reader: even, a lighting record read onto a four-vertex mesh; odd, a
// mesh record. Whatever is accepted must be consistent (buffer sizes, shader ids, indices below
// the vertex count) and must write out and read back to the same thing; whatever is refused must
// leave the mesh as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/Mesh.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/SwDevice.h"

namespace {

struct World {
    World() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        wnd::Init();
        // Lightmap names read from the stream load as textures; the fallback picture is here.
        auto source = std::make_unique<MemorySource>();
        const std::vector<std::uint8_t> jpeg = img::EncodeJpeg(img::Image(8, 8, 0xFF808080u), 90);
        source->Add("data\\default\\default.jpg", std::string(jpeg.begin(), jpeg.end()));
        store.AddSource(std::move(source));
        gDataStore = &store;
        viewport = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 32, 32, nullptr, 0);
        if (!device.Init(viewport, nullptr)) std::abort();
    }
    DataStore store;
    wnd::HWND viewport = nullptr;
    SwDevice device;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

std::unique_ptr<Mesh> FourVertices() {
    const MeshVertex v[4] = {{{0, 1, 0}, {0, 0, -1}, 0, 0}, {{1, 1, 0}, {0, 0, -1}, 1, 0}, {{1, 0, 0}, {0, 0, -1}, 1, 1},
                             {{0, 0, 0}, {0, 0, -1}, 0, 1}};
    const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    return std::make_unique<Mesh>(v, idx, 0, 4, 6, Material(), false);
}

void CheckLighting(const Mesh& mesh) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(mesh.GetVertexCount());
    Check(!mesh.GetColourBuffer() || mesh.GetColourBuffer()->GetSize() == bytes * 4);
    Check(!mesh.GetLightmapUVBuffer() || mesh.GetLightmapUVBuffer()->GetSize() == bytes * 8);
    Check(mesh.GetMaterial().GetShader() >= 0 && mesh.GetMaterial().GetShader() < kShaderCount);
}

void FuzzLighting(MemoryStream& in) {
    auto mesh = FourVertices();
    gpu::VertexBuffer* colours = mesh->GetColourBuffer();
    if (!mesh->ReadLighting(in)) {
        Check(mesh->GetColourBuffer() == colours && mesh->GetLightmapUVBuffer() == nullptr);
        return;
    }
    CheckLighting(*mesh);
    MemoryStream out;
    out.Allocate(8192);
    Check(mesh->WriteLighting(out));
    const auto written = static_cast<std::size_t>(out.Tell());
    auto again = FourVertices();
    MemoryStream back;
    back.SetData(out.Data(), written);
    Check(again->ReadLighting(back));
    Check(again->CopyColours() == mesh->CopyColours());
    Check(again->GetMaterial().GetShader() == mesh->GetMaterial().GetShader());
}

void FuzzMeshRecord(MemoryStream& in) {
    Mesh mesh;
    if (!mesh.Read(in)) {
        Check(mesh.GetVertexCount() == 0 && !mesh.GetVertexBuffer());
        return;
    }
    const int vertices = mesh.GetVertexCount();
    Check(vertices <= Mesh::kMaxVertices);
    for (std::uint16_t i : mesh.CopyIndices()) Check(i < vertices);
    // Every drawing-side reader of the buffers runs once.
    mesh.UpdateBounds();
    mesh.ComputeNormals(true);
    mesh.SkinVertices(std::vector<Matrix>(3));
    HitQuery query(Vec3(0, 0, -1000), Vec3(0.5f, 0.5f, 1000), kHitEverything);
    mesh.HitTest(Matrix(), query);
    MemoryStream out;
    out.Allocate(static_cast<std::size_t>(in.GetSize()) + 64);
    Check(mesh.Write(out));
    MemoryStream back;
    back.SetData(out.Data(), static_cast<std::size_t>(out.Tell()));
    Mesh again;
    Check(again.Read(back));
    Check(again.GetVertexCount() == vertices && again.GetIndexCount() == mesh.GetIndexCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 1) return 0;
    MemoryStream in;
    in.SetData(data + 1, size - 1);
    if (data[0] & 1) {
        FuzzMeshRecord(in);
    } else {
        FuzzLighting(in);
    }
    // Every distinct lightmap or texture name becomes a cached texture: start each input afresh.
    render::ReleaseResourceCaches();
    return 0;
}
