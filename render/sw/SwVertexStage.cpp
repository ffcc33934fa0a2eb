// The vertex stage of the software rasteriser: the fetchers (with lighting and reflection
// coordinates), the shader table, projection and homogeneous clipping.

#include <algorithm>
#include <cstring>

#include "render/sw/Sw_local.h"

namespace sw {

namespace {

// Records come from vertex buffers and user arrays of any alignment.
template <class T>
inline T ReadRecord(const void* base, int index) {
    // Copying the bytes into a local is what makes an unaligned base legal, so T must be trivially
    // copyable. The index is widened to size_t before the multiply, which keeps large offsets out
    // of int arithmetic. There is no bounds check here; SourcesHold answers whether enough records
    // exist.
    T record;
    std::memcpy(&record, static_cast<const std::uint8_t*>(base) + static_cast<std::size_t>(index) * sizeof(T), sizeof record);
    return record;
}

inline void TransformPosition(const Matrix& matrix, float x, float y, float z, TVertex& out) {
    // The position is a row vector with an implied 1, so row 3 of the matrix holds the
    // translation. The result stays in clip space; the divide by w is left to Project.
    const auto& m = matrix.m;
    out.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    out.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    out.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    out.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
}

// The first two columns of (x, y, z, 1) x m.
inline void TransformUv(const Matrix& matrix, float x, float y, float z, float& u, float& v) {
    // No w is computed and nothing is divided, so the matrix has to be affine for the coordinates
    // to be right.
    const auto& m = matrix.m;
    u = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    v = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
}

inline void SetColour(std::uint32_t argb, TVertex& out) {
    // Channels stay on a 0..255 scale, the same one Light writes. For example 0x80FF4020 gives b
    // 32, g 64, r 255, a 128.
    out.b = static_cast<float>(argb & 0xFFu);
    out.g = static_cast<float>((argb >> 8) & 0xFFu);
    out.r = static_cast<float>((argb >> 16) & 0xFFu);
    out.a = static_cast<float>(argb >> 24);
}

// Directional light on the vertex normal (in view space), plus ambient.
inline void Light(const State& s, const MeshVertexIn& v, TVertex& out) {
    // The normal goes through worldView, so lightVector must be in that same space for the dot
    // product to mean anything. It is normalised afterwards because the matrix may scale it.
    Vec3 n = TransformNormal(Vec3(v.nx, v.ny, v.nz), s.worldView);
    n.Normalize();
    const float d = n.Dot(s.lightVector);
    if (d <= 0.0f) {
        out.r = s.ambient255.x;
        out.g = s.ambient255.y;
        out.b = s.ambient255.z;
    } else {
        // The material colour and ambient255 are already on the 0..255 scale, so only the sum
        // needs limiting. With d 0.5, diffuse 1, material 200 and ambient 60 the result is 160;
        // with d 1 and ambient 100 the sum of 300 is cut to 255.
        out.r = std::min(255.0f, d * (s.diffuse.x * s.materialColour[0]) + s.ambient255.x);
        out.g = std::min(255.0f, d * (s.diffuse.y * s.materialColour[1]) + s.ambient255.y);
        out.b = std::min(255.0f, d * (s.diffuse.z * s.materialColour[2]) + s.ambient255.z);
    }
    // Alpha comes from the material alone, whichever way the surface faces.
    out.a = s.materialColour[3];
}

// Each fetcher fills one unprojected vertex; fields it does not set are zero.
struct FetchMesh {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        const MeshVertexIn v = ReadRecord<MeshVertexIn>(src.mesh, i);
        TransformPosition(s.worldViewProj, v.x, v.y, v.z, o);
        o.tu = v.u;
        o.tv = v.v;
    }
};

struct FetchMeshLit {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        FetchMesh::Fetch(s, src, i, o);
        Light(s, ReadRecord<MeshVertexIn>(src.mesh, i), o);
    }
};

struct FetchMeshLightmap {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        FetchMesh::Fetch(s, src, i, o);
        const UvIn uv = ReadRecord<UvIn>(src.lightmapUv, i);
        o.lu = uv.u;
        o.lv = uv.v;
    }
};

struct FetchMeshColour {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        FetchMesh::Fetch(s, src, i, o);
        SetColour(ReadRecord<std::uint32_t>(src.colour, i), o);
    }
};

