// The mesh builder and the generators: welding, box faces, ear clipping, strips and seams, and
// the counts that make no geometry (one row, one column, no segments, more vertices than 16-bit
// indices reach) instead of dividing by zero or wrapping indices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/rendercore/RenderCoreSupport.h"

namespace rctest {
namespace {

// Checks the geometry that the builder and the generator functions produce, by exact vertex and
// index counts, worked index lists and log lines. The loft, tube and builder tests make a mesh and
// read its vertices and indices back as copies, while the seam and strip tests let the functions
// write into a plain array or an index buffer and compare what lands there. Input that can form no
// geometry must give an empty mesh, a false result or a logged refusal. The fixture supplies the
// device that makes the index buffers and the log whose lines are counted.
class MeshBuilderTest : public SwFixture {};

// An empty list gives -1, which passes any upper bound, so callers also check the triangle or
// index count.
int MaxIndex(const std::vector<std::uint16_t>& indices) {
    return indices.empty() ? -1 : *std::max_element(indices.begin(), indices.end());
}

TEST_F(MeshBuilderTest, DegenerateLoftsAndTubesMakeEmptyMeshes) {
    const std::vector<Vec3> railA = {{0, 0, 0}, {0, 0, 100}};
    const std::vector<Vec3> railB = {{50, 0, 0}, {50, 0, 100}};
    struct Loft {
        const char* what;
        int columns, rows;
        bool emptyRail;
    } lofts[] = {
        {"one column", 1, 5, false}, {"one row", 5, 1, false},     {"no columns or rows", 0, 0, false},
        {"negative", -3, 4, false},  {"empty rail", 3, 3, true},   {"past 65,536 vertices", 300, 300, false},
    };
    // The last loft asks for 300 x 300 = 90,000 vertices, which 16-bit indices cannot address.
    for (const Loft& c : lofts) {
        auto mesh = BuildLoftMesh(c.emptyRail ? std::vector<Vec3>{} : railA, railB, c.columns, c.rows, 1.0f, Material(), false, false);
        // Refused input still yields a mesh object, only an empty one, so callers may use the
        // result without a null check. The assertion stops the test before the lines below
        // dereference it.
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->GetVertexCount(), 0) << c.what;
        EXPECT_EQ(mesh->GetTriangleCount(), 0) << c.what;
    }

    const std::vector<Vec3> two = {{0, 0, 0}, {0, 0, 10}};
    struct Tube {
        const char* what;
        std::vector<Vec3> points;
        int segments;
        std::vector<float> radii;
    } tubes[] = {
        {"one point", {{0, 0, 0}}, 8, {1}},
        {"no segments", two, 0, {1, 1}},
        {"negative segments", two, -2, {1, 1}},
        {"a radius missing", two, 8, {1}},
        {"past 65,536 vertices", two, 65535, {1, 1}},
    };
    // A tube has segments + 1 vertices per ring, so 65,535 segments on two points would need 2 x
    // 65,536 = 131,072 vertices.
    for (const Tube& c : tubes) {
        auto mesh = BuildTubeMesh(c.points, c.segments, c.radii, Material());
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->GetVertexCount(), 0) << c.what;
    }
}

TEST_F(MeshBuilderTest, LoftAndTubeGeometry) {
    auto loft = BuildLoftMesh({{0, 0, 0}, {0, 0, 100}}, {{50, 0, 0}, {50, 0, 100}}, 3, 4, 0.5f, Material(), false, false);
    // 3 columns by 4 rows make 12 vertices, and 2 x 3 cells of two triangles each make 12
    // triangles. Vertices run row by row, so column c of row r is at r * 3 + c: index 2 ends the
    // first row and index 11 the last.
    ASSERT_EQ(loft->GetVertexCount(), 12);
    EXPECT_EQ(loft->GetTriangleCount(), 12);
    const std::vector<MeshVertex> lv = loft->CopyVertices();
    EXPECT_EQ(lv[0].position, Vec3(0, 0, 0));
    EXPECT_EQ(lv[2].position, Vec3(50, 0, 0));
    EXPECT_EQ(lv[11].position, Vec3(50, 0, 100));
    // At the far end t is 1, so u = 1 x 100 x 0.5 = 50; across the full width v = 50 x 1 x 0.5 =
    // 25.
    EXPECT_FLOAT_EQ(lv[11].u, 50.0f);  // t x rail length x scale
    EXPECT_FLOAT_EQ(lv[2].v, 25.0f);   // width x s x scale
    EXPECT_LE(MaxIndex(loft->CopyIndices()), 11);
    ASSERT_NE(loft->GetLightmapCharts(), nullptr);

    auto tube = BuildTubeMesh({{0, 0, 0}, {0, 0, 10}}, 8, {2, 3}, Material());
    // Each ring has 9 vertices for 8 segments: the last repeats the first one's position so that u
    // can run from 0 to 1 without jumping back. Two rings make 18 vertices, and the 8 side faces
    // 16 triangles.
    ASSERT_EQ(tube->GetVertexCount(), 18);
    EXPECT_EQ(tube->GetTriangleCount(), 16);
    const std::vector<MeshVertex> tv = tube->CopyVertices();
    for (int ring = 0; ring < 2; ++ring) {
        const MeshVertex& first = tv[static_cast<std::size_t>(ring) * 9];
        const MeshVertex& last = tv[static_cast<std::size_t>(ring) * 9 + 8];
        EXPECT_TRUE(first.position.NearlyEqual(last.position, 1e-5f));
        EXPECT_EQ(first.u, 0.0f);
        EXPECT_EQ(last.u, 1.0f);
        EXPECT_EQ(first.v, static_cast<float>(ring));
        EXPECT_NEAR(first.position.Distance(Vec3(0, 0, ring * 10.0f)), ring ? 3.0f : 2.0f, 1e-4f);
    }
    EXPECT_LE(MaxIndex(tube->CopyIndices()), 17);
}

