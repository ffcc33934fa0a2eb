// Software rasteriser speed: each span filler in megapixels per second on full-screen geometry
// at 800 x 600, through the SSE2 and the plain colour lanes and over threads; and whole frames
// of one fixed scene (textured, lit, lightmapped and blended meshes) through the software
// device and through the hardware device on whatever OpenGL the machine has (llvmpipe on a
// machine without a graphics card), with the ratio of their frame rates.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/DataStore.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SwDevice.h"
#include "render/Texture.h"
#include "render/sw/SwScenes.h"

namespace {

using namespace swtest;

// Both sizes divide evenly by the 20 x 15 grid below, so every grid line falls on a whole pixel
// and each quad is 40 x 40. The integer divisions that place the vertices would round with sizes
// that don't divide.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A screen-filling grid of 20 x 15 quads in pixel space with texture coordinates of about one
// texel per pixel, in every vertex layout.
struct FullScreen {
    // The first four vectors are parallel streams with one record per grid vertex, 21 x 16 = 336
    // of them, and `indices` addresses them all alike. The two fan vectors aren't indexed: they
    // repeat the corners, four records per quad.
    std::vector<MeshVertexIn> mesh;
    std::vector<LineVertexIn> line;
    std::vector<std::uint32_t> colour;
    std::vector<UvIn> uv;
    std::vector<Fan2DVertexIn> fan2d;
    std::vector<Fan3DVertexIn> fan3d;
    std::vector<std::uint16_t> indices;

    FullScreen() {
        const int nx = 20, ny = 15;
        for (int j = 0; j <= ny; ++j) {
            for (int i = 0; i <= nx; ++i) {
                const float x = static_cast<float>(kWidth * i / nx), y = static_cast<float>(kHeight * j / ny);
                const std::uint32_t c = MixColour(static_cast<float>(i) / nx, static_cast<float>(j) / ny, 170);
                // A texture coordinate grows by 1 every 64 pixels, so it runs from 0 to 12.5
                // across the width and relies on the texture repeating. The lightmap coordinates
                // below go from 0 to 1 over the whole screen instead.
                mesh.push_back({x, y, 0.5f, 0, 0, -1, x / 64.0f, y / 64.0f});
                line.push_back({x, y, 0.5f, c});
                colour.push_back(c);
                uv.push_back({x / kWidth, y / kHeight});
            }
        }
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                // A row holds nx + 1 vertices, so the vertex below `a` is 21 further on. The first
                // quad has a = 0, b = 1, c = 21 and d = 22, and gives the triangles 0, 1, 22 and
                // 0, 22, 21, which share the diagonal.
                const auto a = static_cast<std::uint16_t>(j * (nx + 1) + i);
                const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + nx + 1),
                           d = static_cast<std::uint16_t>(c + 1);
                indices.insert(indices.end(), {a, b, d, a, d, c});
                // A fan needs its corners in order round the edge, hence a, b, d, c and not a, b,
                // c, d, which would cross over. Both fan vectors grow in step, so one offset finds
                // the same quad in either.
                for (std::uint16_t k : {a, b, d, c}) {
                    const MeshVertexIn& m = mesh[k];
                    fan2d.push_back({m.x, m.y, 0.5f, 1.0f, colour[k], m.u, m.v});
                    fan3d.push_back({m.x, m.y, 0.5f, colour[k], m.u, m.v});
                }
            }
        }
    }

    // Binds all the streams whatever the shader, then picks the draw call from the shader already
    // set on `r`: the sprite shaders get 300 separate fans of four vertices, the others a single
    // indexed draw of 600 triangles. The shader must therefore be set before this call.
    void Draw(sw::Rasteriser& r) const {
        r.SetMeshStream(mesh.data(), mesh.size() * sizeof(MeshVertexIn));
        r.SetLineStream(line.data(), line.size() * sizeof(LineVertexIn));
        r.SetColourStream(colour.data(), colour.size() * 4);
        r.SetLightmapUvStream(uv.data(), uv.size() * sizeof(UvIn));
        const int shader = r.GetShader();
        if (shader == shaderid::kSprite2D || shader == shaderid::kSprite3D) {
            for (std::size_t i = 0; i < fan2d.size(); i += 4) {
                if (shader == shaderid::kSprite2D) {
                    r.DrawFan2D(&fan2d[i], 4);
                } else {
                    r.DrawFan3D(&fan3d[i], 4);
                }
            }
            return;
        }
        r.DrawIndexed(indices.data(), indices.size(), static_cast<int>(mesh.size()), static_cast<int>(indices.size() / 3), false);
    }
};