// Water and fountains: the view direction reflected about the normal gives the coordinates
// into the sky picture.
struct FetchMeshReflect {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        const MeshVertexIn v = ReadRecord<MeshVertexIn>(src.mesh, i);
        TransformPosition(s.worldViewProj, v.x, v.y, v.z, o);
        SetColour(ReadRecord<std::uint32_t>(src.colour, i), o);
        // This scales the alpha that SetColour has just written, so it has to come after that
        // call.
        o.a *= s.waterAlpha;
        Vec3 n(v.nx, v.ny, v.nz);
        n.Normalize();
        // The position is used untransformed, so the eye and the normal must be in the space of
        // the vertex records.
        Vec3 view = Vec3(v.x, v.y, v.z) - s.eye;
        view.Normalize();
        // Both vectors are unit length, so the reflection is too. Looking straight down, (0, -1,
        // 0), on a normal of (0, 1, 0) the dot product is -1 and r becomes (0, 1, 0), which maps
        // to the picture's centre, (0.5, 0.5).
        const Vec3 r = view - n * (2.0f * view.Dot(n));
        // The x and z components lie in -1..1 and are moved to 0..1; y is dropped.
        o.tu = (r.x + 1.0f) / 2.0f;
        o.tv = (r.z + 1.0f) / 2.0f;
    }
};

// The matrix is chosen by a member pointer fixed at compile time, so one body serves several
// shaders without a test per vertex. With kColour false the vertex colour stays zero.
template <bool kColour, Matrix State::*kUvMatrix>
struct FetchLineUv {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        const LineVertexIn v = ReadRecord<LineVertexIn>(src.line, i);
        TransformPosition(s.worldViewProj, v.x, v.y, v.z, o);
        TransformUv(s.*kUvMatrix, v.x, v.y, v.z, o.tu, o.tv);
        if constexpr (kColour) SetColour(v.colour, o);
    }
};
using FetchLineDetailColour = FetchLineUv<true, &State::worldToDetailUv>;
using FetchLineDetail = FetchLineUv<false, &State::worldToDetailUv>;
using FetchLineLightmapMatrix = FetchLineUv<false, &State::worldToLightmapUv>;

struct FetchLineRegion {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        // The base fetch leaves mu and mv alone, so the mask coordinates can be added afterwards
        // from the same record.
        FetchLineUv<true, &State::worldToUv>::Fetch(s, src, i, o);
        const LineVertexIn v = ReadRecord<LineVertexIn>(src.line, i);
        TransformUv(s.worldToMaskUv, v.x, v.y, v.z, o.mu, o.mv);
    }
};

// Pixel positions back into clip space, so that clipping and projection treat them like the
// rest.
struct FetchFan2D {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        const Fan2DVertexIn v = ReadRecord<Fan2DVertexIn>(src.fan2d, i);
        // Everything is multiplied by w here so that Project's divide cancels it; rhw must not be
        // zero. With halfWidth 400, x 600 and rhw 0.5, w is 2 and o.x is 2 * 200 / 400 = 1;
        // Project then returns (1 * 0.5 + 1) * 400 = 600.
        const float w = 1.0f / v.rhw;
        o.x = w * (v.x - s.halfWidth) / s.halfWidth;
        // Pixel rows grow downwards while clip-space y grows upwards, hence the reversed
        // subtraction; Project turns it back.
        o.y = w * (s.halfHeight - v.y) / s.halfHeight;
        o.z = w * v.z;
        o.w = w;
        o.tu = v.u;
        o.tv = v.v;
    }
};

// Position and colour (and, for sprites, the coordinates) straight from the record.
template <class Record, const void* Sources::*kSource>
struct FetchColoured {
    static void Fetch(const State& s, const Sources& src, int i, TVertex& o) {
        const Record v = ReadRecord<Record>(src.*kSource, i);
        TransformPosition(s.worldViewProj, v.x, v.y, v.z, o);
        SetColour(v.colour, o);
        // Decided per record type at compile time: a record without a member u leaves tu and tv at
        // zero.
        if constexpr (requires { v.u; }) {
            o.tu = v.u;
            o.tv = v.v;
        }
    }
};
using FetchFan3D = FetchColoured<Fan3DVertexIn, &Sources::fan3d>;
using FetchLine = FetchColoured<LineVertexIn, &Sources::line>;

template <class F>
void FetchOne(const State& s, const Sources& src, int index, TVertex& out) {
    // Fetchers write only their own fields, so the vertex is cleared first. No clip code is
    // computed and nothing is projected, which leaves the vertex fit for the clipper.
    out = TVertex{};
    F::Fetch(s, src, index, out);
}

