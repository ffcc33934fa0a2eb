// Draws built from bad data (model files, callers' counts) must never read or write outside
// the buffers: they are refused or trimmed, and say so.

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "render/sw/SwCanvas.h"

namespace swtest {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBackground = 0xFF203040u;

// Each test gets a new 32 x 32 canvas, rasteriser and white texture, so a drawn pixel reads as
// kWhite and state set by one test does not reach the next.
struct SafetyTest : ::testing::Test {
    Canvas canvas{32, 32};
    sw::Rasteriser r;
    TestTexture tex = TestTexture::Solid(kWhite);
    void SetUp() override {
        SetupPixelSpace(r, canvas);
        r.SetShader(shaderid::kSkybox);
        tex.BindAsTex0(r);
    }
};

TEST_F(SafetyTest, IndicesBeyondTheVertexCountSkipTheirTriangles) {
    std::vector<MeshVertexIn> v = {Mesh(0, 0, 0.5f, 0, 0), Mesh(16, 0, 0.5f, 0, 0), Mesh(0, 16, 0.5f, 0, 0),
                                   Mesh(32, 16, 0.5f, 0, 0)};
    // Four records are bound but the draw below declares three, so index 3 lies inside the buffer
    // and is still refused: the limit is the draw's vertex count, not the stream's size.
    BindMesh(r, v);
    // The second triangle names vertex 3 of a three-vertex draw, the third vertex 60000.
    EXPECT_EQ(DrawList(r, {0, 1, 2, 1, 3, 2, 0, 60000, 2}, 3), DrawStatus::kBadIndices);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    // This point lies inside triangle (1, 3, 2), whose row 14 runs from about x = 2 to x = 30, and
    // would be white had the triangle been drawn.
    EXPECT_EQ(canvas.At(20, 14), kBackground);
}

TEST_F(SafetyTest, CountsTheBuffersCannotHoldAreRefused) {
    std::vector<MeshVertexIn> v(3, Mesh(0, 0, 0.5f, 0, 0));
    v[1] = Mesh(16, 0, 0.5f, 0, 0);
    v[2] = Mesh(0, 16, 0.5f, 0, 0);
    BindMesh(r, v);
    const std::vector<std::uint16_t> idx = {0, 1, 2};
    // There are three records and three indices. Four vertices outrun the records; two triangles
    // need six indices as a list and four as a strip.
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 4, 1, false), DrawStatus::kSourceTooShort);
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 3, 2, false), DrawStatus::kIndicesTooShort);
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 3, 2, true), DrawStatus::kIndicesTooShort);
    // A list of 2,147,483,647 triangles needs 6,442,450,941 indices, more than a 32-bit int can
    // hold, and must still come out as too many.
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 3, std::numeric_limits<int>::max(), false), DrawStatus::kIndicesTooShort);
    EXPECT_EQ(r.DrawIndexed(nullptr, 0, 3, 1, false), DrawStatus::kIndicesTooShort);
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 0, 1, false), DrawStatus::kNothingToDraw);
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, -5, 1, false), DrawStatus::kNothingToDraw);
    r.SetMeshStream(nullptr, 0);
    EXPECT_EQ(r.DrawIndexed(idx.data(), 3, 3, 1, false), DrawStatus::kSourceTooShort);
    EXPECT_EQ(canvas.CountNot(kBackground), 0);
}

TEST_F(SafetyTest, MoreVerticesThanOneDrawTransformsAreRefused) {
    // The buffer really holds one vertex more than the limit, so the refusal comes from the limit
    // and not from a short source. The limit itself is accepted, as the second draw shows.
    std::vector<MeshVertexIn> v(sw::kMaxDrawVertices + 1, Mesh(0, 0, 0.5f, 0, 0));
    v[1] = Mesh(16, 0, 0.5f, 0, 0);
    v[2] = Mesh(0, 16, 0.5f, 0, 0);
    BindMesh(r, v);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, sw::kMaxDrawVertices + 1), DrawStatus::kTooManyVertices);
    EXPECT_EQ(canvas.CountNot(kBackground), 0);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, sw::kMaxDrawVertices), DrawStatus::kDrawn);
    EXPECT_GT(canvas.CountNot(kBackground), 0);
}

TEST_F(SafetyTest, LongLineDrawsAreDrawnInPieces) {
    // A strip of 40,000 vertices: the pieces share their end vertex, so the walk has no gap.
    std::vector<LineVertexIn> v;
    for (int i = 0; i < 40000; ++i) v.push_back(Line(static_cast<float>(i % 2 == 0 ? 1 : 30), 5.0f, 0.5f, kWhite));
    // Segment 32767-32768 alone crosses row 20 at x = 10, since its neighbours only run down
    // columns 1 and 30. If the second piece began at vertex 32768, that segment would belong to
    // neither piece.
    v[32767] = Line(1, 20, 0.5f, kWhite);  // the last vertex of the first piece
    v[32768] = Line(30, 20, 0.5f, kWhite);
    // The status reports the split, not a refusal: both pieces are drawn.
    EXPECT_EQ(r.DrawLines(v.data(), static_cast<int>(v.size()), true), DrawStatus::kTooManyVertices);
    EXPECT_EQ(canvas.At(10, 5), kWhite);
    EXPECT_EQ(canvas.At(10, 20), kWhite);  // the segment that spans the two pieces
    // A list keeps whole pairs in each piece.
    Canvas list(32, 32);
    list.Bind(r);
    std::vector<LineVertexIn> pairs(40000, Line(0, 0, 0.5f, kWhite));
    for (int i = 0; i < 40000; i += 2) pairs[i + 1] = Line(0, 0, 0.5f, kWhite);
    // One pair ends the first piece and the next begins the second. Sharing a vertex as strips do
    // would join 32767 to 32768 and draw from (12, 9) to (2, 11), across row 10.
    pairs[32766] = Line(2, 9, 0.5f, kWhite);
    pairs[32767] = Line(12, 9, 0.5f, kWhite);
    pairs[32768] = Line(2, 11, 0.5f, kWhite);
    pairs[32769] = Line(12, 11, 0.5f, kWhite);
    EXPECT_EQ(r.DrawLines(pairs.data(), static_cast<int>(pairs.size()), false), DrawStatus::kTooManyVertices);
    EXPECT_EQ(list.At(5, 9), kWhite);
    EXPECT_EQ(list.At(5, 11), kWhite);
    EXPECT_EQ(list.At(5, 10), kBackground);
}

