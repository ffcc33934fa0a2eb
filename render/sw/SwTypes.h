#pragma once

// Records and fixed-point helpers of the software rasteriser.
//
// The vertex records are the byte layouts the device's draw calls hand over (little-endian
// floats, colours 0xAARRGGBB); they are read straight out of vertex buffers and user arrays.
//
// Fixed-point formats of the span loops:
//   depth     nearest integer to z / w x 16,777,216, unsigned 32-bit; a cleared buffer holds
//             0xFFFFFFFF; a pixel passes when the stored value is >= the new one.
//   texels    texture coordinates in texels x 4,096 (12 fractional bits), unsigned 32-bit so
//             that stepping wraps instead of overflowing; the texel index is
//             (coordinate >> 12) & (size - 1).
//   colour    value x 64 per channel (nearest integer to value x 256, shifted right by 2) in
//             four signed 16-bit lanes, b, g, r, a from the low lane up, stepped with signed
//             saturation.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {

// 32 bytes: position, normal, u, v (stream 0 of meshes).
struct MeshVertexIn {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// 16 bytes: position, colour (lines, terrain, coloured meshes).
struct LineVertexIn {
    float x, y, z;
    std::uint32_t colour;
};
// 24 bytes: position, colour, u, v (camera-facing sprites).
struct Fan3DVertexIn {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
// 28 bytes: pixel x, y, depth, 1 / w, colour, u, v (2-D pictures and text quads).
struct Fan2DVertexIn {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// 8 bytes: lightmap coordinates (stream 1).
struct UvIn {
    float u, v;
};
static_assert(sizeof(MeshVertexIn) == 32 && sizeof(LineVertexIn) == 16 && sizeof(Fan3DVertexIn) == 24 &&
              sizeof(Fan2DVertexIn) == 28 && sizeof(UvIn) == 8);

// A fetched vertex: clip space until projected; afterwards x, y are pixels, z is z / w, w holds
// 1 / w and the lightmap and mask coordinates are divided by w and scaled to texels (the first
// coordinates are scaled per triangle, by the chosen mip level). Colours are 0..255 floats.
struct TVertex {
    float x, y, z, w;
    float tu, tv;
    float lu, lv;
    float mu, mv;
    float b, g, r, a;
};
static_assert(sizeof(TVertex) == 56);

// The most vertices one draw call transforms.
constexpr int kMaxDrawVertices = 32768;

// Attribute mask bits: which attributes besides position and the first coordinates a shader
// interpolates.
enum AttributeMask : int { kAttrLightmap = 1, kAttrMask = 2, kAttrColour = 4 };

// Clip code bits.
enum ClipBit : std::uint8_t {
    kClipLeft = 1,    // x < -w
    kClipRight = 2,   // x > w
    kClipTop = 4,     // y > w
    kClipBottom = 8,  // y < -w
    kClipNear = 16,   // z < 0
    kClipFar = 32,    // z > w
};

inline std::uint8_t ClipCode(const TVertex& v) {
    return static_cast<std::uint8_t>((v.x < -v.w ? kClipLeft : 0) | (v.x > v.w ? kClipRight : 0) | (v.y > v.w ? kClipTop : 0) |
                                     (v.y < -v.w ? kClipBottom : 0) | (v.z < 0.0f ? kClipNear : 0) | (v.z > v.w ? kClipFar : 0));
}

// A locked texture level as the span loops address it: 32-bit texels for tex0 and the
// lightmap, 16-bit ones for the mask.
template <class Texel>
struct LockedLevel {
    const Texel* texels = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    std::uint32_t widthMask = 0;
    std::uint32_t heightMask = 0;
    int pitchShift = 0;  // log2 of the row pitch in texels
};
using TexLevel = LockedLevel<std::uint32_t>;
using MaskLevel = LockedLevel<std::uint16_t>;

// Float to integer conversions with one defined answer for every input: out-of-range values,
// infinities and NaN give INT32_MIN, as the processor's conversion does. Vertex data comes from
// model files, so nothing here may be undefined behaviour.
inline std::int32_t RoundToInt(float f) {  // nearest, ties to even
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(f));
#else
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(__builtin_nearbyintf(f));
#endif
}
inline std::int32_t TruncToInt(float f) {
#if defined(__SSE2__)
    return _mm_cvttss_si32(_mm_set_ss(f));
#else
    if (!(f > -2147483649.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(f);
#endif
}
// floor and ceil of values already limited to the screen (never NaN).
inline int FloorToInt(float f) { return TruncToInt(__builtin_floorf(f)); }
inline int CeilToInt(float f) { return TruncToInt(__builtin_ceilf(f)); }

// The fixed-point forms.
constexpr float kDepthScale = 16777216.0f;
constexpr float kTexelScale = 4096.0f;
inline std::uint32_t DepthFixed(float z) { return static_cast<std::uint32_t>(RoundToInt(z * kDepthScale)); }
inline std::int32_t ColourFixed(float c) { return RoundToInt(c * 256.0f) >> 2; }
inline std::uint32_t TexelFixed(float t) { return static_cast<std::uint32_t>(RoundToInt(t * kTexelScale)); }

}  // namespace sw
