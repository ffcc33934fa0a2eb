// The plain colour lanes are the reference for the SSE2 ones: both must give the same bits for
// every operation the fillers use, and whole scenes drawn both ways must match.

#include <gtest/gtest.h>

#include <random>

#include "render/sw/SwLanes.h"
#include "render/sw/SwScenes.h"

namespace swtest {
namespace {

#if defined(__SSE2__)
using S = sw::ScalarLanes;
using V = sw::Sse2Lanes;

// Packs the four lanes into one number, lane 0 in the lowest 16 bits. The cast to unsigned 16 bits
// comes before the widening: without it a lane of -1 would sign-extend and set the bits of the
// lanes above it too.
std::uint64_t Bits(S::Reg r) {
    std::uint64_t b = 0;
    for (int i = 0; i < 4; ++i) b |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.v[i])) << (16 * i);
    return b;
}
// Takes the low 64 bits, where the four lanes lie; whatever the upper half of the register holds
// plays no part in the comparison.
std::uint64_t Bits(V::Reg r) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(r)); }

TEST(SwLanes, PlainAndSse2AgreeOnEveryOperation) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> lane(-32768, 32767);
    std::uniform_int_distribution<std::uint32_t> pixel;
    // Edge values first, then random ones.
    const int edges[] = {-32768, -32767, -16384, -256, -255, -1, 0, 1, 127, 128, 255, 256, 16320, 16384, 32767};
    for (int round = 0; round < 20000; ++round) {
        int a[4], b[4];
        for (int i = 0; i < 4; ++i) {
            // The first 225 rounds (15 x 15) take every pair of edge values in each lane: round /
            // 15 picks a's start, round % 15 picks b's, and each lane moves one entry on. Round 17
            // gives a = -32767, -16384, -256, -255 and b = -16384, -256, -255, -1.
            a[i] = round < 225 ? edges[(round / 15 + i) % 15] : lane(rng);
            b[i] = round < 225 ? edges[(round % 15 + i) % 15] : lane(rng);
        }
        const S::Reg sa = S::Set(a[0], a[1], a[2], a[3]), sb = S::Set(b[0], b[1], b[2], b[3]);
        const V::Reg va = V::Set(a[0], a[1], a[2], a[3]), vb = V::Set(b[0], b[1], b[2], b[3]);
        SCOPED_TRACE(round);
        ASSERT_EQ(Bits(S::AddSat(sa, sb)), Bits(V::AddSat(va, vb)));
        ASSERT_EQ(Bits(S::Add(sa, sb)), Bits(V::Add(va, vb)));
        ASSERT_EQ(Bits(S::Sub(sa, sb)), Bits(V::Sub(va, vb)));
        ASSERT_EQ(Bits(S::MulHi(sa, sb)), Bits(V::MulHi(va, vb)));
        ASSERT_EQ(Bits(S::MulHiU(sa, sb)), Bits(V::MulHiU(va, vb)));
        ASSERT_EQ(Bits(S::MulLo(sa, sb)), Bits(V::MulLo(va, vb)));
        ASSERT_EQ(Bits(S::Max(sa, sb)), Bits(V::Max(va, vb)));
        ASSERT_EQ(Bits(S::Min(sa, sb)), Bits(V::Min(va, vb)));
        // The shift count is a template argument, so these lines cover just the counts they name;
        // another count needs a line of its own.
        ASSERT_EQ(Bits(S::Shl<2>(sa)), Bits(V::Shl<2>(va)));
        ASSERT_EQ(Bits(S::Shl<8>(sa)), Bits(V::Shl<8>(va)));
        ASSERT_EQ(Bits(S::Shr<7>(sa)), Bits(V::Shr<7>(va)));
        ASSERT_EQ(Bits(S::Alpha(sa)), Bits(V::Alpha(va)));
        ASSERT_EQ(S::ToPixel(sa), V::ToPixel(va));
        const std::uint32_t p = pixel(rng);
        ASSERT_EQ(Bits(S::FromPixel(p)), Bits(V::FromPixel(p)));
    }
    // Values beyond 16 bits saturate on the way in.
    EXPECT_EQ(Bits(S::Set(40000, -40000, 5, 0)), Bits(V::Set(40000, -40000, 5, 0)));
}

