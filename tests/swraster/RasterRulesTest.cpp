// Exact-pixel rules of the software rasteriser: the area rule, mip choice, sub-spans, coverage,
// depth, alpha tests, blends, fans, shaders that draw nothing, clipping and lines.

#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "render/sw/SwCanvas.h"

namespace swtest {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBackground = 0xFF203040u;

// A rasteriser drawing into the canvas in pixel space through `shader`, tex0 bound.
void SetupWith(sw::Rasteriser& r, Canvas& canvas, const TestTexture& tex0, int shader = shaderid::kSkybox) {
    SetupPixelSpace(r, canvas);
    r.SetShader(shader);
    tex0.BindAsTex0(r);
}

// A 2-D fan drawn with the sprite shader (alpha-tested texture without depth).
DrawStatus DrawSprite(sw::Rasteriser& r, const std::vector<Fan2DVertexIn>& fan) {
    r.SetShader(shaderid::kSprite2D);
    return r.DrawFan2D(fan.data(), static_cast<int>(fan.size()));
}

TEST(SwRasterRules, TwiceAreaOfOneTenthIsTheSmallestDrawn) {
    // A sliver one sixty-fourth of a pixel wide over pixel column 0; its height sets the
    // twice-area exactly (0.09 and 0.1 in float after projection).
    const struct {
        float height;
        bool drawn;
    } cases[] = {{5.76f, false}, {6.4f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Canvas canvas(8, 16);
        sw::Rasteriser r;
        const TestTexture tex = TestTexture::Solid(kWhite);
        SetupWith(r, canvas, tex);
        EXPECT_EQ(DrawSprite(r, {Fan2D(0.4921875f, 0, 0, 0), Fan2D(0.5078125f, 0, 0, 0), Fan2D(0.5f, c.height, 0, 0)}),
                  DrawStatus::kDrawn);
        EXPECT_EQ(canvas.At(0, 0), c.drawn ? kWhite : kBackground);
        EXPECT_EQ(canvas.At(0, 3), c.drawn ? kWhite : kBackground);
        EXPECT_EQ(canvas.CountNot(kBackground), c.drawn ? 6 : 0);  // rows 0..5 of column 0
    }
}

TEST(SwRasterRules, CounterClockwiseTrianglesAreCulled) {
    Canvas canvas(16, 16);
    sw::Rasteriser r;
    const TestTexture tex = TestTexture::Solid(kWhite);
    SetupWith(r, canvas, tex);
    DrawSprite(r, {Fan2D(0, 0, 0, 0), Fan2D(0, 10, 0, 0), Fan2D(10, 0, 0, 0)});
    EXPECT_EQ(canvas.CountNot(kBackground), 0);
    DrawSprite(r, {Fan2D(0, 0, 0, 0), Fan2D(10, 0, 0, 0), Fan2D(0, 10, 0, 0)});
    EXPECT_GT(canvas.CountNot(kBackground), 0);
}

TEST(SwRasterRules, MipLevelFollowsTexelToScreenAreaRatio) {
    // Level i of the texture is one solid colour; the triangle covers a twice-area of 1024
    // pixels and its texture coordinates stretch u to give the ratio.
    const std::uint32_t levelColour[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                                         0xFF000005u, 0xFF000006u, 0xFF000007u};
    const TestTexture tex(64, 64, 7, [&](int level, int, int) { return levelColour[level]; });
    const struct {
        float ratio;
        int level;
    } cases[] = {{1.0f, 0}, {2.9f, 0}, {3.0f, 1}, {11.9f, 1}, {12.0f, 2}, {48.0f, 3}, {1.0e9f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        Canvas canvas(64, 64);
        sw::Rasteriser r;
        SetupWith(r, canvas, tex);
        // Screen (0,0) (32,0) (0,32); texels (0,0) (32 ratio, 0) (0, 32).
        const float u1 = 32.0f * c.ratio / 64.0f;
        DrawSprite(r, {Fan2D(0, 0, 0, 0), Fan2D(32, 0, u1, 0), Fan2D(0, 32, 0, 0.5f)});
        EXPECT_EQ(canvas.At(4, 4), levelColour[c.level]);
    }
}

TEST(SwRasterRules, SpanOf70PixelsIsCutInto32_32_6WithExactCoordinatesAtTheCuts) {
    // A quad from x 0 to 70 whose right side lies four times deeper: u is perspective-correct
    // at pixels 0, 32 and 64 (and at 70, the end of the last sub-span) and linear between.
    // One triangle, so that the row is one span: its left edge is x = 0 and its right edge
    // crosses row 0's centre at x 69.65, giving pixels 0..69.
    Canvas canvas(128, 128);
    sw::Rasteriser r;
    const TestTexture tex(256, 4, 1, [](int, int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x); });
    SetupWith(r, canvas, tex);
    std::vector<sw::SubSpan> trace;
    r.SetSubSpanTrace(&trace);
    DrawSprite(r, {Fan2D(0, 0, 0, 0, 0.5f, 1.0f), Fan2D(70, 0, 1, 0, 0.5f, 0.25f), Fan2D(0, 100, 0, 1, 0.5f, 1.0f)});

    // The true u (texels) at screen x.
    const auto trueU = [](double x) { return 256.0 * 0.25 * (x / 70.0) / (1.0 - 0.75 * (x / 70.0)); };
    std::vector<sw::SubSpan> row0;
    for (const sw::SubSpan& s : trace) {
        if (s.y == 0) row0.push_back(s);
    }
    ASSERT_EQ(row0.size(), 3u);
    const int starts[] = {0, 32, 64};
    const int counts[] = {32, 32, 6};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row0[i].x, starts[i]);
        EXPECT_EQ(row0[i].count, counts[i]);
        EXPECT_NEAR(static_cast<double>(row0[i].u), trueU(starts[i] + 0.5) * 4096.0, 2.0);
        // The step lands on the exact value at the sub-span's end.
        const double end = static_cast<double>(row0[i].u) + static_cast<double>(row0[i].du) * counts[i];
        EXPECT_NEAR(end, trueU(starts[i] + counts[i] + 0.5) * 4096.0, 2.0 + counts[i]);
    }
    // Between the cuts the coordinate is linear, visibly off the perspective curve.
    const double mid = static_cast<double>(row0[0].u) + 16.0 * static_cast<double>(row0[0].du);
    EXPECT_GT(std::fabs(mid - trueU(16.5) * 4096.0), 4096.0);
    // The pixels at the cuts sample the exact texel.
    for (int x : {0, 32, 64}) EXPECT_EQ(canvas.At(x, 0) & 0xFF, static_cast<std::uint32_t>(trueU(x + 0.5))) << x;
    EXPECT_NE(canvas.At(69, 0), kBackground);
    EXPECT_EQ(canvas.At(70, 0), kBackground);
}