template <class F>
unsigned FetchAll(const State& s, const Sources& src, int count, int attributeMask, TVertex* out, std::uint8_t* codes) {
    // The starting values are neutral for OR and AND. Codes 1 and 3 answer 0x0103: an OR of zero
    // means every vertex is inside, while a nonzero AND means all of them are outside one common
    // plane.
    unsigned orCodes = 0;
    unsigned andCodes = 0xFF;
    for (int i = 0; i < count; ++i) {
        TVertex& v = out[i];
        v = TVertex{};
        F::Fetch(s, src, i, v);
        const std::uint8_t code = ClipCode(v);
        codes[i] = code;
        orCodes |= code;
        andCodes &= code;
        // A vertex with a nonzero code stays in clip space, because clipping needs the undivided
        // values. The array therefore mixes projected and unprojected vertices, and codes[i] tells
        // which is which.
        if (code == 0) Project(s, attributeMask, v);
    }
    return orCodes | (andCodes << 8);
}

template <class F>
constexpr FetcherEntry MakeFetcher() {
    // The table is reached through function pointers, but F is known inside FetchAll, so a batch
    // costs one indirect call instead of one per vertex.
    return {&FetchOne<F>, &FetchAll<F>};
}

// In FetcherId order.
constexpr FetcherEntry kFetchers[] = {
    MakeFetcher<FetchMesh>(),         MakeFetcher<FetchMeshLit>(),
    MakeFetcher<FetchMeshLightmap>(), MakeFetcher<FetchMeshColour>(),
    MakeFetcher<FetchMeshReflect>(),  MakeFetcher<FetchLineDetailColour>(),
    MakeFetcher<FetchLineDetail>(),   MakeFetcher<FetchLineLightmapMatrix>(),
    MakeFetcher<FetchLineRegion>(),   MakeFetcher<FetchFan2D>(),
    MakeFetcher<FetchFan3D>(),        MakeFetcher<FetchLine>(),
};

// Filler choices of the shader table. A filler that needs a texture draws nothing without it.
bool HasTex0(const State& s) { return s.tex0Levels > 0; }

FillerId ChooseLitOrColour(const State& s) {
    if (!HasTex0(s)) return FillerId::kNone;
    return s.tex0Transparent ? FillerId::kAlphaTexColour : FillerId::kTexColour;
}
FillerId ChooseVertexLit(const State& s) {
    if (!HasTex0(s)) return FillerId::kNone;
    return s.tex0Transparent ? FillerId::kAlphaTexColour2 : FillerId::kTexColour2;
}
FillerId ChooseLightmapped(const State& s) {
    if (!HasTex0(s) || !s.hasLightmap) return FillerId::kNone;
    return s.tex0Transparent ? FillerId::kAlphaTexLightmap2 : FillerId::kTexLightmap2;
}
// The filler is a template argument so that each instance fits the plain chooseFiller pointer of
// the table.
template <FillerId kFiller>
FillerId NeedsTex0(const State& s) {
    return HasTex0(s) ? kFiller : FillerId::kNone;
}
FillerId ChooseTerrainLightmap0(const State& s) { return HasTex0(s) && s.hasLightmap ? FillerId::kTexOpaque : FillerId::kNone; }
FillerId ChooseRegion(const State& s) { return HasTex0(s) && s.hasMask ? FillerId::kMaskedTexColour : FillerId::kNone; }
FillerId ChooseNone(const State&) { return FillerId::kNone; }

// Rows are found by shader id, so their order is part of the contract. The mask must name what the
// filler reads beyond tu and tv: attributes left out are not interpolated at a clip, and lightmap
// or mask coordinates left out are not scaled by Project. A missing row would compile with a null
// chooseFiller.
constexpr ShaderEntry kShaders[kShaderIdCount] = {
    {FetcherId::kMeshLit, &ChooseLitOrColour, kAttrColour},                           // 0 model
    {FetcherId::kMeshColour, &ChooseVertexLit, kAttrColour},                          // 1 model_vlit
    {FetcherId::kMeshLightmap, &ChooseLightmapped, kAttrLightmap},                    // 2 model_lmap
    {FetcherId::kMeshLit, &ChooseLitOrColour, kAttrColour},                           // 3 modelenv
    {FetcherId::kMeshLightmap, &ChooseLightmapped, kAttrLightmap},                    // 4 modelenv_lmap
    {FetcherId::kLineDetailColour, &NeedsTex0<FillerId::kTexColour>, kAttrColour},    // 5 terrain
    {FetcherId::kLineDetail, &ChooseTerrainLightmap0, 0},                             // 6 terrain_lmap0
    {FetcherId::kLineLightmapMatrix, &NeedsTex0<FillerId::kFrameTex2>, 0},            // 7 terrain_lmap1
    {FetcherId::kLineRegion, &ChooseRegion, kAttrMask | kAttrColour},                 // 8 region
    {FetcherId::kMeshReflect, &NeedsTex0<FillerId::kBlendVertexAlpha>, kAttrColour},  // 9 water
    {FetcherId::kMeshReflect, &NeedsTex0<FillerId::kBlendVertexAlpha>, kAttrColour},  // 10 fountain
    {FetcherId::kLineDetailColour, &ChooseNone, 0},                                   // 11 heightmap
    {FetcherId::kMeshLit, &NeedsTex0<FillerId::kTexColourNoDepth>, kAttrColour},      // 12 text
    {FetcherId::kMesh, &NeedsTex0<FillerId::kTexNoDepth>, 0},                         // 13 skybox
    {FetcherId::kFan2D, &NeedsTex0<FillerId::kAlphaTexNoDepth>, 0},                   // 14 sprite2d
    {FetcherId::kFan3D, &NeedsTex0<FillerId::kBlendTexelVertexAlpha>, kAttrColour},   // 15 sprite3d
    {FetcherId::kLine, &ChooseNone, kAttrColour},                                     // 16 line2d
    {FetcherId::kFan2D, &ChooseNone, 0},                                              // 17 corona
    {FetcherId::kFan2D, &ChooseNone, 0},                                              // 18 copytexture
};

