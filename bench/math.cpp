// Throughput of the geometry layer's hot paths: point transforms and ray/triangle tests (every
// model pick), plus the outline helpers that run per grid cell or per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/math/Clip.h"
#include "app/math/Intersect.h"
#include "app/math/KdTree2D.h"
#include "app/math/Spline.h"

namespace {

// Each benchmark here builds its inputs before the timed loop, from fixed seeds or fixed formulas,
// so repeated runs of one build measure the same work. Inside the loop, results go through
// DoNotOptimize so the compiler can't drop the calls that made them. The items processed count
// points, tests, queries or calls rather than loop passes, which lets runs of different sizes be
// compared by rate.
std::vector<Vec3> RandomPoints(int count, float range, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-range, range);
    std::vector<Vec3> points(count);
    for (Vec3& p : points) p = Vec3(u(rng), u(rng), u(rng));
    return points;
}

Matrix SomePlacement() {
    Matrix m = Matrix::RotationY(0.7f);
    m.RotateX(0.2f);
    m.Scale(1.5f, 1.5f, 1.5f);
    m.Translate(100.0f, 5.0f, -40.0f);
    return m;
}

void BM_MatrixTransformPoints(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<Vec3> points = RandomPoints(count, 1000.0f, 1);
    const Matrix m = SomePlacement();
    for (auto _ : state) {
        m.TransformPoints(points.data(), count);
        benchmark::DoNotOptimize(points.data());
        // Makes the compiler treat the points as read by someone else, so the writes of each pass
        // must really reach memory.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MatrixTransformPoints)->Arg(64)->Arg(4096);

void BM_MatrixMultiply(benchmark::State& state) {
    Matrix a = SomePlacement();
    // A pure rotation: the product is fed back into the next multiply, and a factor that scaled
    // would make it grow or shrink with the iteration count.
    const Matrix b = Matrix::RotationZ(0.01f);
    for (auto _ : state) {
        MatrixMultiply(a, a, b);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state) {
    const Matrix m = SomePlacement();
    Matrix out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatrixInverse(out, m));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixInverse);

// Rays from around the origin into a cloud of triangles: most miss, as in a real pick.
void BM_RayTriangle(benchmark::State& state) {
    const std::vector<Vec3> corners = RandomPoints(3 * 1024, 100.0f, 2);
    std::vector<Vec3> dirs = RandomPoints(256, 1.0f, 3);
    for (Vec3& d : dirs) d.Normalize();
    const Vec3 origin(0.0f, 0.0f, 0.0f);
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const Vec3& d : dirs) {
            // Steps 48 corners, so each ray tests every 16th triangle: 3072 / 48 = 64 tests a ray,
            // 256 * 64 = 16384 an iteration. The item count below repeats this step and must
            // change with it.
            for (std::size_t t = 0; t < corners.size(); t += 3 * 16) {
                Vec3 p;
                hits += IntersectRayTriangle(origin, d, 1000.0f, corners[t], corners[t + 1], corners[t + 2], &p);
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * dirs.size() * (corners.size() / (3 * 16)));
}
BENCHMARK(BM_RayTriangle);

void BM_KdTreeFindNearest(benchmark::State& state) {
    const std::vector<Vec3> outline = RandomPoints(static_cast<int>(state.range(0)), 1000.0f, 4);
    // Built once outside the loop, so only the queries are timed. They come from another seed than
    // the outline, so they don't simply repeat the tree's own points.
    const KdTree2D tree(outline);
    const std::vector<Vec3> queries = RandomPoints(1024, 1000.0f, 5);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vec3& q : queries) sum += tree.FindNearest(q.x, q.z);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * queries.size());
}
BENCHMARK(BM_KdTreeFindNearest)->Arg(256)->Arg(8192);

void BM_SampleSpline(benchmark::State& state) {
    const std::vector<Vec3> control = RandomPoints(64, 500.0f, 6);
    // Kept across iterations so that its storage can be reused.
    std::vector<Vec3> out;
    for (auto _ : state) {
        SampleSpline(control, nullptr, out, true, nullptr, 0, 32);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 64 * 32);
}
BENCHMARK(BM_SampleSpline);

void BM_ClipPolygonToRect(benchmark::State& state) {
    std::vector<Vec3> outline;
    for (int i = 0; i < 256; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 256.0f;
        // A star around the middle of the 128 x 128 rectangle: inner points at radius 40 stay
        // inside (64 + 40 = 104), while tips at 90 pass the sides (64 + 90 = 154), so the outline
        // crosses the edges many times.
        const float r = (i % 2) ? 40.0f : 90.0f;
        outline.emplace_back(64.0f + r * std::cos(a), 0.0f, 64.0f + r * std::sin(a));
    }
    Plane planes[4];
    RectClipPlanes(0, 0, 128, 128, 1.0f, planes);
    std::vector<Vec3> a(4096), b(4096);
    for (auto _ : state) {
        // The clipper gets writable pointers to both buffers, so every pass starts from a fresh
        // copy. Copying the 256 points is part of the measured time.
        std::copy(outline.begin(), outline.end(), a.begin());
        benchmark::DoNotOptimize(
            ClipPolygonByPlanes(a.data(), static_cast<int>(outline.size()), b.data(), 4096, planes, 4));
    }
    state.SetItemsProcessed(state.iterations() * outline.size());
}
BENCHMARK(BM_ClipPolygonToRect);

}  // namespace