TEST(SwRasterRules, AxisAlignedQuadCoversExactlyItsPixels) {
    Canvas canvas(16, 16);
    sw::Rasteriser r;
    const TestTexture tex = TestTexture::Solid(kWhite);
    SetupWith(r, canvas, tex);
    DrawSprite(r, {Fan2D(2, 3, 0, 0), Fan2D(12, 3, 0, 0), Fan2D(12, 9, 0, 0), Fan2D(2, 9, 0, 0)});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 3 && y < 9;
            EXPECT_EQ(canvas.At(x, y), inside ? kWhite : kBackground) << x << "," << y;
        }
    }
}

TEST(SwRasterRules, TrianglesSharingEdgesCoverEveryPixelOnce) {
    // A mesh of irregular triangles drawn with "frame x texture x 2" and a texel of 64: a pixel
    // drawn once halves (alpha 255 becomes 127), twice quarters, never stays.
    Canvas canvas(48, 48, 0xFF808080u);
    sw::Rasteriser r;
    SetupPixelSpace(r, canvas);
    r.SetShader(shaderid::kTerrainLightmap1);
    const TestTexture tex = TestTexture::Solid(0x40404040u);
    tex.BindAsTex0(r);
    std::vector<LineVertexIn> v;
    const int n = 5;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float jitterX = (i > 0 && i < n) ? std::sin(static_cast<float>(i * 7 + j * 3)) * 2.7f : 0.0f;
            const float jitterY = (j > 0 && j < n) ? std::cos(static_cast<float>(i * 5 + j * 11)) * 2.3f : 0.0f;
            v.push_back(
                Line(4.0f + 8.0f * static_cast<float>(i) + jitterX, 4.0f + 8.0f * static_cast<float>(j) + jitterY, 0.5f, 0));
        }
    }
    std::vector<std::uint16_t> idx;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const auto a = static_cast<std::uint16_t>(j * (n + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + n + 1);
            const auto d = static_cast<std::uint16_t>(c + 1);
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    }
    BindLines(r, v);
    EXPECT_EQ(DrawList(r, idx, static_cast<int>(v.size())), DrawStatus::kDrawn);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 4 && x < 44 && y >= 4 && y < 44;
            EXPECT_EQ(canvas.At(x, y), inside ? 0x7F404040u : 0xFF808080u) << x << "," << y;
        }
    }
}