// Limits a screen coordinate to 0..max; NaN (a vertex with w = 0) becomes 0.
inline float ClampScreen(float v, float max) { return v > 0.0f ? (v < max ? v : max) : 0.0f; }

// Signed distance to a clip plane: inside when >= 0, in step with the clip-code tests.
inline float PlaneDistance(std::uint8_t plane, const TVertex& v) {
    // The volume is -w..w in x and y but 0..w in z. Each distance is linear in the vertex, which
    // Crossing relies on. A vertex with x 3 and w 2 is at -1 from the right plane, so outside.
    switch (plane) {
        case kClipNear:
            return v.z;
        case kClipLeft:
            return v.x + v.w;
        case kClipRight:
            return v.w - v.x;
        case kClipTop:
            return v.w - v.y;
        case kClipBottom:
            return v.y + v.w;
        default:
            return v.w - v.z;  // far
    }
}

constexpr std::uint8_t kPlaneOrder[] = {kClipNear, kClipLeft, kClipRight, kClipTop, kClipBottom, kClipFar};

// The point at `t` from `from` toward `to`; attributes by the mask.
inline TVertex Lerp(const TVertex& from, const TVertex& to, float t, int mask) {
    // Starting from a copy means attributes outside the mask keep the value of `from`. This must
    // run before Project, since attributes are linear along an edge only while undivided.
    TVertex r = from;
    const auto mix = [t](float a, float b) { return a + t * (b - a); };
    r.x = mix(from.x, to.x);
    r.y = mix(from.y, to.y);
    r.z = mix(from.z, to.z);
    r.w = mix(from.w, to.w);
    r.tu = mix(from.tu, to.tu);
    r.tv = mix(from.tv, to.tv);
    if (mask & kAttrLightmap) {
        r.lu = mix(from.lu, to.lu);
        r.lv = mix(from.lv, to.lv);
    }
    if (mask & kAttrMask) {
        r.mu = mix(from.mu, to.mu);
        r.mv = mix(from.mv, to.mv);
    }
    if (mask & kAttrColour) {
        r.b = mix(from.b, to.b);
        r.g = mix(from.g, to.g);
        r.r = mix(from.r, to.r);
        r.a = mix(from.a, to.a);
    }
    return r;
}

// The crossing of an edge with a plane, always computed from the inside end, so that two
// triangles sharing the edge get the same point.
inline TVertex Crossing(const TVertex& inside, float dInside, const TVertex& outside, float dOutside, int mask) {
    // The inside distance is at least 0 and the outside one below 0, so the divisor is positive
    // and t lies in 0..1. Distances 3 and -1 give 3 / 4 = 0.75.
    return Lerp(inside, outside, dInside / (dInside - dOutside), mask);
}

}  // namespace

// The id is used as an index without a check, so it must be a real enumerator and kFetchers must
// keep the enum's order.
const FetcherEntry& GetFetcher(FetcherId id) { return kFetchers[static_cast<int>(id)]; }

