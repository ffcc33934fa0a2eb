// Triangle setup, edge walking and spans of the software rasteriser, one instantiation per
// span filler and colour-lane implementation (the filler is chosen once per draw; nothing in
// the loops branches on it).
//
// Sections: attribute layout; mip choice; spans and sub-spans; the edge walk; the table.

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/sw/SwFillers.h"
#include "render/sw/SwLanes.h"
#include "render/sw/SwRasteriser.h"
#include "render/sw/Sw_local.h"

namespace sw {

namespace {

// Attribute layout --------------------------------------------------------------------------
// The walked attributes of a vertex: depth, 1 / w, tu / w, tv / w (in texels of the chosen
// level), the lightmap and mask coordinates (divided by w, in texels) and the colour.
enum Attr : int { kZ, kQ, kU, kV, kLu, kLv, kMu, kMv, kB, kG, kR, kA, kAttrCount };

struct RasterVertex {
    float x, y;
    float attr[kAttrCount];
};

// Which attributes a filler needs: position, depth and the first coordinates always.
template <class F>
constexpr bool Uses(int k) {
    if (k >= kLu && k <= kLv) return F::kLightmap;
    if (k >= kMu && k <= kMv) return F::kMaskTest;
    if (k >= kB) return F::kColour;
    return true;
}

// Calls f(k) for every attribute the filler uses, unrolled at compile time.
template <class F, class Fn, int... K>
inline void ForUsedImpl(Fn&& fn, std::integer_sequence<int, K...>) {
    ((Uses<F>(K) ? fn(K) : void()), ...);
}
template <class F, class Fn>
inline void ForUsed(Fn&& fn) {
    ForUsedImpl<F>(fn, std::make_integer_sequence<int, kAttrCount>{});
}

// Mip choice ----------------------------------------------------------------------------------
// From k, the ratio of the triangle's texel area (in level-0 texels) to its screen area,
// truncated: one level down for every division of k by 4 while k is above 2 (each level
// holds a quarter of the texels of the one above), at most to the last level.
const TexLevel& ChooseLevel(const State& s, const TVertex& a, const TVertex& b, const TVertex& c) {
    const int last = s.tex0Levels - 1;
    if (last == 0) return s.tex0[0];
    const float w0 = s.tex0[0].width;
    const float h0 = s.tex0[0].height;
    const float au = a.tu * w0, av = a.tv * h0;
    const float bu = b.tu * w0, bv = b.tv * h0;
    const float cu = c.tu * w0, cv = c.tv * h0;
    const float texel = (au * bv - bu * av) + (bu * cv - cu * bv) + (cu * av - au * cv);
    const float screen = (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * a.y - a.x * c.y);
    if (std::fabs(screen) * 0.5f < 1e-6f) return s.tex0[last];
    const float ratio = std::fabs(texel / screen);
    int k;
    if (ratio >= 1073741824.0f) {
        k = 1 << 30;
    } else if (ratio >= 0.0f) {
        k = TruncToInt(ratio);
    } else {
        k = 0;  // NaN
    }
    int level = 0;
    while (k > 2 && level < last) {
        k >>= 2;
        ++level;
    }
    return s.tex0[level];
}

// Spans -----------------------------------------------------------------------------------------
// The stepping registers of one span.
template <class L>
struct Run {
    std::uint32_t z, dz;
    typename L::Reg c, dc;
    std::uint32_t u, v, du, dv;
    std::uint32_t lu, lv, dlu, dlv;
    std::uint32_t mu, mv, dmu, dmv;
};

// What stays fixed over a triangle.
template <class L>
struct TriangleConsts {
    const State* state;
    const TexLevel* level;
    float ddx[kAttrCount];
    std::uint32_t dz;
    typename L::Reg dc;
};

template <class F, class L>
inline void Step(Run<L>& r) {
    r.z += r.dz;
    if constexpr (F::kColour) r.c = L::AddSat(r.c, r.dc);
    r.u += r.du;
    r.v += r.dv;
    if constexpr (F::kLightmap) {
        r.lu += r.dlu;
        r.lv += r.dlv;
    }
    if constexpr (F::kMaskTest) {
        r.mu += r.dmu;
        r.mv += r.dmv;
    }
}

// One sub-span: the filler's pixel loop. Everything it reads is copied into locals first:
// the stores to the colour and depth rows could otherwise alias them and force reloads.
template <class F, class L>
inline void Fill(const TriangleConsts<L>& t, Run<L>& run, std::uint32_t* colour, std::uint32_t* depth, int count) {
    Run<L> r = run;
    const std::uint32_t* texels = t.level->texels;
    const std::uint32_t wm = t.level->widthMask;
    const std::uint32_t hm = t.level->heightMask;
    const int shift = t.level->pitchShift;
    [[maybe_unused]] const TexLevel light = t.state->lightmap;
    [[maybe_unused]] const MaskLevel mask = t.state->mask;
    for (int i = 0; i < count; ++i, Step<F, L>(r)) {
        if constexpr (F::kDepth != DepthMode::kNone) {
            if (depth[i] < r.z) continue;
        }
        const std::uint32_t texel = texels[((r.u >> 12) & wm) + (((r.v >> 12) & hm) << shift)];
        if constexpr (F::kAlphaTest) {
            if (texel < 0x80000000u) continue;
        }
        if constexpr (F::kMaskTest) {
            const std::uint32_t mx = r.mu >> 12;
            const std::uint32_t my = r.mv >> 12;
            // Not wrapped: outside the mask (negative coordinates included) draws nothing.
            if (mx > mask.widthMask || my > mask.heightMask) continue;
            if (mask.texels[mx + (my << mask.pitchShift)] < 0x7FFF) continue;
        }
        std::uint32_t lightTexel = 0;
        if constexpr (F::kLightmap) {
            lightTexel = light.texels[((r.lu >> 12) & light.widthMask) + (((r.lv >> 12) & light.heightMask) << light.pitchShift)];
        }
        std::uint32_t frame = 0;
        if constexpr (F::kReadsFrame) frame = colour[i];
        colour[i] = F::Shade(texel, r.c, lightTexel, frame);
        if constexpr (F::kDepth == DepthMode::kTestWrite) depth[i] = r.z;
    }
    run = r;
}

// Perspective-correct coordinates at span offset `o`: (value / w) / (1 / w).
struct Corrected {
    float u, v, lu, lv, mu, mv;
};

template <class F>
inline Corrected CorrectAt(const float* first, const float* ddx, float o) {
    Corrected c{};
    const float q = first[kQ] + o * ddx[kQ];
    c.u = (first[kU] + o * ddx[kU]) / q;
    c.v = (first[kV] + o * ddx[kV]) / q;
    if constexpr (F::kLightmap) {
        c.lu = (first[kLu] + o * ddx[kLu]) / q;
        c.lv = (first[kLv] + o * ddx[kLv]) / q;
    }
    if constexpr (F::kMaskTest) {
        c.mu = (first[kMu] + o * ddx[kMu]) / q;
        c.mv = (first[kMv] + o * ddx[kMv]) / q;
    }
    return c;
}

inline std::uint32_t FixedStep(float from, float to, float length) {
    return static_cast<std::uint32_t>(RoundToInt((to - from) * kTexelScale / length));
}

// The pixels of row `row` whose centres lie between the left and right edge values; the left
// edge carries the walked attributes.
template <class F, class L>
void Span(const TriangleConsts<L>& t, int row, float xl, float xr, const float* left) {
    const State& s = *t.state;
    if (row < 0 || row >= s.limitHeight) return;
    const int first = std::max(CeilToInt(xl - 0.5f), 0);
    const int last = std::min(FloorToInt(xr - 0.5f), s.limitWidth - 1);
    if (first > last) return;
    const float offset = static_cast<float>(first) + 0.5f - xl;
    float at[kAttrCount];
    ForUsed<F>([&](int k) { at[k] = left[k] + offset * t.ddx[k]; });

    Run<L> r{};
    r.z = DepthFixed(at[kZ]);
    r.dz = t.dz;
    if constexpr (F::kColour) {
        r.c = L::Set(ColourFixed(at[kB]), ColourFixed(at[kG]), ColourFixed(at[kR]), ColourFixed(at[kA]));
        r.dc = t.dc;
    }
    std::uint32_t* colour = s.colour + static_cast<std::ptrdiff_t>(row) * s.colourPitch + first;
    std::uint32_t* depth = s.depth + static_cast<std::ptrdiff_t>(row) * s.depthPitch + first;
    const int length = last - first + 1;

    // Exact coordinates at the start of every sub-span of at most 32 pixels, linear between.
    Corrected from = CorrectAt<F>(at, t.ddx, 0.0f);
    for (int pos = 0; pos < length;) {
        const int count = std::min(32, length - pos);
        const int end = pos + count;
        const Corrected to = CorrectAt<F>(at, t.ddx, static_cast<float>(end));
        const float n = static_cast<float>(count);
        r.u = TexelFixed(from.u);
        r.v = TexelFixed(from.v);
        r.du = FixedStep(from.u, to.u, n);
        r.dv = FixedStep(from.v, to.v, n);
        if constexpr (F::kLightmap) {
            r.lu = TexelFixed(from.lu);
            r.lv = TexelFixed(from.lv);
            r.dlu = FixedStep(from.lu, to.lu, n);
            r.dlv = FixedStep(from.lv, to.lv, n);
        }
        if constexpr (F::kMaskTest) {
            r.mu = TexelFixed(from.mu);
            r.mv = TexelFixed(from.mv);
            r.dmu = FixedStep(from.mu, to.mu, n);
            r.dmv = FixedStep(from.mv, to.mv, n);
        }
        if (s.trace) {
            s.trace->push_back(
                SubSpan{first + pos, row, count, r.u, r.v, static_cast<std::int32_t>(r.du), static_cast<std::int32_t>(r.dv)});
        }
        Fill<F, L>(t, r, colour + pos, depth + pos, count);
        from = to;
        pos = end;
    }
}

// The edge walk -----------------------------------------------------------------------------
struct Edge {
    float x, dx;
};

// Entered at row `row`: the value at the row's centre, and its step per row.
inline void StartEdge(Edge& e, const RasterVertex& a, const RasterVertex& b, int row) {
    e.dx = (b.x - a.x) / (b.y - a.y);
    e.x = a.x + (static_cast<float>(row) + 0.5f - a.y) * e.dx;
}

template <class F>
inline void StartLeftEdge(Edge& e, float* value, float* step, const RasterVertex& a, const RasterVertex& b, int row) {
    StartEdge(e, a, b, row);
    const float dy = b.y - a.y;
    const float into = static_cast<float>(row) + 0.5f - a.y;
    ForUsed<F>([&](int k) {
        step[k] = (b.attr[k] - a.attr[k]) / dy;
        value[k] = a.attr[k] + into * step[k];
    });
}

template <class F, class L>
inline void WalkRows(const TriangleConsts<L>& t, const Band& band, int from, int to, Edge& left, Edge& right, float* value,
                     const float* step) {
    // Rows of other bands are walked too (only their spans are left out), so that the edge
    // values of this band's rows are the ones a single thread would reach.
    for (int row = from; row < to; ++row) {
        if (band.Has(row)) Span<F, L>(t, row, left.x, right.x, value);
        left.x += left.dx;
        right.x += right.dx;
        ForUsed<F>([&](int k) { value[k] += step[k]; });
    }
}

inline int RowOf(float y) { return FloorToInt(y + 0.5f); }

template <class F, class L>
void DrawTriangle(const State& s, const TVertex& a, const TVertex& b, const TVertex& c, const Band& band) {
    if (!band.Meets(RowOf(std::min({a.y, b.y, c.y})), RowOf(std::max({a.y, b.y, c.y})))) return;
    // Twice the signed area: counter-clockwise triangles and slivers go.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(area >= 0.1f)) return;

    TriangleConsts<L> t{};
    t.state = &s;
    t.level = &ChooseLevel(s, a, b, c);

    RasterVertex v[3];
    const TVertex* in[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const TVertex& p = *in[i];
        RasterVertex& o = v[i];
        o.x = p.x;
        o.y = p.y;
        o.attr[kZ] = p.z;
        o.attr[kQ] = p.w;
        o.attr[kU] = p.tu * p.w * t.level->width;
        o.attr[kV] = p.tv * p.w * t.level->height;
        o.attr[kLu] = p.lu;
        o.attr[kLv] = p.lv;
        o.attr[kMu] = p.mu;
        o.attr[kMv] = p.mv;
        o.attr[kB] = p.b;
        o.attr[kG] = p.g;
        o.attr[kR] = p.r;
        o.attr[kA] = p.a;
    }

    // Gradients per pixel along x.
    const float dy1 = v[1].y - v[0].y;
    const float dy2 = v[2].y - v[0].y;
    ForUsed<F>([&](int k) { t.ddx[k] = ((v[1].attr[k] - v[0].attr[k]) * dy2 - (v[2].attr[k] - v[0].attr[k]) * dy1) / area; });
    t.dz = static_cast<std::uint32_t>(RoundToInt(t.ddx[kZ] * kDepthScale));
    if constexpr (F::kColour) {
        t.dc = L::Set(ColourFixed(t.ddx[kB]), ColourFixed(t.ddx[kG]), ColourFixed(t.ddx[kR]), ColourFixed(t.ddx[kA]));
    }

    // Rotate (keeping the order) until the first vertex is a topmost one; the next then lies
    // on the right and the last on the left.
    int first = 0;
    if (!(v[0].y <= v[1].y && v[0].y <= v[2].y)) first = v[1].y <= v[2].y ? 1 : 2;
    const RasterVertex& top = v[first];
    const RasterVertex& right = v[(first + 1) % 3];
    const RasterVertex& left = v[(first + 2) % 3];

    const int rowTop = RowOf(top.y);
    const int rowRight = RowOf(right.y);
    const int rowLeft = RowOf(left.y);
    float value[kAttrCount];
    float step[kAttrCount];
    Edge l{}, r{};
    if (right.y > left.y) {
        // Two edges on the left, the long edge on the right.
        if (rowTop == rowRight) return;
        StartEdge(r, top, right, rowTop);
        if (rowTop < rowLeft) {
            StartLeftEdge<F>(l, value, step, top, left, rowTop);
            WalkRows<F, L>(t, band, rowTop, rowLeft, l, r, value, step);
        }
        if (rowLeft < rowRight) {
            StartLeftEdge<F>(l, value, step, left, right, rowLeft);
            WalkRows<F, L>(t, band, rowLeft, rowRight, l, r, value, step);
        }
    } else {
        // The long edge on the left, two edges on the right.
        if (rowTop == rowLeft) return;
        StartLeftEdge<F>(l, value, step, top, left, rowTop);
        if (rowTop < rowRight) {
            StartEdge(r, top, right, rowTop);
            WalkRows<F, L>(t, band, rowTop, rowRight, l, r, value, step);
        }
        if (rowRight < rowLeft) {
            StartEdge(r, right, left, rowRight);
            WalkRows<F, L>(t, band, rowRight, rowLeft, l, r, value, step);
        }
    }
}

// The table -------------------------------------------------------------------------------------
template <template <class> class F>
struct Pair {
    static constexpr TriangleFn kScalar = &DrawTriangle<F<ScalarLanes>, ScalarLanes>;
#if defined(__SSE2__)
    static constexpr TriangleFn kSimd = &DrawTriangle<F<Sse2Lanes>, Sse2Lanes>;
#else
    static constexpr TriangleFn kSimd = kScalar;
#endif
};

struct FillerFns {
    TriangleFn scalar;
    TriangleFn simd;
};

template <template <class> class F>
constexpr FillerFns Entry() {
    return {Pair<F>::kScalar, Pair<F>::kSimd};
}

// In FillerId order.
constexpr FillerFns kFillers[kFillerCount] = {
    Entry<FillTexNoDepth>(),
    Entry<FillTexOpaque>(),
    Entry<FillTexLightmap2>(),
    Entry<FillAlphaTexLightmap2>(),
    Entry<FillFrameTex2>(),
    Entry<FillBlendVertexAlpha>(),
    Entry<FillBlendTexelVertexAlpha>(),
    Entry<FillTexColour>(),
    Entry<FillTexColour2>(),
    Entry<FillTexColourNoDepth>(),
    Entry<FillAlphaTexColour>(),
    Entry<FillAlphaTexColour2>(),
    Entry<FillMaskedTexColour>(),
    Entry<FillAlphaTexNoDepth>(),
};

}  // namespace

TriangleFn GetTriangleFn(FillerId filler, bool simd) {
    const int i = static_cast<int>(filler);
    if (i < 0 || i >= kFillerCount) return nullptr;
    return simd ? kFillers[i].simd : kFillers[i].scalar;
}

}  // namespace sw