// A quad in pixel space at depth z, drawn with the terrain shader (textured x colour).
void DrawTerrainQuad(sw::Rasteriser& r, float x0, float y0, float x1, float y1, float z, std::uint32_t colour) {
    std::vector<LineVertexIn> v = {Line(x0, y0, z, colour), Line(x1, y0, z, colour), Line(x1, y1, z, colour),
                                   Line(x0, y1, z, colour)};
    BindLines(r, v);
    r.SetShader(shaderid::kTerrain);
    DrawList(r, {0, 1, 2, 0, 2, 3}, 4);
    r.SetLineStream(nullptr, 0);
}

TEST(SwRasterRules, DepthTestPassesNearerOrEqualAndWritesDepth) {
    Canvas canvas(16, 16);
    sw::Rasteriser r;
    SetupPixelSpace(r, canvas);
    const TestTexture tex = TestTexture::Solid(kWhite);
    tex.BindAsTex0(r);
    DrawTerrainQuad(r, 0, 0, 8, 8, 0.5f, 0xFF808080u);
    EXPECT_EQ(canvas.DepthAt(3, 3), 8388608u);  // 0.5 x 2^24
    const std::uint32_t grey = canvas.At(3, 3);
    DrawTerrainQuad(r, 0, 0, 8, 8, 0.75f, 0xFF404040u);  // behind: rejected
    EXPECT_EQ(canvas.At(3, 3), grey);
    DrawTerrainQuad(r, 0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);  // equal: passes
    EXPECT_NE(canvas.At(3, 3), grey);
    DrawTerrainQuad(r, 0, 0, 8, 8, 0.25f, 0xFF000000u);  // nearer: passes and writes
    EXPECT_EQ(canvas.At(3, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.DepthAt(3, 3), 4194304u);
    EXPECT_EQ(canvas.At(12, 12), kBackground);
    EXPECT_EQ(canvas.DepthAt(12, 12), kFarDepth);
}

// Filler arithmetic on flat-coloured quads, from the fixed-point formulas.
TEST(SwRasterRules, FillerArithmetic) {
    const std::uint32_t texel = Argb(255, 200, 100, 50);
    const struct {
        const char* name;
        int shader;
        std::uint32_t tex;
        std::uint32_t colour;  // vertex colour (alpha also for the blends)
        std::uint32_t light;   // lightmap texel
        std::uint32_t frame;
        std::uint32_t expected;
    } cases[] = {
        // texel x colour / 256: 255 x 128 / 256 = 127
        {"x colour", shaderid::kTerrain, texel, 0x80808080u, 0, 0, Argb(127, 100, 50, 25)},
        {"x colour full", shaderid::kTerrain, texel, 0xFFFFFFFFu, 0, 0, Argb(254, 199, 99, 49)},
        // texel x colour / 128, saturated
        {"x colour x 2", shaderid::kModelVertexLit, texel, 0x80808080u, 0, 0, Argb(255, 200, 100, 50)},
        {"x colour x 2 saturates", shaderid::kModelVertexLit, texel, 0xFFC0C0C0u, 0, 0, Argb(255, 255, 150, 75)},
        // texel x lightmap / 128, saturated
        {"x lightmap x 2", shaderid::kModelLightmap, texel, 0, Argb(128, 192, 64, 255), 0, Argb(255, 255, 50, 99)},
        // frame x texel / 128
        {"frame x texture x 2", shaderid::kTerrainLightmap1, Argb(128, 128, 64, 255), 0, 0, Argb(100, 100, 100, 100),
         Argb(100, 100, 50, 199)},
        // frame + (texel - frame) x alpha / 256
        {"vertex alpha", shaderid::kWater, texel, 0x80FFFFFFu, 0, Argb(0, 0, 200, 0), Argb(127, 100, 150, 25)},
        {"vertex alpha 0", shaderid::kWater, texel, 0x00FFFFFFu, 0, Argb(1, 2, 3, 4), Argb(1, 2, 3, 4)},
        // frame + (texel - frame) x texel alpha x vertex alpha / 65536 (in steps of 1/16384)
        {"texel x vertex alpha", shaderid::kSprite3D, Argb(128, 200, 0, 100), 0xFFFFFFFFu, 0, Argb(0, 0, 200, 0),
         Argb(63, 99, 100, 49)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8, c.frame);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(c.shader);
        const TestTexture tex = TestTexture::Solid(c.tex);
        tex.BindAsTex0(r);
        const TestTexture light = TestTexture::Solid(c.light);
        r.SetLightmap(&light.levels[0]);
        const std::vector<std::uint16_t> quad = {0, 1, 2, 0, 2, 3};
        const float z = 0.5f;
        std::vector<MeshVertexIn> mesh = {Mesh(0, 0, z, 0, 0), Mesh(8, 0, z, 0, 0), Mesh(8, 8, z, 0, 0), Mesh(0, 8, z, 0, 0)};
        std::vector<std::uint32_t> colours(4, c.colour);
        std::vector<UvIn> uv(4, UvIn{0, 0});
        std::vector<LineVertexIn> lines;
        for (const MeshVertexIn& m : mesh) lines.push_back(Line(m.x, m.y, m.z, c.colour));
        std::vector<Fan3DVertexIn> fan;
        for (const MeshVertexIn& m : mesh) fan.push_back(Fan3D(m.x, m.y, m.z, c.colour, 0, 0));
        BindMesh(r, mesh);
        BindLines(r, lines);
        r.SetColourStream(colours.data(), colours.size() * 4);
        r.SetLightmapUvStream(uv.data(), uv.size() * 8);
        if (c.shader == shaderid::kSprite3D) {
            EXPECT_EQ(r.DrawFan3D(fan.data(), 4), DrawStatus::kDrawn);
        } else {
            EXPECT_EQ(DrawList(r, quad, 4), DrawStatus::kDrawn);
        }
        // Off the diagonal: a pixel centre on an edge shared by two triangles is drawn by both.
        EXPECT_EQ(canvas.At(6, 2), c.expected) << std::hex << canvas.At(6, 2);
    }
}

TEST(SwRasterRules, LightingOfLitMeshVertices) {
    // White texel x lit colour / 256: the colour comes out as floor(colour x 255 / 256).
    const struct {
        Vec3 normal;
        Vec3 diffuse;
        Vec3 ambient;
        int red;
    } cases[] = {
        {{0, 0, 1}, {1, 1, 1}, {0, 0, 0}, 254},                 // facing the light: d = 1
        {{0, 0, -1}, {1, 1, 1}, {0.2f, 0.2f, 0.2f}, 50},        // facing away: ambient x 255 = 51
        {{0, 0.6f, 0.8f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 101},  // d 0.8 x 127.5 = 102
        {{0, 0, 3}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 254},        // normalised, limited to 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.red);
        Canvas canvas(8, 8);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(shaderid::kModel);
        r.SetLightVector(Vec3(0, 0, 1));
        r.SetDiffuse(c.diffuse);
        r.SetAmbient(c.ambient);
        const TestTexture tex = TestTexture::Solid(kWhite);
        tex.BindAsTex0(r);
        const Vec3 n = c.normal;
        std::vector<MeshVertexIn> mesh = {Mesh(0, 0, 0.5f, 0, 0, n.x, n.y, n.z), Mesh(8, 0, 0.5f, 0, 0, n.x, n.y, n.z),
                                          Mesh(8, 8, 0.5f, 0, 0, n.x, n.y, n.z), Mesh(0, 8, 0.5f, 0, 0, n.x, n.y, n.z)};
        BindMesh(r, mesh);
        DrawList(r, {0, 1, 2, 0, 2, 3}, 4);
        EXPECT_EQ(ChannelR(canvas.At(6, 2)), c.red);
        EXPECT_EQ(ChannelA(canvas.At(6, 2)), 254);  // material alpha 255
    }
}

TEST(SwRasterRules, ReflectionCoordinatesOfWater) {
    // A level water quad (normal up) seen from far away in four directions and from straight
    // above: the reflected view ray r picks the texel at ((r.x + 1) / 2, (r.z + 1) / 2). The
    // sky picture's quadrants have their own colours; blending at alpha 255 over black turns
    // 255 into 254.
    const TestTexture sky(64, 64, 1, [](int, int x, int y) {
        return 0xFF000000u | (x < 32 ? 0x0000FFu : 0x00FF00u) | (y < 32 ? 0x000000u : 0xFF0000u);
    });
    const struct {
        const char* name;
        Vec3 eye;
        std::uint32_t expected;
    } cases[] = {
        {"from high above", {-100, 1000, -100}, 0xFFFEFE00u},  // r = (0.1, 1, 0.1)
        {"from -x -z", {-1000, 0, -1000}, 0xFFFEFE00u},        // r.x, r.z > 0
        {"from +x +z", {1000, 0, 1000}, 0xFF0000FEu},          // r.x, r.z < 0
        {"from +x -z", {1000, 0, -1000}, 0xFFFE00FEu},         // r.x < 0, r.z > 0
        {"from -x +z", {-1000, 0, 1000}, 0xFF00FE00u},         // r.x > 0, r.z < 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8, 0xFF000000u);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(shaderid::kWater);
        r.SetEyePos(c.eye);
        sky.BindAsTex0(r);
        std::vector<MeshVertexIn> mesh;
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 8.0f}, {0.0f, 8.0f}}) {
            mesh.push_back(Mesh(x, y, 0.5f, 0, 0, 0, 1, 0));
        }
        std::vector<std::uint32_t> colours(4, 0xFFFFFFFFu);
        BindMesh(r, mesh);
        r.SetColourStream(colours.data(), 16);
        DrawList(r, {0, 1, 2, 0, 2, 3}, 4);
        EXPECT_EQ(canvas.At(4, 4), c.expected) << std::hex << canvas.At(4, 4);
    }
}