bool SourcesHold(FetcherId id, const Sources& src, std::size_t count) {
    // Every stream the fetcher reads must be present and long enough, even for a count of zero. A
    // new fetcher needs a case here, otherwise it falls through to false and its sources are never
    // accepted.
    switch (id) {
        case FetcherId::kMesh:
        case FetcherId::kMeshLit:
            return src.mesh && src.meshCount >= count;
        case FetcherId::kMeshLightmap:
            return src.mesh && src.meshCount >= count && src.lightmapUv && src.lightmapUvCount >= count;
        case FetcherId::kMeshColour:
        case FetcherId::kMeshReflect:
            return src.mesh && src.meshCount >= count && src.colour && src.colourCount >= count;
        case FetcherId::kLineDetailColour:
        case FetcherId::kLineDetail:
        case FetcherId::kLineLightmapMatrix:
        case FetcherId::kLineRegion:
        case FetcherId::kLine:
            return src.line && src.lineCount >= count;
        case FetcherId::kFan2D:
            return src.fan2d && src.fan2dCount >= count;
        case FetcherId::kFan3D:
            return src.fan3d && src.fan3dCount >= count;
    }
    return false;
}

const ShaderEntry* GetShaderEntry(int shaderId) {
    if (shaderId < 0 || shaderId >= kShaderIdCount) return nullptr;
    return &kShaders[shaderId];
}

// To be called once per vertex: w is replaced by its reciprocal, so a second call would divide by
// the wrong value. The texture coordinates tu, tv and the colour pass through unchanged.
void Project(const State& s, int mask, TVertex& v) {
    const float q = 1.0f / v.w;
    v.x = ClampScreen((v.x * q + 1.0f) * s.halfWidth, s.fWidth);
    v.y = ClampScreen((1.0f - v.y * q) * s.halfHeight, s.fHeight);
    v.z = v.z * q;
    // 1/w, unlike w, varies linearly across the screen, so it can be interpolated between
    // projected vertices.
    v.w = q;
    if (mask & kAttrLightmap) {
        // Divided by w the coordinate is linear on the screen as well; the size turns it into
        // texels. Dividing by the interpolated 1/w recovers the true coordinate.
        v.lu = v.lu * q * s.lightmap.width;
        v.lv = v.lv * q * s.lightmap.height;
    }
    if (mask & kAttrMask) {
        v.mu = v.mu * q * s.mask.width;
        v.mv = v.mv * q * s.mask.height;
    }
}

// Vertices must be unprojected. Planes not named are not tested, so the polygon has to lie inside
// them already. When 0 is returned the contents of poly are not meaningful.
int ClipPolygon(TVertex* poly, int count, std::uint8_t planes, int mask) {
    TVertex buffer[kMaxClipVertices];
    TVertex* in = poly;
    TVertex* out = buffer;
    for (const std::uint8_t plane : kPlaneOrder) {
        if (!(planes & plane)) continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const TVertex& a = in[i];
            // The modulo closes the loop with the edge from the last vertex to the first.
            const TVertex& b = in[(i + 1) % count];
            const float da = PlaneDistance(plane, a);
            const float db = PlaneDistance(plane, b);
            const bool aIn = da >= 0.0f;
            const bool bIn = db >= 0.0f;
            // Rounding can make a clipped polygon very slightly non-convex; never outgrow the
            // buffer whatever the numbers are.
            if (n + 2 > kMaxClipVertices) break;
            // An edge staying inside adds its start, one leaving adds its start and the crossing,
            // one entering adds the crossing alone, and one outside adds nothing. A triangle with
            // one corner outside thus becomes a quad. A convex polygon gains at most one vertex
            // per plane, so a triangle reaches 9 after six planes.
            if (aIn) out[n++] = a;
            if (aIn != bIn) out[n++] = aIn ? Crossing(a, da, b, db, mask) : Crossing(b, db, a, da, mask);
        }
        count = n;
        // The output becomes the next plane's input, and the old input is overwritten in turn.
        std::swap(in, out);
        if (count < 3) return 0;
    }
    // After an odd number of planes the result is in the local buffer and must be copied out
    // before that buffer goes away.
    if (in != poly) std::copy(in, in + count, poly);
    return count;
}

// Both ends are clipped in place and must be unprojected. On false, either end may already have
// been moved by an earlier plane.
bool ClipSegment(TVertex& a, TVertex& b, std::uint8_t planes, int mask) {
    for (const std::uint8_t plane : kPlaneOrder) {
        if (!(planes & plane)) continue;
        const float da = PlaneDistance(plane, a);
        const float db = PlaneDistance(plane, b);
        const bool aIn = da >= 0.0f;
        const bool bIn = db >= 0.0f;
        if (!aIn && !bIn) return false;
        // At most one of these two replacements happens per plane, since both ends outside has
        // already returned. The distances measured above therefore still match the ends they are
        // used with.
        if (!aIn) a = Crossing(b, db, a, da, mask);
        if (!bIn) b = Crossing(a, da, b, db, mask);
    }
    return true;
}

}  // namespace sw