TEST_F(MeshBuilderTest, SeamsRefuseCountsThatFormNoSeam) {
    struct Case {
        int n, m, count;
        bool ok;
    } cases[] = {
        {1, 1, 64, false},   {2, 1, 64, false},  {5, 1, 64, false},  {3, 5, 64, false},   {0, 0, 64, false},
        {257, 257, 1024, false},  // more vertices than 16-bit indices reach
        {5, 3, 7, false},         // the strip does not fit the count
        {5, 3, 8, true},     {5, 5, 10, true},   {9, 3, 16, true},   {2, 2, 4, true},
    };
    for (const Case& c : cases) {
        for (int side = kSeamFirstRow; side <= kSeamLastColumn; ++side) {
            // The fill value 0xABCD (43,981) is far above every vertex index of the accepted
            // cases, the largest being 80 for a 9 x 9 patch, so an untouched entry cannot be
            // mistaken for a written one.
            std::vector<std::uint16_t> out(1024, 0xABCD);
            EXPECT_EQ(BuildGridSeam(side, out.data(), c.count, c.n, c.m), c.ok) << c.n << "/" << c.m << " side " << side;
            // A refused seam must leave the whole array as it was, hence 0 entries expected.
            const int written = c.ok ? GridSeamIndexCount(c.n, c.m) : 0;
            for (int i = 0; i < 1024; ++i) {
                if (i < written) {
                    ASSERT_LT(out[i], c.n * c.n);
                } else {
                    ASSERT_EQ(out[i], 0xABCD) << "written past the seam " << c.n << "/" << c.m;
                }
            }
        }
    }
    // The first row of a 5 x 5 patch against a 3-vertex neighbour: border indices snapped to
    // every second vertex, inner ones along row 1.
    std::vector<std::uint16_t> row(8);
    // Row 1 of the patch starts at index 5. The strip alternates border and inner vertices as 0-6,
    // 2-7, 2-8, 4-8; border vertices 1 and 3 are left out because the coarser neighbour has none
    // there, and using them would open cracks.
    ASSERT_TRUE(BuildGridSeam(kSeamFirstRow, row.data(), 8, 5, 3));
    EXPECT_EQ(row, (std::vector<std::uint16_t>{0, 6, 2, 7, 2, 8, 4, 8}));

    // Through an index buffer.
    gpu::Ref<gpu::IndexBuffer> buffer;
    ASSERT_EQ(device->CreateIndexBuffer(16, 0, gpu::FMT_INDEX16, gpu::POOL_SYSTEMMEM, buffer), gpu::S_OK);
    EXPECT_FALSE(BuildGridSeamLastRow(buffer.Get(), 8, 5, 1));
    EXPECT_TRUE(BuildGridSeamLastRow(buffer.Get(), 8, 5, 3));
    // 9 against 3 does form a seam, as the case with count 16 above shows, so this refusal comes
    // from the buffer's size alone.
    EXPECT_FALSE(BuildGridSeamLastRow(buffer.Get(), 64, 9, 3)) << "a count beyond the buffer";
}

