// The region family's rebuilds, without a device: a 512 x 512 mask at full quality (four
// blurs) beside drag quality (none), the offset grid of a raised 1000-unit region at full
// quality (eight smoothings) beside drag quality (one), and a path's ribbon with its mask.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "program/HeadlessProgram.h"
#include "terrain/Path.h"
#include "terrain/Region.h"

namespace {

// A scene with the terrain and the region classes, for the whole run.
struct Session {
    Session() {
        HeadlessOptions options;
        options.classKeys = {kClassScene, kClassTerrain, kClassRenderTerrainLMap, kClassRegion, kClassPath};
        options.scene = HeadlessOptions::SceneStart::kInit;
        program.Start(std::move(options));
    }
    HeadlessProgram program;
};

// Built on the first call and shared by the benchmarks here, so each one deletes the object it
// added before it returns, and the next meets the same scene.
Session& TheSession() {
    static Session session;
    return session;
}

// A lobed outline about 1000 units across around (1300, 1300).
std::vector<Vec3> Lobes(int points) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        // The sine runs five times round the circle, so the radius swings between 390 and 510.
        // With 24 points, point 0 lies at (1750, 0, 1300) and point 6, a quarter turn on, at
        // (1300, 0, 1810). The first point is not repeated at the end.
        const float r = 450.0f + 60.0f * std::sin(5.0f * a);
        out.emplace_back(1300.0f + r * std::cos(a), 0.0f, 1300.0f + r * std::sin(a));
    }
    return out;
}

// The height is set before the region joins the scene. The caller keeps the pointer and must give
// it back through the scene's DeleteObject.
Region* MakeRegion(float height) {
    Scene* scene = TheSession().program.GetScene();
    auto* r = static_cast<Region*>(gApp->CreateObject(kClassRegion));
    const std::vector<Vec3> points = Lobes(24);
    r->InitFromTool(points, std::vector<float>(points.size(), 0.0f));
    r->SetTopologyHeight(height);
    scene->AddObject(r, true);
    return r;
}

void BM_RegionMask512(benchmark::State& state) {
    const int blurs = static_cast<int>(state.range(0));
    Region* r = MakeRegion(0.0f);
    // Outline and bounds are copied before the loop, so only the mask's build is timed. The same
    // mask object is built again on each pass.
    const Polyline outline = r->GetOutline();
    const BoundingBox bounds = r->GetBounds();
    RegionMask mask;
    for (auto _ : state) {
        mask.Build(outline.Points(), bounds, blurs);
        benchmark::DoNotOptimize(mask.Texel(256, 256));
    }
    state.SetLabel(std::to_string(mask.Width()) + " x " + std::to_string(mask.Height()));
    TheSession().program.GetScene()->DeleteObject(r, true);
}
BENCHMARK(BM_RegionMask512)->Arg(Region::kFinalBlurs)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RegionOffsetGrid1000(benchmark::State& state) {
    const bool dragging = state.range(0) != 0;
    Region* r = MakeRegion(12.0f);
    // The edit begins before the loop, so every timed build runs in the dragging state. It ends
    // only after the label has read the grid's size.
    if (dragging) r->BeginEdit(2);
    for (auto _ : state) {
        r->BuildTerrainDelta();
        benchmark::DoNotOptimize(r->OffsetGrid().data());
    }
    state.SetLabel(std::to_string(r->OffsetWidth()) + " x " + std::to_string(r->OffsetHeight()) + " cells, " +
                   (dragging ? "drag" : "full"));
    if (dragging) r->EndEdit();
    TheSession().program.GetScene()->DeleteObject(r, true);
}
BENCHMARK(BM_RegionOffsetGrid1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PathRebuild(benchmark::State& state) {
    Scene* scene = TheSession().program.GetScene();
    auto* p = static_cast<Path*>(gApp->CreateObject(kClassPath));
    std::vector<Vec3> centre;
    // Twelve points, x from 300 to 2280 in steps of 180, z waving up to 200 either side of 1300:
    // point 1 is near (480, 0, 1429).
    for (int i = 0; i < 12; ++i) centre.emplace_back(300.0f + 180.0f * static_cast<float>(i), 0.0f, 1300.0f + 200.0f * std::sin(0.7f * static_cast<float>(i)));
    p->InitFromTool(centre, std::vector<float>(centre.size(), 0.0f), std::vector<float>(centre.size(), 48.0f));
    scene->AddObject(p, true);
    for (auto _ : state) {
        p->Rebuild(Region::kRebuildFull);
        benchmark::DoNotOptimize(p->Ribbon().data());
    }
    // The label reads the ribbon from the path, so it has to come before the delete.
    state.SetLabel(std::to_string(p->Ribbon().size()) + " ribbon points");
    scene->DeleteObject(p, true);
}
BENCHMARK(BM_PathRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
