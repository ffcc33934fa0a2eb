#pragma once

// The fourteen span fillers as policies over the colour lanes (SwLanes.h). A policy says what
// the filler reads and how it treats depth; `Shade` turns the point-sampled tex0 texel, the
// colour lanes, the lightmap texel and the frame pixel into the pixel written.
//
// Fixed-point results (t: tex0 texel byte, l: lightmap byte, f: frame byte, c: colour lane =
// colour x 64, all per channel, results saturated to 0..255):
//   x colour          (t x c) >> 14            = t x colour / 256
//   x colour x 2      (t x c) >> 13            = t x colour / 128
//   x lightmap x 2    (t x l) >> 7             (likewise frame x texture x 2)
//   vertex alpha      f + (((t - f) x ca) >> 14),  ca = alpha lane limited to 0..16320
//   texel x vertex    f + (((t - f) x w) >> 14),   w = (texel alpha x ca) >> 8
// Shifts of negative products round toward minus infinity. All four bytes go through the same
// arithmetic, so the written alpha byte is the computed one.

#include <cstdint>

#include "render/sw/SwTypes.h"

namespace sw {

enum class DepthMode { kNone, kTestWrite, kTestOnly };  // kTestWrite writes where it draws

template <class L>
struct FillerBase {
    using Reg = typename L::Reg;
    static constexpr DepthMode kDepth = DepthMode::kTestWrite;
    static constexpr bool kColour = false;      // uses the colour lanes
    static constexpr bool kLightmap = false;    // samples the lightmap
    static constexpr bool kMaskTest = false;    // draws only inside the mask
    static constexpr bool kAlphaTest = false;   // draws only texels of alpha >= 128
    static constexpr bool kReadsFrame = false;  // blends with the pixel below

    // The shared arithmetic of the fillers.
    static Reg Modulate(std::uint32_t t, Reg c) { return L::MulHi(L::template Shl<2>(L::FromPixel(t)), c); }
    static Reg Modulate2(std::uint32_t t, Reg c) { return L::MulHi(L::template Shl<3>(L::FromPixel(t)), c); }
    static Reg Product2(std::uint32_t a, std::uint32_t b) {
        return L::template Shr<7>(L::MulLo(L::FromPixel(a), L::FromPixel(b)));
    }
    static Reg ClampedAlpha(Reg c) { return L::Min(L::Max(L::Alpha(c), L::Splat(0)), L::Splat(255 * 64)); }
    static std::uint32_t Blend(std::uint32_t t, std::uint32_t f, Reg weight) {
        const Reg frame = L::FromPixel(f);
        return L::ToPixel(L::Add(frame, L::MulHi(L::template Shl<2>(L::Sub(L::FromPixel(t), frame)), weight)));
    }
};

template <class L>
struct FillTexNoDepth : FillerBase<L> {
    static constexpr DepthMode kDepth = DepthMode::kNone;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg, std::uint32_t, std::uint32_t) { return t; }
};

template <class L>
struct FillTexOpaque : FillerBase<L> {
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg, std::uint32_t, std::uint32_t) { return t; }
};

template <class L>
struct FillTexLightmap2 : FillerBase<L> {
    static constexpr bool kLightmap = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg, std::uint32_t l, std::uint32_t) {
        return L::ToPixel(FillerBase<L>::Product2(t, l));
    }
};

template <class L>
struct FillAlphaTexLightmap2 : FillTexLightmap2<L> {
    static constexpr bool kAlphaTest = true;
};

template <class L>
struct FillFrameTex2 : FillerBase<L> {
    static constexpr DepthMode kDepth = DepthMode::kTestOnly;
    static constexpr bool kReadsFrame = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg, std::uint32_t, std::uint32_t f) {
        return L::ToPixel(FillerBase<L>::Product2(f, t));
    }
};

template <class L>
struct FillBlendVertexAlpha : FillerBase<L> {
    static constexpr DepthMode kDepth = DepthMode::kTestOnly;
    static constexpr bool kColour = true;
    static constexpr bool kReadsFrame = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg c, std::uint32_t, std::uint32_t f) {
        return FillerBase<L>::Blend(t, f, FillerBase<L>::ClampedAlpha(c));
    }
};

template <class L>
struct FillBlendTexelVertexAlpha : FillerBase<L> {
    static constexpr DepthMode kDepth = DepthMode::kTestOnly;
    static constexpr bool kColour = true;
    static constexpr bool kReadsFrame = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg c, std::uint32_t, std::uint32_t f) {
        const typename L::Reg texelAlpha = L::template Shl<8>(L::Alpha(L::FromPixel(t)));
        return FillerBase<L>::Blend(t, f, L::MulHiU(texelAlpha, FillerBase<L>::ClampedAlpha(c)));
    }
};

template <class L>
struct FillTexColour : FillerBase<L> {
    static constexpr bool kColour = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg c, std::uint32_t, std::uint32_t) {
        return L::ToPixel(FillerBase<L>::Modulate(t, c));
    }
};

template <class L>
struct FillTexColour2 : FillerBase<L> {
    static constexpr bool kColour = true;
    static std::uint32_t Shade(std::uint32_t t, typename L::Reg c, std::uint32_t, std::uint32_t) {
        return L::ToPixel(FillerBase<L>::Modulate2(t, c));
    }
};

template <class L>
struct FillTexColourNoDepth : FillTexColour<L> {
    static constexpr DepthMode kDepth = DepthMode::kNone;
};

template <class L>
struct FillAlphaTexColour : FillTexColour<L> {
    static constexpr bool kAlphaTest = true;
};

template <class L>
struct FillAlphaTexColour2 : FillTexColour2<L> {
    static constexpr bool kAlphaTest = true;
};

template <class L>
struct FillMaskedTexColour : FillTexColour<L> {
    static constexpr DepthMode kDepth = DepthMode::kTestOnly;
    static constexpr bool kMaskTest = true;
};

template <class L>
struct FillAlphaTexNoDepth : FillTexNoDepth<L> {
    static constexpr bool kAlphaTest = true;
};

}  // namespace sw