TEST_F(MeshBuilderTest, TriangleStripsOverASubRectangle) {
    gpu::Ref<gpu::IndexBuffer> buffer;
    ASSERT_EQ(device->CreateIndexBuffer(64, 0, gpu::FMT_INDEX16, gpu::POOL_SYSTEMMEM, buffer), gpu::S_OK);
    // The indices are copied out while the lock is held; the lock ends when the lambda returns.
    auto read = [&](int n) {
        BufferLock lock(buffer.Get(), true);
        return std::vector<std::uint16_t>(lock.As<std::uint16_t>(), lock.As<std::uint16_t>() + n);
    };
    // The first rectangle is the whole grid, 4 vertices wide, and the second the part to cover,
    // with right and bottom exclusive. Columns 1 to 3 of rows 1 and 2 start at 1 * 4 + 1 = 5,
    // paired with 9 in the row below.
    BuildTriStrip(buffer.Get(), 6, wnd::RECT{0, 0, 4, 4}, wnd::RECT{1, 1, 4, 3});
    EXPECT_EQ(read(6), (std::vector<std::uint16_t>{5, 9, 6, 10, 7, 11}));
    // Three rows make two bands, 0 4 1 5 and 4 8 5 9. The 5 and 4 between them repeat the end of
    // one band and the start of the next, giving triangles without area that join them into one
    // strip of 4 + 2 + 4 indices.
    BuildTriStrip(buffer.Get(), 10, wnd::RECT{0, 0, 4, 4}, wnd::RECT{0, 0, 2, 3});
    EXPECT_EQ(read(10), (std::vector<std::uint16_t>{0, 4, 1, 5, 5, 4, 4, 8, 5, 9}));
}

// A builder holds at most 65,536 vertices: whole primitives past that are refused (logged
// once), never added with wrapped indices.
TEST_F(MeshBuilderTest, RefusesToPassTheVertexLimit) {
    for (bool weld : {false, true}) {
        MeshBuilder builder(weld);
        for (int q = 0; q < 16384; ++q) {
            // Unit quads at a spacing of 2 never touch, so welding finds nothing to merge and both
            // builders reach exactly 16,384 x 4 = 65,536 vertices.
            const float x = static_cast<float>(q % 128) * 2.0f, y = static_cast<float>(q / 128) * 2.0f;
            builder.AddQuad(Vec3(x, y + 1, 0), Vec3(x + 1, y + 1, 0), Vec3(x + 1, y, 0), Vec3(x, y, 0), 1.0f);
        }
        ASSERT_EQ(builder.GetVertexCount(), 65536);
        // Exactly full is not yet an overflow; index 65,535 is still valid.
        EXPECT_FALSE(builder.Overflowed());
        builder.AddQuad(Vec3(-5, 1, 0), Vec3(-4, 1, 0), Vec3(-4, 0, 0), Vec3(-5, 0, 0), 1.0f);
        builder.AddConcavePoly({{-9, 0, 0}, {-8, 1, 0}, {-7, 0, 0}}, Vec3(0, 0, -1), Matrix());
        EXPECT_TRUE(builder.Overflowed());
        EXPECT_EQ(builder.GetVertexCount(), 65536);
        EXPECT_EQ(builder.GetIndexCount(), 16384 * 6);
        // This position lies outside the grid, so a welding builder cannot answer with an existing
        // vertex either.
        EXPECT_EQ(builder.AddVertex(MeshVertex({-1, -1, -1}, {}, 0, 0)), -1);
        EXPECT_EQ(MaxIndex(builder.Indices()), 65535);
        auto mesh = builder.CreateMesh(Material(), true);
        EXPECT_EQ(mesh->GetVertexCount(), 65536);
        EXPECT_EQ(mesh->GetTriangleCount(), 32768);
    }
    // Each of the two builders refused a quad and a polygon but logged only its first refusal.
    EXPECT_EQ(log.Count("MeshBuilder: more than 65536 vertices; the rest of the geometry is left out"), 2);

    // A mesh that does not fit is left out whole.
    MeshBuilder nearlyFull;
    // Room is left for two vertices, while the quad mesh needs more. Adding just the part that
    // fits would leave triangles pointing at missing vertices.
    for (int i = 0; i < 65534; ++i) nearlyFull.AddVertex(MeshVertex({static_cast<float>(i), 0, 0}, {}, 0, 0));
    auto quad = QuadMesh(Material());
    nearlyFull.AddMesh(*quad, nullptr);
    EXPECT_EQ(nearlyFull.GetVertexCount(), 65534);
    EXPECT_EQ(nearlyFull.GetIndexCount(), 0);
}