void Filler(benchmark::State& state, const FillerScene& scene, bool simd, int threads = 1) {
    // The textures and the geometry are built on the first call and shared by all later ones, so
    // their cost isn't paid for each filler. The canvas and the rasteriser are new each time, so
    // no state passes from one benchmark to the next.
    static const SceneTextures tex;
    static const FullScreen screen;
    Canvas canvas(kWidth, kHeight);
    sw::Rasteriser r;
    r.SetSimd(simd);
    r.SetThreads(threads);
    SetupPixelSpace(r, canvas);
    r.SetShader(scene.shader);
    r.SetLightVector(Vec3(0, 0, -1));
    // These matrices turn pixel positions into texture coordinates at the density of the mesh's
    // own, where x = 640 gives 10. The mask's matrix differs: it lays the mask once over the
    // screen, so x = 400 gives 0.5.
    r.SetWorldToDetailUv(Matrix::Scaling(1.0f / 64.0f, 1.0f / 64.0f, 1.0f));
    r.SetWorldToLightmapUv(Matrix::Scaling(1.0f / 64.0f, 1.0f / 64.0f, 1.0f));
    r.SetWorldToUv(Matrix::Scaling(1.0f / 64.0f, 1.0f / 64.0f, 1.0f));
    r.SetWorldToMaskUv(Matrix::Scaling(1.0f / kWidth, 1.0f / kHeight, 1.0f));
    (scene.transparentTex0 ? tex.transparent : tex.diffuse).BindAsTex0(r, scene.transparentTex0);
    // The rasteriser is given addresses inside `tex`, which is static and so outlasts it.
    r.SetLightmap(&tex.lightmap.levels[0]);
    r.SetMask(&tex.mask.level);
    for (auto _ : state) {
        screen.Draw(r);
        benchmark::ClobberMemory();
    }
    // The grid covers the screen exactly once, so an iteration counts as 0.48 megapixels. kIsRate
    // divides the total by the elapsed time: 100 iterations in half a second are 48 megapixels,
    // reported as 96 per second.
    state.counters["Mpix/s"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A frame of the golden scene at 800 x 600: ground, box and slab through the lit model
// filler, then water over them.
void SceneFrame(benchmark::State& state) {
    static const SceneTextures tex;
    const SceneCamera cam(kWidth, kHeight);
    Canvas canvas(kWidth, kHeight);
    sw::Rasteriser r;
    canvas.Bind(r);
    const FillerScene model{"model", shaderid::kModel, false, false};
    const FillerScene water{"water", shaderid::kWater, false, true};
    for (auto _ : state) {
        // Without this, each frame after the first would be tested against the depths the previous
        // one left, and its cost would differ. The colours needn't be cleared for that.
        std::fill(canvas.depth.begin(), canvas.depth.end(), kFarDepth);
        DrawFillerScene(r, cam, tex, model);
        DrawFillerScene(r, cam, tex, water);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond);

// Whole frames through a device -----------------------------------------------------------------

// The fixed scene as device resources: a sky quad without depth, a lightmapped ground of 3,200
// triangles, 24 lit boxes, vertex-lit walls, blended water over the whole ground and 40
// blended camera-facing sprites.
class DeviceScene {
public:
    explicit DeviceScene(Device& device) : mDevice(device) {
        // The shift by 4 makes a checkerboard of 16-texel squares: red is 220 where the two square
        // numbers differ in their lowest bit, else a ramp from 60 to 187. Nine levels are the full
        // chain from 256 down to 1; the lightmap has a single level.
        mDiffuse = MakeTexture("bench_diffuse", 256, 9, [](int x, int y) {
            return Argb(255, ((x >> 4) ^ (y >> 4)) & 1 ? 220 : 60 + x / 2, 90 + y / 3, 140);
        });
        mLightmap = MakeTexture("bench_lightmap", 64, 1, [](int x, int y) { return Argb(255, 100 + x, 110 + y, 150); });
        mSky = MakeTexture("bench_sky", 128, 8, [](int x, int y) { return Argb(255, 90 + y, 150 + x / 2, 240); });
        mPuff = MakeTexture("bench_puff", 32, 6, [](int x, int y) {
            const int dx = x - 16, dy = y - 16;
            // Alpha falls with the squared distance from the centre: 255 in the middle, 191 at 8
            // texels, 0 from 16 texels on. The corner would come to 255 - 512 = -257, so the value
            // is held at 0.
            return Argb(std::max(0, 255 - (dx * dx + dy * dy) / 1), 250, 240, 230);
        });

        // Works on its own copy of the mesh, widens it in x and z and replaces every height by
        // `y`, leaving the texture coordinates alone. The water lies at 2 over the ground at 0, so
        // the two don't compete at equal depth.
        const auto stretch = [](QuadMesh m, float y) {
            for (auto& v : m.vertices) v.p = Vec3(v.p.x * 4.0f, y, v.p.z * 2.5f);
            return m;
        };
        mGround = Upload(stretch(Ground(40), 0.0f));
        mWater = Upload(stretch(Ground(12, 150), 2.0f));
        QuadMesh sky;
        const auto skyVertex = [](float x, float y, float u, float v) {
            return QuadMesh::Vertex{{x, y, 800}, {0, 0, -1}, u, v, 0xFFFFFFFFu, u, v};
        };
        sky.AddQuad({skyVertex(-3000, 1500, 0, 0), skyVertex(3000, 1500, 1, 0), skyVertex(3000, -2000, 1, 1),
                     skyVertex(-3000, -2000, 0, 1)});
        mSkyQuad = Upload(sky);
        QuadMesh boxes;
        for (int i = 0; i < 24; ++i) {
            // Six columns from x = -70 to 70 and four rows from z = 10 to 145. All the boxes go
            // into one mesh, so they take one draw call.
            const float x = -70.0f + 28.0f * static_cast<float>(i % 6), z = 10.0f + 45.0f * static_cast<float>(i / 6);
            boxes.Append(Box(Vec3(x, 8, z), 14, 0.3f * static_cast<float>(i)));
        }
        mBoxes = Upload(boxes);
        QuadMesh walls;
        for (int i = 0; i < 4; ++i) {
            QuadMesh slab = Slab();
            for (auto& v : slab.vertices) {
                // Each further slab stands 25 more to the left and 30 deeper: the shifts in x are
                // 10, -15, -40 and -65. Depth is scaled before it is shifted, so the spacing
                // between slabs isn't shrunk by the 0.6.
                v.p.x = v.p.x - 25.0f * static_cast<float>(i) + 10.0f;
                v.p.z = v.p.z * 0.6f + 60.0f + 30.0f * static_cast<float>(i);
            }
            walls.Append(slab);
        }
        mWalls = Upload(walls);
        for (int i = 0; i < 40; ++i) {
            // Thirteen sprites to a row, from x = -90 to 90, so the fortieth starts a fourth row
            // alone. The small i % 3 term keeps neighbours off a common depth. The four corners of
            // a sprite follow one another round its edge, as Draw sends them as a fan.
            const float x = -90.0f + 15.0f * static_cast<float>(i % 13), y = 6.0f + 3.0f * static_cast<float>(i % 7);
            const float z = -10.0f + 16.0f * static_cast<float>(i / 13) + static_cast<float>(i % 3);
            const std::uint32_t c = MixColour(static_cast<float>(i % 5) / 4.0f, 0.5f, 200);
            const float h = 9.0f;
            mSprites.push_back({x - h, y + h, z, c, 0, 0});
            mSprites.push_back({x + h, y + h, z, c, 1, 0});
            mSprites.push_back({x + h, y - h, z, c, 1, 1});
            mSprites.push_back({x - h, y - h, z, c, 0, 1});
        }
    }

    void Draw(const SceneCamera& cam) {
        Device& d = mDevice;
        // The previous frame ended with the sprite shader and material set, so the states are
        // reset to start every frame alike.
        d.SetDefaultStates();
        // The identity: the meshes were built at their final places, so no object needs a
        // transform of its own.
        const Matrix world;
        d.SetTransforms(world, cam.view, cam.projection, cam.view, cam.view * cam.projection);
        d.SetEyePos(cam.eye);
        d.SetLightDir(Vec3(-0.4f, -0.8f, 0.45f));
        d.SetLightAmbient(0.25f, 0.22f, 0.2f);
        d.SetLightDiffuse(0.9f, 0.85f, 0.7f);
        d.SetWaterAlpha(0.7f);
        // The order matters. The sky writes no depth and must come first, to be covered by all
        // that follows; the water and the sprites blend with what is already on the screen, so
        // they come after the solid meshes.
        Run(shaderid::kSkybox, mSkyQuad, mSky, nullptr);
        Run(shaderid::kModelLightmap, mGround, mDiffuse, mLightmap);
        Run(shaderid::kModel, mBoxes, mDiffuse, nullptr);
        Run(shaderid::kModelVertexLit, mWalls, mDiffuse, nullptr);
        Run(shaderid::kWater, mWater, mSky, nullptr);
        d.SetShader(shaderid::kSprite3D);
        d.SetMaterial(mPuff, ColorValue(1, 1, 1, 1), false);
        // One call per sprite, 40 a frame, beside the five indexed draws. This makes the per-call
        // cost of the device part of the measurement.
        for (std::size_t i = 0; i < mSprites.size(); i += 4) d.DrawFan3D(&mSprites[i], 4);
    }

    int Triangles() const {
        // A sprite has four vertices and draws as two triangles, so half the vertex count is its
        // triangle count: 160 vertices give 80.
        return mGround.triangles + mSkyQuad.triangles + mBoxes.triangles + mWalls.triangles + mWater.triangles +
               static_cast<int>(mSprites.size() / 2);
    }

private:
    struct Mesh {
        // The three vertex buffers are parallel, one record per vertex in the same order, and
        // share the index buffer. The references keep the buffers alive as long as the scene.
        gpu::Ref<gpu::VertexBuffer> vertices, colours, lightmapUv;
        gpu::Ref<gpu::IndexBuffer> indices;
        int vertexCount = 0;
        int triangles = 0;
    };

    template <class T>
    gpu::Ref<gpu::VertexBuffer> Buffer(const std::vector<T>& records) {
        gpu::Ref<gpu::VertexBuffer> vb;
        mDevice.CreateVertexBuffer(static_cast<std::uint32_t>(records.size() * sizeof(T)), 0, 0, gpu::POOL_MANAGED, vb);
        void* p = nullptr;
        // Offset 0 and size 0 lock the whole buffer, which the copy of all the records needs.
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, records.data(), records.size() * sizeof(T));
        vb->Unlock();
        return vb;
    }

    Mesh Upload(const QuadMesh& m) {
        // The split streams are temporary: Buffer copies them into device memory, so they may go
        // when this returns. Indices are two bytes each, so a mesh must keep its vertex numbers
        // within 65,535.
        const SceneStreams streams(m);
        Mesh out;
        out.vertices = Buffer(streams.mesh);
        out.colours = Buffer(streams.colour);
        out.lightmapUv = Buffer(streams.lightmapUv);
        mDevice.CreateIndexBuffer(static_cast<std::uint32_t>(m.indices.size() * 2), 0, gpu::FMT_INDEX16, gpu::POOL_MANAGED,
                                  out.indices);
        void* p = nullptr;
        out.indices->Lock(0, 0, &p, 0);
        std::memcpy(p, m.indices.data(), m.indices.size() * 2);
        out.indices->Unlock();
        out.vertexCount = static_cast<int>(m.vertices.size());
        out.triangles = static_cast<int>(m.indices.size() / 3);
        return out;
    }

    template <class Fn>
    static Texture* MakeTexture(const char* name, int size, int levels, Fn texel) {
        Texture* t = render::CreateTexture(name, size, size, gpu::FMT_A8R8G8B8, levels);
        {
            // The lock has a block of its own so that it ends before the mip levels are made from
            // the texels written here.
            TextureLock lock(t, Texture::kLockReadWrite, 0);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) lock.Row(y)[x] = texel(x, y);
            }
        }
        if (levels > 1) t->GenerateMips(gpu::FILTER_BOX);
        return t;
    }

    void Run(int shader, const Mesh& mesh, Texture* tex0, Texture* tex1) {
        Device& d = mDevice;
        d.SetShader(shader);
        d.SetMaterial(tex0, ColorValue(1, 1, 1, 1), false);
        // Both textures are set on every draw, and a null `tex1` takes away the lightmap that an
        // earlier draw left bound.
        d.SetTexture1(tex1);
        d.SetVertexStream(mesh.vertices.Get());
        // The lightmapped mesh is drawn without vertex colours and is the only one to bind
        // lightmap coordinates; its shader takes its light from the second texture.
        d.SetColourStream(shader == shaderid::kModelLightmap ? nullptr : mesh.colours.Get());
        if (shader == shaderid::kModelLightmap) d.SetLightmapUVStream(mesh.lightmapUv.Get());
        d.SetIndices(mesh.indices.Get());
        d.DrawIndexedList(mesh.vertexCount, mesh.triangles);
    }

    // Held by reference, so the device must outlive the scene. DeviceFrame sees to this by keeping
    // the scene in an inner block and resetting the device after it.
    Device& mDevice;
    Texture* mDiffuse = nullptr;
    Texture* mLightmap = nullptr;
    Texture* mSky = nullptr;
    Texture* mPuff = nullptr;
    std::vector<Fan3DVertexIn> mSprites;
    Mesh mGround, mSkyQuad, mBoxes, mWalls, mWater;
};

