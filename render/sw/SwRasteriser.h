#pragma once

// The software rasteriser: turns the software device's draw calls into pixels of a 32-bit
// X8R8G8B8 colour target and a 32-bit depth buffer, both in plain memory.
//
// Per draw: the current shader id picks a vertex fetcher, a span filler (from the bound
// textures) and the attributes to interpolate. Vertices are fetched and transformed
// (lighting or reflection coordinates where the shader asks), clipped in homogeneous space,
// projected, and triangles are filled scanline by scanline: perspective-correct texture
// coordinates corrected every 32 pixels, point sampling with the mip level chosen per
// triangle, Gouraud colour and depth in fixed point (SwTypes.h). Lines are flat-coloured
// Bresenham walks without depth.
//
// Only clockwise triangles (on screen, y down) with a twice-area of at least 0.1 pixel are
// drawn. Pixels no draw covers keep what the target held.
//
// The rasteriser reads every buffer through the sizes it was given and writes only inside the
// viewport: vertex data, counts and indices from model files cannot make it read or write
// out of bounds. A draw it cannot do safely is refused and says why (DrawStatus).
//
// Called from one thread (the device's). Large draws are shared out over helper threads by
// bands of rows and return finished; the pixels are the same as on one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "render/sw/SwTypes.h"

namespace sw {

struct State;
struct Sources;
class Workers;

// One sub-span as the filler received it (test hook): the first pixel, its row, the pixel
// count and the texture coordinates in texels x 4,096 with their steps.
struct SubSpan {
    int x = 0;
    int y = 0;
    int count = 0;
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    std::int32_t du = 0;
    std::int32_t dv = 0;
};

enum class DrawStatus {
    kDrawn,            // went through (which pixels changed is the geometry's business)
    kNothingToDraw,    // no filler for the shader and textures, no target, or nothing asked
    kCulled,           // every vertex lies outside one clip plane
    kTooManyVertices,  // more than kMaxDrawVertices vertices (or a line draw that big, split)
    kSourceTooShort,   // a vertex source holds fewer records than the draw's vertex count
    kIndicesTooShort,  // the index buffer holds fewer indices than the triangles need
    kBadIndices,       // some triangles named vertices beyond the count and were skipped
    kFanTooLarge,      // a fan of more than 10 vertices: not drawn
};

// The most vertices a fan may have (its list must fit 24 indices).
constexpr int kMaxFanVertices = 10;

class Rasteriser {
public:
    Rasteriser();
    ~Rasteriser();
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    // Target ------------------------------------------------------------------------------
    void SetViewport(int width, int height);
    int Width() const;
    int Height() const;
    // Where pixels go: `height` rows of `colourPitch` colour texels and of `depthPitch` depth
    // values, `width` of each used (pitches >= width). Drawing stays inside both the target and
    // the viewport, whatever their sizes. A target with a null buffer draws nothing.
    struct Target {
        std::uint32_t* colour = nullptr;
        int colourPitch = 0;
        std::uint32_t* depth = nullptr;
        int depthPitch = 0;
        int width = 0;
        int height = 0;
    };
    void SetTarget(const Target& target);

    // Shader state ------------------------------------------------------------------------
    // Textures and streams unbound, no shader, matrices identity, light vector (0, 0, 1),
    // diffuse (1, 1, 1), ambient 0, water alpha 1, material colour 255. Viewport and target
    // stay.
    void ResetState();
    void SetShader(int shaderId);  // -1: none
    int GetShader() const;
    void SetTransforms(const Matrix& worldView, const Matrix& worldViewProjection);
    void SetWorldToUv(const Matrix& m);
    void SetWorldToMaskUv(const Matrix& m);
    void SetWorldToLightmapUv(const Matrix& m);
    void SetWorldToDetailUv(const Matrix& m);
    void SetEyePos(const Vec3& eye);
    void SetLightVector(const Vec3& towardsLight);
    void SetAmbient(const Vec3& ambient);  // 0..1; kept x 255
    void SetDiffuse(const Vec3& diffuse);
    void SetWaterAlpha(float alpha);
    float GetWaterAlpha() const;

    // Locked textures. The pointers must stay valid until they are replaced or unbound.
    // tex0: its mip levels, largest first (count 0: none); `transparent` picks the
    // alpha-tested fillers.
    void SetTex0(const TexLevel* levels, int count, bool transparent);
    void SetLightmap(const TexLevel* level);  // null: none
    void SetMask(const MaskLevel* level);     // null: none

    // Streams (null: unbound). Sizes in bytes; a partial trailing record is not used.
    void SetMeshStream(const void* data, std::size_t bytes);        // 32-byte MeshVertex
    void SetLineStream(const void* data, std::size_t bytes);        // 16-byte line vertices
    void SetColourStream(const void* data, std::size_t bytes);      // 4-byte colours
    void SetLightmapUvStream(const void* data, std::size_t bytes);  // 8-byte u, v

    // Draws -------------------------------------------------------------------------------
    // Indexed triangles from the bound streams: a list of `triangles` (3 x triangles indices)
    // or a strip (triangles + 2 indices); `indexCapacity` is the number of indices readable.
    DrawStatus DrawIndexed(const std::uint16_t* indices, std::size_t indexCapacity, int vertexCount, int triangles, bool strip);
    // Triangle fans of pre-transformed (28-byte) or 3-D (24-byte) records.
    DrawStatus DrawFan2D(const void* vertices, int count);
    DrawStatus DrawFan3D(const void* vertices, int count);
    // 16-byte line vertices: pairs (list) or consecutive pairs (strip).
    DrawStatus DrawLines(const void* vertices, int count, bool strip);

    // The SSE2 colour lanes (default where the processor has them) or the plain path; both
    // give the same pixels.
    void SetSimd(bool on);
    bool UsesSimd() const { return mSimd; }
    static bool SimdAvailable();

    // Large draws are shared out over threads by bands of rows (1: everything on the caller's
    // thread). The pixels are the same whatever the count; every draw returns finished.
    static constexpr int kMaxThreads = 8;
    void SetThreads(int threads);
    int Threads() const;
    static int DefaultThreads();  // the processor count, at most kMaxThreads

    // Test hook: records every sub-span into `trace` (null: off). Traced draws run on one
    // thread.
    void SetSubSpanTrace(std::vector<SubSpan>* trace);

private:
    DrawStatus DrawFan(const void* vertices, int count, const void* Sources::*source, std::size_t Sources::*sourceCount);
    DrawStatus DrawTriangles(const Sources& sources, const std::uint16_t* indices, int vertexCount, int triangles, bool strip);

    std::unique_ptr<State> mState;
    std::unique_ptr<Sources> mStreams;
    // The transformed vertices and clip codes of the current draw.
    std::vector<TVertex> mVertices;
    std::vector<std::uint8_t> mCodes;
    std::unique_ptr<Workers> mWorkers;
    bool mSimd;
};

}  // namespace sw