TEST_F(MeshBuilderTest, WeldingSharesOnlyIdenticalVerticesAndBoxFacesPointOut) {
    MeshBuilder welded(true);
    const MeshVertex v({1, 2, 3}, {0, 1, 0}, 0.5f, 0.5f);
    MeshVertex otherNormal = v;
    otherNormal.normal = Vec3(1, 0, 0);
    EXPECT_EQ(welded.AddVertex(v), 0);
    EXPECT_EQ(welded.AddVertex(otherNormal), 1);
    EXPECT_EQ(welded.AddVertex(v), 0);
    MeshVertex notANumber = v;
    // NaN compares unequal to itself, so welding by plain float equality would add a new vertex on
    // each call. The repeated index 2 shows that identical NaN vertices are still shared.
    notANumber.u = std::nanf("");
    EXPECT_EQ(welded.AddVertex(notANumber), 2);
    EXPECT_EQ(welded.AddVertex(notANumber), 2);

    // A rotated box: every face's normal points away from the box's centre.
    for (bool weld : {false, true}) {
        MeshBuilder builder(weld);
        const Matrix place = Matrix::RotationY(0.7f) * Matrix::Translation(Vec3(10, 0, 5));
        builder.AddBox(BoundingBox(Vec3(-1, -2, -3), Vec3(1, 2, 3)), place, 1.0f, true, true);
        // Three faces meet at each corner with different normals, so even the welding builder
        // keeps 6 x 4 = 24 vertices.
        EXPECT_EQ(builder.GetVertexCount(), 24);
        EXPECT_EQ(builder.GetIndexCount(), 36);
        // The box is symmetric about the origin, so the transformed origin is its centre.
        const Vec3 centre = Vec3().Transform(place);
        for (const MeshVertex& vertex : builder.Vertices()) EXPECT_GT(vertex.normal.Dot(vertex.position - centre), 0.0f);
    }
    MeshBuilder open;
    open.AddBox(BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 1)), Matrix(), 1.0f, false, false);
    // With both flags false two of the six faces are left out: 4 x 6 = 24 indices.
    EXPECT_EQ(open.GetIndexCount(), 24);
}

TEST_F(MeshBuilderTest, ConcavePolygonsAreEarClipped) {
    // A square whose fifth point repeats the first within 0.1 is a square.
    std::vector<Vec3> out;
    ASSERT_TRUE(TriangulateConcavePolygon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0.05f, 0, 0}}, Vec3(0, 1, 0), out));
    EXPECT_EQ(out.size(), 6u);

    // An L shape: four triangles covering its area, each clockwise seen from above.
    const std::vector<Vec3> l = {{0, 0, 0}, {0, 0, 20}, {10, 0, 20}, {10, 0, 10}, {20, 0, 10}, {20, 0, 0}};
    // Emptied so that the count of 12 belongs to the L alone.
    out.clear();
    ASSERT_TRUE(TriangulateConcavePolygon(l, Vec3(0, 1, 0), out));
    ASSERT_EQ(out.size(), 12u);
    float area = 0.0f;
    for (std::size_t t = 0; t < out.size(); t += 3) {
        // The same direction as (b - a) x (c - a). For (0,0,0), (0,0,10), (10,0,10) it is
        // (0,100,0): y is positive for clockwise order seen from above, and half the length is the
        // area, 50.
        const Vec3 n = (out[t + 2] - out[t]).Cross(out[t] - out[t + 1]);
        EXPECT_GT(n.y, 0.0f) << "triangle " << t / 3;
        area += 0.5f * n.Length();
    }
    // 20 x 20 less the missing 10 x 10 corner. Together with the winding check this catches
    // overlapping or missing triangles.
    EXPECT_FLOAT_EQ(area, 300.0f);

    // A bow tie and a line are logged and add nothing.
    MeshBuilder builder;
    builder.AddConcavePoly({{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}}, Vec3(0, 1, 0), Matrix());
    builder.AddConcavePoly({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, Vec3(0, 1, 0), Matrix());
    EXPECT_EQ(builder.GetVertexCount(), 0);
    EXPECT_EQ(log.Count("AddConcavePoly: Ignoring invalid polygon"), 2);

    std::vector<Vec3> ring = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 0, 10.05f}, {0, 0, 10}};
    std::vector<int> removed;
    SimplifyPolygon(ring, &removed, 0.1f);
    EXPECT_EQ(ring.size(), 4u);
    // Point 1 lies on the line between its neighbours. Once it is gone, (10, 0, 10) has index 2
    // and is 0.05 from the next point, so it goes too: each entry is an index into the list as
    // already shortened, not into the original.
    EXPECT_EQ(removed, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace rctest