// The effect files from the source tree and the default white picture, for the hardware
// device.
void LoadDeviceFiles(MemorySource& source) {
    const std::vector<std::uint8_t> white = img::EncodeJpeg(img::Image(8, 8, 0xFFFFFFFFu), 95);
    for (const char* name : {"data\\default\\default.jpg", "data\\default\\default_white.jpg"}) {
        source.Add(name, std::string(white.begin(), white.end()));
    }
    const std::filesystem::path dir = std::filesystem::path(TW_SOURCE_DIR) / "assets" / "data" / "shader";
    // The iterator throws if the directory can't be opened. Files are read in binary mode so their
    // bytes arrive unchanged, and are stored under the backslash names of the data store, whatever
    // the separator of the platform.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        source.Add("data\\shader\\" + entry.path().filename().string(), bytes);
    }
}

// The frame rates measured in this run, for the ratio.
double gFps[2] = {0.0, 0.0};

RenderContext& NoContext() {
    alignas(16) static unsigned char storage[256];
    return *reinterpret_cast<RenderContext*>(storage);
}

// `threads`: 0 for the hardware device, else the software device's thread count (-1: its
// default). The ratio compares the software device as it ships with the hardware one.
void DeviceFrame(benchmark::State& state, int threads) {
    const bool software = threads != 0;
    // The final 0 leaves a driver already chosen in the environment alone. It has to be set before
    // wnd::Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    wnd::Init();
    DataStore store;
    {
        auto source = std::make_unique<MemorySource>();
        LoadDeviceFiles(*source);
        store.AddSource(std::move(source));
    }
    DataStore* savedStore = gDataStore;
    // The global points at a local store from here on, so it must be put back before this function
    // returns; the last line does so.
    gDataStore = &store;
    wnd::HWND window = wnd::CreateWindowEx(0, "", "bench", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 0);
    // Without a graphics driver the software device presents through the reference device,
    // as it does for the people it is made for.
    std::unique_ptr<Device> device =
        StartHeadlessDevice(software ? HeadlessDevice::kExactSoftware : HeadlessDevice::kHardware, window, nullptr, false);
    if (!device) {
        state.SkipWithError("the device could not be made");
    } else {
        const SceneCamera cam(kWidth, kHeight);
        DeviceScene scene(*device);
        // With -1 the device keeps its default thread count. The casts to SwDevice hold only when
        // `software` is true, since the device is then made as a software one.
        if (software && threads > 0) static_cast<SwDevice&>(*device).Rasteriser().SetThreads(threads);
        // One extra frame is drawn before the timed loop, so that recording the spans doesn't slow
        // the measured ones. With 960,000 pixels filled on a screen of 480,000 the counter reads
        // 2.
        if (software) {
            // Depth complexity: pixels filled per screen pixel.
            std::vector<sw::SubSpan> trace;
            static_cast<SwDevice&>(*device).Rasteriser().SetSubSpanTrace(&trace);
            device->BeginFrame();
            static_cast<SwDevice&>(*device).Rasteriser().SetSubSpanTrace(&trace);
            scene.Draw(cam);
            static_cast<SwDevice&>(*device).Rasteriser().SetSubSpanTrace(nullptr);
            device->EndFrame(NoContext());
            double filled = 0;
            for (const sw::SubSpan& s : trace) filled += s.count;
            state.counters["depth_complexity"] = filled / (kWidth * kHeight);
        }
        // Timed by hand as well, because the ratio needs the rate as a plain number, while the
        // "fps" counter below is only turned into a rate by the library.
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            device->BeginFrame();
            scene.Draw(cam);
            device->EndFrame(NoContext());
            device->Present();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the default software run and the hardware run are kept; the one-thread run stores
        // nothing. If the library calls this function several times to settle the iteration count,
        // the last call's figure stands.
        if (threads < 0) gFps[0] = static_cast<double>(state.iterations()) / seconds;
        if (threads == 0) gFps[1] = static_cast<double>(state.iterations()) / seconds;
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["triangles"] = scene.Triangles();
    }
    // The scene is gone by now. The device goes before the window it draws to, and the caches are
    // emptied so the next run, with a new device, starts without this one's resources.
    device.reset();
    render::ReleaseResourceCaches();
    render::ReleaseEffectPool();
    gpu::testing::ClearTestOverrides();
    wnd::DestroyWindow(window);
    gDataStore = savedStore;
}