TEST_F(SafetyTest, NonFiniteAndHugeValuesStayInsideTheTarget) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, 16.0f, 31.9f, -1e30f, 1e30f, inf, -inf, nan, 1e-30f};
    // Every combination of these in positions and texture coordinates, through every shader.
    std::vector<MeshVertexIn> mesh;
    std::vector<LineVertexIn> lines;
    std::vector<Fan2DVertexIn> fan;
    for (float a : values) {
        for (float b : values) {
            // Nine values give 81 pairs, hence 162 mesh records, 162 line records and 81 fan
            // records. Mesh and line counts must stay equal, because one vertex count and one
            // index list serve both streams in the draws below.
            mesh.push_back(Mesh(a, b, 0.5f, b, a, a, b, 1));
            mesh.push_back(Mesh(b, 30, a, a, 1e9f, 0, 1, 0));
            lines.push_back(Line(a, b, 0.5f, kWhite));
            lines.push_back(Line(b, a, b, kWhite));
            fan.push_back(Fan2D(a, b, a, b, 0.5f, b));
        }
    }
    std::vector<std::uint32_t> colours(mesh.size(), 0x80FF00FFu);
    std::vector<UvIn> uv(mesh.size(), UvIn{nan, 1e20f});
    std::vector<std::uint16_t> idx;
    for (std::size_t i = 0; i + 2 < mesh.size(); ++i) {
        idx.insert(idx.end(),
                   {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
    }
    const TestMask mask(4, 4, [](int, int) { return 0xFFFF; });
    for (int shader = 0; shader < 19; ++shader) {
        SCOPED_TRACE(shader);
        r.SetShader(shader);
        r.SetLightmap(&tex.levels[0]);
        r.SetMask(&mask.level);
        BindMesh(r, mesh);
        BindLines(r, lines);
        r.SetColourStream(colours.data(), colours.size() * 4);
        r.SetLightmapUvStream(uv.data(), uv.size() * 8);
        r.SetEyePos(Vec3(nan, 0, 0));
        DrawList(r, idx, static_cast<int>(lines.size()));
        // Read as a strip, n indices make n - 2 triangles: 480 give 478.
        r.DrawIndexed(idx.data(), idx.size(), static_cast<int>(lines.size()), static_cast<int>(idx.size()) - 2, true);
        for (std::size_t i = 0; i + 4 <= fan.size(); i += 4) r.DrawFan2D(&fan[i], 4);
        r.DrawLines(lines.data(), static_cast<int>(lines.size()), true);
    }
    // The draws' results are ignored; what is checked is that no depth ends up above 2^24 unless
    // it is the far mark.
    for (std::uint32_t d : canvas.depth) EXPECT_TRUE(d == kFarDepth || d <= 16777216u);
}

TEST_F(SafetyTest, AViewportLargerThanTheTargetDrawsOnlyInsideTheTarget) {
    // A viewport changed without the target following it (a resize before the reset).
    Canvas small(16, 8);
    r.SetTarget({small.colour.data(), 16, small.depth.data(), 16, 16, 8});
    r.SetViewport(64, 64);
    r.SetTransforms(Matrix(), PixelToClip(64, 64));
    // The triangle reaches 64 pixels along both axes and so covers the whole 16 x 8 target: all
    // 128 pixels must change.
    std::vector<MeshVertexIn> v = {Mesh(0, 0, 0.5f, 0, 0), Mesh(64, 0, 0.5f, 0, 0), Mesh(0, 64, 0.5f, 0, 0)};
    BindMesh(r, v);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kDrawn);
    std::vector<LineVertexIn> line = {Line(0, 7, 0.5f, kWhite), Line(60, 7, 0.5f, kWhite), Line(2, 0, 0.5f, kWhite),
                                      Line(2, 60, 0.5f, kWhite)};
    r.DrawLines(line.data(), 4, false);
    EXPECT_EQ(small.CountNot(kBackground), 16 * 8);
    // A target whose pitch is narrower than its width is no target.
    r.SetTarget({small.colour.data(), 8, small.depth.data(), 16, 16, 8});
    EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kNothingToDraw);
}

TEST_F(SafetyTest, MisalignedUserRecordsAreRead) {
    // User arrays of the 2-D fan need not be aligned.
    std::vector<std::uint8_t> bytes(3 * sizeof(Fan2DVertexIn) + 1);
    const Fan2DVertexIn fan[3] = {Fan2D(0, 0, 0, 0), Fan2D(16, 0, 0, 0), Fan2D(0, 16, 0, 0)};
    // Starting at byte 1 puts the floats at an odd address, so the records go in by memcpy and the
    // rasteriser has to read them without assuming alignment.
    std::memcpy(bytes.data() + 1, fan, sizeof fan);
    r.SetShader(shaderid::kSprite2D);
    EXPECT_EQ(r.DrawFan2D(bytes.data() + 1, 3), DrawStatus::kDrawn);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
}

}  // namespace
}  // namespace swtest