TEST(SwRasterRules, AlphaTested127LeavesColourAndDepthAlone) {
    // Texel 0 has alpha 127, texel 1 alpha 128; the left half of the quad samples texel 0.
    const TestTexture tex(2, 1, 1, [](int, int x, int) { return x == 0 ? Argb(127, 255, 255, 255) : Argb(128, 255, 255, 255); });
    const TestTexture light = TestTexture::Solid(kWhite);
    const struct {
        const char* name;
        int shader;
        bool writesDepth;
    } cases[] = {
        {"alpha-tested x colour", shaderid::kModel, true},
        {"alpha-tested x colour x 2", shaderid::kModelVertexLit, true},
        {"alpha-tested x lightmap x 2", shaderid::kModelLightmap, true},
        {"alpha-tested without depth", shaderid::kSprite2D, false},
    };
    const std::uint32_t depthBefore = 0x00800000u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 2, kBackground, depthBefore);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(c.shader);
        tex.BindAsTex0(r, true);
        r.SetLightmap(&light.levels[0]);
        r.SetLightVector(Vec3(0, 0, -1));
        std::vector<MeshVertexIn> mesh = {Mesh(0, 0, 0.25f, 0, 0), Mesh(8, 0, 0.25f, 1, 0), Mesh(8, 2, 0.25f, 1, 0),
                                          Mesh(0, 2, 0.25f, 0, 0)};
        std::vector<std::uint32_t> colours(4, kWhite);
        std::vector<UvIn> uv(4, UvIn{0, 0});
        BindMesh(r, mesh);
        r.SetColourStream(colours.data(), 16);
        r.SetLightmapUvStream(uv.data(), 32);
        if (c.shader == shaderid::kSprite2D) {
            const std::vector<Fan2DVertexIn> fan = {Fan2D(0, 0, 0, 0, 0.25f), Fan2D(8, 0, 1, 0, 0.25f), Fan2D(8, 2, 1, 0, 0.25f),
                                                    Fan2D(0, 2, 0, 0, 0.25f)};
            r.DrawFan2D(fan.data(), 4);
        } else {
            DrawList(r, {0, 1, 2, 0, 2, 3}, 4);
        }
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(x);
            if (x < 4) {
                EXPECT_EQ(canvas.At(x, 1), kBackground);
                EXPECT_EQ(canvas.DepthAt(x, 1), depthBefore);
            } else {
                EXPECT_NE(canvas.At(x, 1), kBackground);
                EXPECT_EQ(canvas.DepthAt(x, 1), c.writesDepth ? 0x00400000u : depthBefore);
            }
        }
    }
}