// Wall time is used because work done on other threads doesn't show in the main thread's processor
// time. Registration order is run order, so the ratio benchmark below must stay after these.
BENCHMARK_CAPTURE(DeviceFrame, software, -1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DeviceFrame, software_one_thread, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DeviceFrame, hardware, 0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Software frames per second over hardware frames per second, from the two runs above.
void DeviceFrameRatio(benchmark::State& state) {
    for (auto _ : state) {
        double ratio = gFps[1] > 0 ? gFps[0] / gFps[1] : 0.0;
        benchmark::DoNotOptimize(ratio);
    }
    state.counters["software_fps"] = gFps[0];
    state.counters["hardware_fps"] = gFps[1];
    // Stays 0 when the hardware run was skipped or filtered out, which avoids a division by zero.
    // For example, 30 software frames against 120 hardware frames per second give 0.25.
    state.counters["software_over_hardware"] = gFps[1] > 0 ? gFps[0] / gFps[1] : 0.0;
}
// A single iteration is enough: the result is in the counters, and the time of the loop means
// nothing.
BENCHMARK(DeviceFrameRatio)->Iterations(1);

// Each filler through the SSE2 and the plain lanes on one thread, and through SSE2 on every
// thread the device would use (the same work shared out by bands of rows).
const int kRegistered = [] {
    struct Way {
        const char* name;
        bool simd;
        int threads;
    };
    // "sse2" against "plain" shows the gain of the lanes at one thread, and "sse2" against
    // "sse2_threads" the gain of the threads.
    const Way ways[] = {{"sse2", true, 1}, {"plain", false, 1}, {"sse2_threads", true, sw::Rasteriser::DefaultThreads()}};
    for (const FillerScene& scene : FillerScenes()) {
        for (const Way& way : ways) {
            const std::string name = std::string("Filler/") + scene.name + "/" + way.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [scene, way](benchmark::State& s) { Filler(s, scene, way.simd, way.threads); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // The value is of no use in itself; the initialiser runs for its registrations, before main
    // begins.
    return 0;
}();

}  // namespace
