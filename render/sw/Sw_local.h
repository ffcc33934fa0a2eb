#pragma once

// Shared inside render/sw only: the rasteriser's state, the shader table, the fetchers, the
// clipper and the triangle and line stages.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "render/sw/SwTypes.h"

namespace sw {

struct SubSpan;

// The fourteen span fillers, and none.
enum class FillerId : int {
    kNone = -1,
    kTexNoDepth = 0,         // textured without depth
    kTexOpaque,              // textured, opaque
    kTexLightmap2,           // textured x lightmap x 2
    kAlphaTexLightmap2,      // alpha-tested textured x lightmap x 2
    kFrameTex2,              // frame x texture x 2
    kBlendVertexAlpha,       // blended by vertex alpha
    kBlendTexelVertexAlpha,  // blended by texel alpha x vertex alpha
    kTexColour,              // textured x colour
    kTexColour2,             // textured x colour x 2
    kTexColourNoDepth,       // textured x colour without depth
    kAlphaTexColour,         // alpha-tested textured x colour
    kAlphaTexColour2,        // alpha-tested textured x colour x 2
    kMaskedTexColour,        // masked textured x colour
    kAlphaTexNoDepth,        // alpha-tested texture without depth
};
constexpr int kFillerCount = 14;

enum class FetcherId : int {
    kMesh,                // MeshVertex; tu, tv from the vertex
    kMeshLit,             // MeshVertex, lit
    kMeshLightmap,        // MeshVertex + lightmap UV stream
    kMeshColour,          // MeshVertex + colour stream
    kMeshReflect,         // MeshVertex + colour stream, reflection coordinates, water alpha
    kLineDetailColour,    // line vertex, coordinates from the detail matrix, vertex colour
    kLineDetail,          // line vertex, coordinates from the detail matrix
    kLineLightmapMatrix,  // line vertex, coordinates from the lightmap matrix
    kLineRegion,          // line vertex, colour, UV and mask matrices
    kFan2D,               // pre-transformed fan vertex
    kFan3D,               // 3-D fan vertex
    kLine,                // line vertex with its colour
};

// Where a draw's vertices come from: byte pointers of any alignment, and the whole records
// available in each.
struct Sources {
    const void* mesh = nullptr;  // MeshVertexIn
    std::size_t meshCount = 0;
    const void* line = nullptr;  // LineVertexIn
    std::size_t lineCount = 0;
    const void* colour = nullptr;  // 0xAARRGGBB
    std::size_t colourCount = 0;
    const void* lightmapUv = nullptr;  // UvIn
    std::size_t lightmapUvCount = 0;
    const void* fan2d = nullptr;  // Fan2DVertexIn
    std::size_t fan2dCount = 0;
    const void* fan3d = nullptr;  // Fan3DVertexIn
    std::size_t fan3dCount = 0;
};

// Everything the stages read: viewport, target, shader constants, locked textures.
struct State {
    // Viewport.
    int width = 0;
    int height = 0;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    // Target: `targetHeight` colour rows of `colourPitch` texels and depth rows of
    // `depthPitch` values, `targetWidth` of each used. Nothing is written outside both the
    // viewport and the target: `limitWidth` x `limitHeight`.
    std::uint32_t* colour = nullptr;
    int colourPitch = 0;
    std::uint32_t* depth = nullptr;
    int depthPitch = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    int limitWidth = 0;
    int limitHeight = 0;

    int shaderId = -1;
    Matrix worldView;
    Matrix worldViewProj;
    Matrix worldToUv;
    Matrix worldToMaskUv;
    Matrix worldToLightmapUv;
    Matrix worldToDetailUv;
    Vec3 lightVector{0.0f, 0.0f, 1.0f};  // towards the light
    Vec3 ambient255;                     // ambient colour x 255
    Vec3 diffuse{1.0f, 1.0f, 1.0f};
    float materialColour[4] = {255.0f, 255.0f, 255.0f, 255.0f};  // r, g, b, a
    Vec3 eye;
    float waterAlpha = 1.0f;

    // Locked textures: tex0 levels (none: no tex0), lightmap and mask (null: none).
    static constexpr int kMaxLevels = 16;
    TexLevel tex0[kMaxLevels];
    int tex0Levels = 0;
    bool tex0Transparent = false;
    TexLevel lightmap;
    bool hasLightmap = false;
    MaskLevel mask;
    bool hasMask = false;

    // Test hook: every sub-span is recorded here when set.
    std::vector<SubSpan>* trace = nullptr;
};

// Fetches and transforms vertex `index` (unprojected).
using FetchFn = void (*)(const State& state, const Sources& sources, int index, TVertex& out);
// Fetches vertices [0, count): clip codes into `codes`, code-0 vertices projected at once.
// Answers the OR and AND of all codes (OR in the low byte, AND in the next).
using FetchAllFn = unsigned (*)(const State& state, const Sources& sources, int count, int attributeMask, TVertex* out,
                                std::uint8_t* codes);

struct FetcherEntry {
    FetchFn fetchOne;
    FetchAllFn fetchAll;
};
const FetcherEntry& GetFetcher(FetcherId id);
// Whether the sources hold `count` records for the fetcher.
bool SourcesHold(FetcherId id, const Sources& sources, std::size_t count);

// The shader table: fetcher, filler choice (from the bound textures) and attribute mask.
struct ShaderEntry {
    FetcherId fetcher;
    FillerId (*chooseFiller)(const State& state);
    int attributeMask;
};
constexpr int kShaderIdCount = 19;
// Null for an id outside the table.
const ShaderEntry* GetShaderEntry(int shaderId);

// Screen mapping of one clipped vertex.
void Project(const State& state, int attributeMask, TVertex& v);

// Sutherland-Hodgman against the planes named in `planes` (clip-code bits), in the order near,
// left, right, top, bottom, far. `poly` holds `count` vertices and room for kMaxClipVertices;
// answers the vertices left.
constexpr int kMaxClipVertices = 12;
int ClipPolygon(TVertex* poly, int count, std::uint8_t planes, int attributeMask);
// Clips a segment; false when nothing remains.
bool ClipSegment(TVertex& a, TVertex& b, std::uint8_t planes, int attributeMask);

// The rows one thread draws: blocks of 8 rows dealt out in turn to `count` threads; every row
// when `count` is 1. Each thread still walks every edge from its top, so a row's values are
// the same whichever thread draws it.
struct Band {
    static constexpr int kRowShift = 3;
    int index = 0;
    int count = 1;
    bool Has(int row) const { return count == 1 || ((row >> kRowShift) % count) == index; }
    // Whether any row of [from, to) is this band's.
    bool Meets(int from, int to) const {
        if (count == 1) return from < to;
        for (int block = from >> kRowShift, last = (to - 1) >> kRowShift, n = 0; block <= last && n < count; ++block, ++n) {
            if (block % count == index) return true;
        }
        return false;
    }
};

// Draws the band's rows of one projected triangle with the filler (setup rejects
// counter-clockwise triangles and slivers).
using TriangleFn = void (*)(const State& state, const TVertex& v0, const TVertex& v1, const TVertex& v2, const Band& band);
TriangleFn GetTriangleFn(FillerId filler, bool simd);

// A line of one colour (0xAARRGGBB) between two projected vertices.
void DrawLine(const State& state, const TVertex& a, const TVertex& b, std::uint32_t colour);

}  // namespace sw