TEST(SwRasterRules, WaterOfVertexAlphaZeroLeavesTheFrame) {
    const TestTexture tex(8, 8, 1, [](int, int x, int y) { return Argb(255, x * 30, y * 30, 77); });
    const struct {
        std::uint32_t vertexColour;
        float waterAlpha;
        bool changes;
    } cases[] = {{0x00FFFFFFu, 1.0f, false}, {0xFFFFFFFFu, 0.0f, false}, {0xFFFFFFFFu, 1.0f, true}};
    for (const auto& c : cases) {
        Canvas canvas(16, 16);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(shaderid::kWater);
        r.SetWaterAlpha(c.waterAlpha);
        tex.BindAsTex0(r);
        std::vector<MeshVertexIn> mesh = {Mesh(0, 0, 0.5f, 0, 0, 0, 1, 0), Mesh(16, 0, 0.5f, 0, 0, 0, 1, 0),
                                          Mesh(16, 16, 0.5f, 0, 0, 0, 1, 0), Mesh(0, 16, 0.5f, 0, 0, 0, 1, 0)};
        std::vector<std::uint32_t> colours(4, c.vertexColour);
        BindMesh(r, mesh);
        r.SetColourStream(colours.data(), 16);
        EXPECT_EQ(DrawList(r, {0, 1, 2, 0, 2, 3}, 4), DrawStatus::kDrawn);
        EXPECT_EQ(canvas.CountNot(kBackground), c.changes ? 256 : 0);
        EXPECT_EQ(canvas.DepthAt(5, 5), kFarDepth);  // blends never write depth
    }
}