// Many random triangles through every shader, with colours far outside 0..255 so that the
// lanes saturate, drawn with both lane types and shared out over threads.
TEST(SwLanes, RandomScenesMatchThroughEveryFillerAndThreadCount) {
    const SceneTextures tex;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-20.0f, 84.0f), depth(0.05f, 0.95f), uv(-3.0f, 3.0f), rhw(0.2f, 1.0f);
    std::uniform_int_distribution<std::uint32_t> colour;
    // The generator runs on from one shader to the next, so each shader gets its own geometry, and
    // a change to the draws below alters the scenes of the later shaders as well.
    for (int shader = 0; shader < 19; ++shader) {
        SCOPED_TRACE(shader);
        std::vector<MeshVertexIn> mesh;
        std::vector<LineVertexIn> lines;
        std::vector<std::uint32_t> colours;
        std::vector<UvIn> lmuv;
        std::vector<Fan2DVertexIn> fan2d;
        std::vector<Fan3DVertexIn> fan3d;
        for (int i = 0; i < 600; ++i) {
            const float x = pos(rng), y = pos(rng), z = depth(rng);
            // The order in which a call's arguments draw from the generator is up to the compiler.
            // That does no harm here, as all three ways draw the same stored vertices and no
            // picture is kept between builds.
            mesh.push_back(Mesh(x, y, z, uv(rng), uv(rng), uv(rng), uv(rng), uv(rng)));
            lines.push_back(Line(x, y, z, colour(rng)));
            colours.push_back(colour(rng));
            lmuv.push_back({uv(rng), uv(rng)});
            fan2d.push_back({x, y, z, rhw(rng), colour(rng), uv(rng), uv(rng)});
            fan3d.push_back({x, y, z, colour(rng), uv(rng), uv(rng)});
        }
        std::vector<std::uint16_t> idx(mesh.size());
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint16_t>(i);
        // Plain on one thread, SSE2 on one thread, SSE2 on eight threads.
        Canvas out[3] = {Canvas(64, 64), Canvas(64, 64), Canvas(64, 64)};
        for (int way = 0; way < 3; ++way) {
            sw::Rasteriser r;
            r.SetSimd(way > 0);
            r.SetThreads(way == 2 ? 8 : 1);
            SetupPixelSpace(r, out[way]);
            r.SetShader(shader);
            r.SetAmbient(Vec3(0.7f, 0.1f, 0.9f));
            r.SetDiffuse(Vec3(3.0f, 1.0f, 0.5f));  // lit colours past 255
            r.SetWaterAlpha(1.7f);
            // The flag alternates with the shader number, so both settings occur over the loop,
            // but each shader sees one of them.
            tex.diffuse.BindAsTex0(r, shader % 2 == 0);
            // Every input is bound whatever the shader needs: one that lacks its lightmap or mask
            // draws nothing, and blank canvases would compare equal.
            r.SetLightmap(&tex.lightmap.levels[0]);
            r.SetMask(&tex.mask.level);
            BindMesh(r, mesh);
            BindLines(r, lines);
            r.SetColourStream(colours.data(), colours.size() * 4);
            r.SetLightmapUvStream(lmuv.data(), lmuv.size() * 8);
            DrawList(r, idx, static_cast<int>(idx.size()));
            // The same 600 indices again as a strip, which makes 598 triangles, over the 200 of
            // the list.
            r.DrawIndexed(idx.data(), idx.size(), static_cast<int>(idx.size()), static_cast<int>(idx.size()) - 2, true);
            for (std::size_t i = 0; i + 5 <= fan2d.size(); i += 5) {
                r.DrawFan2D(&fan2d[i], 5);
                r.DrawFan3D(&fan3d[i], 5);
            }
        }
        // Way 0 is the reference. If both others differ, suspect the lanes; if only way 2 does,
        // the threads.
        for (int way = 1; way < 3; ++way) {
            EXPECT_EQ(out[0].colour, out[way].colour) << way;
            EXPECT_EQ(out[0].depth, out[way].depth) << way;
        }
    }
}
#endif

}  // namespace
}  // namespace swtest
