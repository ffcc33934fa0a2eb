#pragma once

// The software rasteriser without a device, for its tests and benchmarks (header only, built
// into neither program): a colour and depth target in memory, textures and masks with their
// mip levels, vertex builders and matrices.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/math/Matrix.h"
#include "render/ShaderTable.h"
#include "render/sw/SwRasteriser.h"

namespace swtest {

using sw::DrawStatus;
using sw::Fan2DVertexIn;
using sw::Fan3DVertexIn;
using sw::LineVertexIn;
using sw::MeshVertexIn;
using sw::UvIn;

constexpr std::uint32_t kFarDepth = 0xFFFFFFFFu;

// A colour target (rows of exactly `width` texels) and its depth buffer.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint32_t> colour;
    std::vector<std::uint32_t> depth;

    Canvas(int w, int h, std::uint32_t fill = 0xFF203040u, std::uint32_t depthFill = kFarDepth)
        : width(w), height(h), colour(static_cast<std::size_t>(w) * h, fill), depth(static_cast<std::size_t>(w) * h, depthFill) {}

    std::uint32_t& At(int x, int y) { return colour[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& DepthAt(int x, int y) { return depth[static_cast<std::size_t>(y) * width + x]; }
    void Bind(sw::Rasteriser& r) {
        r.SetViewport(width, height);
        r.SetTarget({colour.data(), width, depth.data(), width, width, height});
    }
    int CountNot(std::uint32_t value) const {
        int n = 0;
        for (std::uint32_t c : colour) n += c != value;
        return n;
    }
};

// A 32-bit texture with `levels` mip levels; texel(level, x, y) gives 0xAARRGGBB.
struct TestTexture {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint32_t>> texels;
    std::vector<sw::TexLevel> levels;

    TestTexture(int w, int h, int levelCount, const std::function<std::uint32_t(int, int, int)>& texel) : width(w), height(h) {
        int lw = w, lh = h;
        for (int level = 0; level < levelCount; ++level) {
            std::vector<std::uint32_t> t(static_cast<std::size_t>(lw) * lh);
            for (int y = 0; y < lh; ++y) {
                for (int x = 0; x < lw; ++x) t[static_cast<std::size_t>(y) * lw + x] = texel(level, x, y);
            }
            texels.push_back(std::move(t));
            sw::TexLevel rec;
            rec.width = static_cast<float>(lw);
            rec.height = static_cast<float>(lh);
            rec.widthMask = static_cast<std::uint32_t>(lw - 1);
            rec.heightMask = static_cast<std::uint32_t>(lh - 1);
            rec.pitchShift = Log2(lw);
            levels.push_back(rec);
            lw = std::max(1, lw / 2);
            lh = std::max(1, lh / 2);
        }
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i].texels = texels[i].data();
    }
    static TestTexture Solid(std::uint32_t argb) {
        return TestTexture(4, 4, 1, [argb](int, int, int) { return argb; });
    }
    void BindAsTex0(sw::Rasteriser& r, bool transparent = false) const {
        r.SetTex0(levels.data(), static_cast<int>(levels.size()), transparent);
    }
    static int Log2(int v) {
        int n = 0;
        while ((1 << n) < v) ++n;
        return n;
    }
};

// A 16-bit mask texture.
struct TestMask {
    std::vector<std::uint16_t> texels;
    sw::MaskLevel level;

    TestMask(int w, int h, const std::function<std::uint16_t(int, int)>& texel) : texels(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) texels[static_cast<std::size_t>(y) * w + x] = texel(x, y);
        }
        level.texels = texels.data();
        level.width = static_cast<float>(w);
        level.height = static_cast<float>(h);
        level.widthMask = static_cast<std::uint32_t>(w - 1);
        level.heightMask = static_cast<std::uint32_t>(h - 1);
        level.pitchShift = TestTexture::Log2(w);
    }
};

// Pixel coordinates (y down) to clip space with w = 1; z passes through.
inline Matrix PixelToClip(int width, int height) {
    Matrix m;
    m.m[0][0] = 2.0f / static_cast<float>(width);
    m.m[1][1] = -2.0f / static_cast<float>(height);
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    return m;
}

// Left-handed perspective projection for row vectors: depth 0 at the near plane, 1 at the far.
// The scale comes from double precision, whose library results are the same in every build
// (float tan may be folded at compile time in one build and called in another), so that
// reference pictures stay exact.
inline Matrix Perspective(float fovY, float aspect, float zn, float zf) {
    const auto ys = static_cast<float>(1.0 / std::tan(static_cast<double>(fovY) / 2.0));
    Matrix m(ys / aspect, 0, 0, 0,     //
             0, ys, 0, 0,              //
             0, 0, zf / (zf - zn), 1,  //
             0, 0, -zn * zf / (zf - zn), 0);
    return m;
}

inline MeshVertexIn Mesh(float x, float y, float z, float u, float v, float nx = 0, float ny = 0, float nz = -1) {
    return {x, y, z, nx, ny, nz, u, v};
}
inline LineVertexIn Line(float x, float y, float z, std::uint32_t colour) { return {x, y, z, colour}; }
inline Fan2DVertexIn Fan2D(float x, float y, float u, float v, float z = 0.5f, float rhw = 1.0f) {
    return {x, y, z, rhw, 0xFFFFFFFFu, u, v};
}
inline Fan3DVertexIn Fan3D(float x, float y, float z, std::uint32_t colour, float u, float v) { return {x, y, z, colour, u, v}; }

template <class T>
void BindMesh(sw::Rasteriser& r, const std::vector<T>& vertices) {
    r.SetMeshStream(vertices.data(), vertices.size() * sizeof(T));
}
template <class T>
void BindLines(sw::Rasteriser& r, const std::vector<T>& vertices) {
    r.SetLineStream(vertices.data(), vertices.size() * sizeof(T));
}

inline DrawStatus DrawList(sw::Rasteriser& r, const std::vector<std::uint16_t>& indices, int vertexCount) {
    return r.DrawIndexed(indices.data(), indices.size(), vertexCount, static_cast<int>(indices.size() / 3), false);
}

// A rasteriser drawing into a canvas in pixel coordinates (orthographic, w = 1).
inline void SetupPixelSpace(sw::Rasteriser& r, Canvas& c) {
    c.Bind(r);
    r.ResetState();
    const Matrix m = PixelToClip(c.width, c.height);
    r.SetTransforms(Matrix(), m);
}

// Channels of 0xAARRGGBB.
inline int ChannelA(std::uint32_t c) { return static_cast<int>(c >> 24); }
inline int ChannelR(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int ChannelG(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int ChannelB(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
inline std::uint32_t Argb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

}  // namespace swtest