TEST(SwRasterRules, FanOfTenDrawsEightTrianglesAndElevenNothing) {
    const TestTexture tex = TestTexture::Solid(kWhite);
    for (int count : {10, 11}) {
        SCOPED_TRACE(count);
        Canvas canvas(64, 64);
        sw::Rasteriser r;
        SetupWith(r, canvas, tex);
        std::vector<Fan2DVertexIn> fan;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            fan.push_back(Fan2D(32.0f + 28.0f * std::cos(a), 32.0f + 28.0f * std::sin(a), 0, 0));
        }
        const DrawStatus status = DrawSprite(r, fan);
        if (count == 11) {
            EXPECT_EQ(status, DrawStatus::kFanTooLarge);
            EXPECT_EQ(canvas.CountNot(kBackground), 0);
            continue;
        }
        EXPECT_EQ(status, DrawStatus::kDrawn);
        // The centroid of every triangle (0, i, i + 1) is drawn; the last edge's outside is not.
        for (int i = 1; i + 1 < count; ++i) {
            const float cx = (fan[0].x + fan[i].x + fan[i + 1].x) / 3.0f;
            const float cy = (fan[0].y + fan[i].y + fan[i + 1].y) / 3.0f;
            EXPECT_EQ(canvas.At(static_cast<int>(cx), static_cast<int>(cy)), kWhite) << i;
        }
        EXPECT_EQ(canvas.At(1, 1), kBackground);
    }
}

TEST(SwRasterRules, ShadersAndMissingTexturesThatDrawNothing) {
    const TestTexture tex = TestTexture::Solid(kWhite);
    const TestMask mask(4, 4, [](int, int) { return 0xFFFF; });
    const struct {
        const char* name;
        int shader;
        bool tex0, lightmap, mask;
    } cases[] = {
        {"heightmap", shaderid::kHeightmap, true, true, true},
        {"corona", shaderid::kCorona, true, true, true},
        {"copytexture", shaderid::kCopyTexture, true, true, true},
        {"line2d triangles", shaderid::kLine2D, true, true, true},
        {"no shader", -1, true, true, true},
        {"model without tex0", shaderid::kModel, false, true, true},
        {"lightmapped without lightmap", shaderid::kModelLightmap, true, false, true},
        {"terrain_lmap0 without lightmap", shaderid::kTerrainLightmap0, true, false, true},
        {"region without mask", shaderid::kRegion, true, true, false},
        {"sprite without tex0", shaderid::kSprite2D, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(c.shader);
        if (c.tex0) tex.BindAsTex0(r);
        if (c.lightmap) r.SetLightmap(&tex.levels[0]);
        if (c.mask) r.SetMask(&mask.level);
        std::vector<MeshVertexIn> mesh = {Mesh(0, 0, 0.5f, 0, 0), Mesh(16, 0, 0.5f, 0, 0), Mesh(16, 16, 0.5f, 0, 0)};
        std::vector<LineVertexIn> lines = {Line(0, 0, 0.5f, kWhite), Line(16, 0, 0.5f, kWhite), Line(16, 16, 0.5f, kWhite)};
        std::vector<std::uint32_t> colours(3, kWhite);
        std::vector<UvIn> uv(3, UvIn{0, 0});
        BindMesh(r, mesh);
        BindLines(r, lines);
        r.SetColourStream(colours.data(), 12);
        r.SetLightmapUvStream(uv.data(), 24);
        const std::vector<Fan2DVertexIn> fan = {Fan2D(0, 0, 0, 0), Fan2D(16, 0, 0, 0), Fan2D(16, 16, 0, 0)};
        EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kNothingToDraw);
        EXPECT_EQ(r.DrawFan2D(fan.data(), 3), DrawStatus::kNothingToDraw);
        EXPECT_EQ(canvas.CountNot(kBackground), 0);
        EXPECT_EQ(canvas.DepthAt(8, 2), kFarDepth);
    }
}

