#pragma once

// The four 16-bit colour lanes of one pixel (b, g, r, a from the low lane up) and the few
// operations the span fillers build on. Two implementations with identical results: SSE2
// registers (the machine baseline) and plain integers (the reference the tests compare with).
//
// Every operation is defined on the whole signed 16-bit range, as the processor defines it:
//   AddSat      signed saturating add
//   MulHi       high 16 bits of the signed 32-bit product (floor of a x b / 65,536)
//   MulHiU      high 16 bits of the unsigned product
//   MulLo       low 16 bits of the product
//   Shl, Shr    shifts of the 16-bit patterns (Shr is logical)
//   ToPixel     each lane saturated to 0..255, packed as 0xAARRGGBB

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {

struct ScalarLanes {
    struct Reg {
        std::int16_t v[4];
    };

    static Reg FromPixel(std::uint32_t p) {
        return {{static_cast<std::int16_t>(p & 0xFF), static_cast<std::int16_t>((p >> 8) & 0xFF),
                 static_cast<std::int16_t>((p >> 16) & 0xFF), static_cast<std::int16_t>(p >> 24)}};
    }
    static Reg Set(std::int32_t b, std::int32_t g, std::int32_t r, std::int32_t a) {
        return {{Sat16(b), Sat16(g), Sat16(r), Sat16(a)}};
    }
    static std::uint32_t ToPixel(Reg x) {
        std::uint32_t p = 0;
        for (int i = 0; i < 4; ++i) p |= static_cast<std::uint32_t>(std::clamp<int>(x.v[i], 0, 255)) << (8 * i);
        return p;
    }
    static Reg AddSat(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return Sat16(x + y); });
    }
    static Reg Add(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return Wrap16(x + y); });
    }
    static Reg Sub(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return Wrap16(x - y); });
    }
    static Reg MulHi(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return Wrap16((x * y) >> 16); });
    }
    static Reg MulHiU(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) {
            return Wrap16(static_cast<int>(
                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) * static_cast<std::uint16_t>(y)) >> 16));
        });
    }
    static Reg MulLo(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return Wrap16(x * y); });
    }
    static Reg Max(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return static_cast<std::int16_t>(std::max(x, y)); });
    }
    static Reg Min(Reg a, Reg b) {
        return Map(a, b, [](int x, int y) { return static_cast<std::int16_t>(std::min(x, y)); });
    }
    template <int N>
    static Reg Shl(Reg a) {
        return Map(a, a, [](int x, int) { return Wrap16(static_cast<int>(static_cast<std::uint16_t>(x) << N)); });
    }
    template <int N>
    static Reg Shr(Reg a) {
        return Map(a, a, [](int x, int) { return Wrap16(static_cast<std::uint16_t>(x) >> N); });
    }
    // Every lane takes the alpha lane's value.
    static Reg Alpha(Reg a) { return {{a.v[3], a.v[3], a.v[3], a.v[3]}}; }
    static Reg Splat(std::int16_t x) { return {{x, x, x, x}}; }

private:
    static std::int16_t Sat16(std::int32_t x) { return static_cast<std::int16_t>(std::clamp(x, -32768, 32767)); }
    static std::int16_t Wrap16(std::int32_t x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(x)); }
    template <class F>
    static Reg Map(Reg a, Reg b, F f) {
        Reg r;
        for (int i = 0; i < 4; ++i) r.v[i] = static_cast<std::int16_t>(f(a.v[i], b.v[i]));
        return r;
    }
};

#if defined(__SSE2__)
// One pixel in the low 64 bits of a register.
struct Sse2Lanes {
    using Reg = __m128i;

    static Reg FromPixel(std::uint32_t p) {
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
    }
    static Reg Set(std::int32_t b, std::int32_t g, std::int32_t r, std::int32_t a) {
        return _mm_packs_epi32(_mm_set_epi32(a, r, g, b), _mm_setzero_si128());
    }
    static std::uint32_t ToPixel(Reg x) { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(x, x))); }
    static Reg AddSat(Reg a, Reg b) { return _mm_adds_epi16(a, b); }
    static Reg Add(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Sub(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg MulHi(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
    static Reg MulHiU(Reg a, Reg b) { return _mm_mulhi_epu16(a, b); }
    static Reg MulLo(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm_max_epi16(a, b); }
    static Reg Min(Reg a, Reg b) { return _mm_min_epi16(a, b); }
    template <int N>
    static Reg Shl(Reg a) {
        return _mm_slli_epi16(a, N);
    }
    template <int N>
    static Reg Shr(Reg a) {
        return _mm_srli_epi16(a, N);
    }
    static Reg Alpha(Reg a) { return _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)); }
    static Reg Splat(std::int16_t x) { return _mm_set1_epi16(x); }
};
#endif

}  // namespace sw