TEST(SwRasterRules, MaskedFillerDrawsInsideTheMaskOnly) {
    // Mask 8 x 1 over the quad's width: texels of 0x7FFF and up draw, 0x7FFE does not, and the
    // coordinates beyond the mask (not wrapped) never draw.
    const TestMask mask(8, 1, [](int x, int) -> std::uint16_t { return x % 2 == 0 ? 0x7FFF : 0x7FFE; });
    const TestTexture tex = TestTexture::Solid(kWhite);
    Canvas canvas(32, 4);
    sw::Rasteriser r;
    SetupPixelSpace(r, canvas);
    r.SetShader(shaderid::kRegion);
    tex.BindAsTex0(r);
    r.SetMask(&mask.level);
    // Mask u = (x - 8) / 8: pixels 0..7 lie below 0, 8..15 map texels 0..7, 16.. beyond.
    Matrix toMask;
    toMask.m[0][0] = 1.0f / 16.0f;
    toMask.m[3][0] = -0.5f;
    toMask.m[1][1] = 0.0f;
    r.SetWorldToMaskUv(toMask);
    std::vector<LineVertexIn> v = {Line(0, 0, 0.5f, kWhite), Line(32, 0, 0.5f, kWhite), Line(32, 4, 0.5f, kWhite),
                                   Line(0, 4, 0.5f, kWhite)};
    BindLines(r, v);
    DrawList(r, {0, 1, 2, 0, 2, 3}, 4);
    for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 8 && x < 24 && ((x - 8) / 2) % 2 == 0;
        EXPECT_EQ(canvas.At(x, 2) != kBackground, inside) << x;
    }
    EXPECT_EQ(canvas.DepthAt(10, 2), kFarDepth);  // test, no write
}

TEST(SwRasterRules, ClippedGeometryFillsExactlyTheViewport) {
    // A triangle far larger than the screen, a strip quad crossing every edge, and a triangle
    // through the near plane: clipping leaves the covered pixels and nothing outside.
    const TestTexture tex = TestTexture::Solid(kWhite);
    Canvas canvas(32, 24);
    sw::Rasteriser r;
    SetupWith(r, canvas, tex);
    std::vector<MeshVertexIn> big = {Mesh(-500, -400, 0.5f, 0, 0), Mesh(900, -400, 0.5f, 0, 0), Mesh(-500, 900, 0.5f, 0, 0)};
    BindMesh(r, big);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kDrawn);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);

    // Strip: the odd triangle's swapped order keeps it clockwise.
    Canvas strip(32, 24);
    strip.Bind(r);
    std::vector<MeshVertexIn> quad = {Mesh(-10, -10, 0.5f, 0, 0), Mesh(50, -10, 0.5f, 0, 0), Mesh(-10, 40, 0.5f, 0, 0),
                                      Mesh(50, 40, 0.5f, 0, 0)};
    BindMesh(r, quad);
    const std::uint16_t stripIdx[] = {0, 1, 2, 3};
    EXPECT_EQ(r.DrawIndexed(stripIdx, 4, 4, 2, true), DrawStatus::kDrawn);
    EXPECT_EQ(strip.CountNot(kWhite), 0);

    // Perspective: a floor running from behind the eye into the distance covers the lower
    // part of the screen only, and depth stays within 0..1.
    Canvas floor(32, 24);
    floor.Bind(r);
    r.SetTransforms(Matrix(), Perspective(1.2f, 32.0f / 24.0f, 1.0f, 1000.0f));
    std::vector<MeshVertexIn> ground = {Mesh(-100, -10, -50, 0, 0), Mesh(100, -10, -50, 0, 0), Mesh(100, -10, 500, 0, 0),
                                        Mesh(-100, -10, 500, 0, 0)};
    BindMesh(r, ground);
    EXPECT_EQ(DrawList(r, {0, 3, 2, 0, 2, 1}, 4), DrawStatus::kDrawn);
    EXPECT_EQ(floor.At(16, 2), kBackground);
    EXPECT_EQ(floor.At(16, 23), kWhite);
    EXPECT_EQ(floor.At(0, 23), kWhite);
    for (std::uint32_t d : floor.depth) EXPECT_TRUE(d == kFarDepth || d <= 16777216u);
}

TEST(SwRasterRules, EverythingOutsideOnePlaneIsCulled) {
    const TestTexture tex = TestTexture::Solid(kWhite);
    Canvas canvas(16, 16);
    sw::Rasteriser r;
    SetupWith(r, canvas, tex);
    std::vector<MeshVertexIn> left = {Mesh(-30, 0, 0.5f, 0, 0), Mesh(-1, 0, 0.5f, 0, 0), Mesh(-1, 16, 0.5f, 0, 0)};
    BindMesh(r, left);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kCulled);
    std::vector<MeshVertexIn> behind = {Mesh(0, 0, -0.5f, 0, 0), Mesh(16, 0, -0.5f, 0, 0), Mesh(16, 16, -0.5f, 0, 0)};
    BindMesh(r, behind);
    EXPECT_EQ(DrawList(r, {0, 1, 2}, 3), DrawStatus::kCulled);
    EXPECT_EQ(canvas.CountNot(kBackground), 0);
}

TEST(SwRasterRules, Lines) {
    using Pixels = std::set<std::pair<int, int>>;
    const struct {
        const char* name;
        float x0, y0, x1, y1;
        Pixels expected;
    } cases[] = {
        {"single point", 10.4f, 5, 10.4f, 5, {}},
        {"horizontal 0 to 10", 0, 0, 10, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"backwards", 4, 2, 0, 2, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
        {"vertical", 3, 1, 3, 6, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"steep up", 1, 6, 3, 0, {{1, 6}, {1, 5}, {2, 4}, {2, 3}, {2, 2}, {3, 1}}},
        {"rounded ends", 1.6f, 2.4f, 4.4f, 2.4f, {{2, 2}, {3, 2}}},
        {"off the right edge", 12, 7, 40, 7, {{12, 7}, {13, 7}, {14, 7}}},
        {"off the left edge", -20, 3, 2, 3, {{0, 3}, {1, 3}}},
        {"outside", -20, 3, -2, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 8, kBackground, 0x12345678u);
        sw::Rasteriser r;
        SetupPixelSpace(r, canvas);
        r.SetShader(shaderid::kLine2D);
        std::vector<LineVertexIn> v = {Line(c.x0, c.y0, 0.5f, 0xFF00FF00u), Line(c.x1, c.y1, 0.5f, 0xFFFF0000u)};
        r.DrawLines(v.data(), 2, false);
        Pixels drawn;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if (canvas.At(x, y) == kBackground) continue;
                EXPECT_EQ(canvas.At(x, y), 0xFF00FF00u);  // the first vertex's colour
                drawn.insert({x, y});
            }
        }
        EXPECT_EQ(drawn, c.expected);
        for (std::uint32_t d : canvas.depth) EXPECT_EQ(d, 0x12345678u);
    }
}

TEST(SwRasterRules, LineStripsAndListsPairVertices) {
    Canvas canvas(16, 8);
    sw::Rasteriser r;
    SetupPixelSpace(r, canvas);
    std::vector<LineVertexIn> v = {Line(0, 0, 0.5f, kWhite), Line(4, 0, 0.5f, kWhite), Line(4, 4, 0.5f, kWhite),
                                   Line(8, 4, 0.5f, kWhite)};
    r.DrawLines(v.data(), 4, true);  // three segments
    EXPECT_EQ(canvas.CountNot(kBackground), 12);
    Canvas list(16, 8);
    list.Bind(r);
    r.DrawLines(v.data(), 4, false);  // 0-1 and 2-3
    EXPECT_EQ(list.CountNot(kBackground), 8);
    EXPECT_EQ(list.At(4, 2), kBackground);
}

}  // namespace
}  // namespace swtest
