#pragma once

#include <cstdint>

// Float colour, nominal range 0..1, laid out r, g, b, a as the device expects.
struct ColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorValue() = default;
    constexpr ColorValue(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // 0xAARRGGBB, each byte times 1/255.
    static constexpr ColorValue FromArgb(std::uint32_t argb) {
        constexpr float k = 0.003921569f;
        return {static_cast<float>((argb >> 16) & 0xFFu) * k,
                static_cast<float>((argb >> 8) & 0xFFu) * k,  //
                static_cast<float>(argb & 0xFFu) * k,
                static_cast<float>((argb >> 24) & 0xFFu) * k};
    }

    // Each component times 255, truncated toward zero (0.999 gives 254, not 255), 255 and
    // above give 255; negative components and NaN give 0.
    constexpr std::uint32_t ToArgb() const {
        return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
    }

    constexpr ColorValue operator+(const ColorValue& o) const {
        return {r + o.r, g + o.g, b + o.b, a + o.a};
    }
    constexpr ColorValue operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const ColorValue&) const = default;

private:
    static constexpr std::uint32_t ToByte(float v) {
        const float scaled = v * 255.0f;
        if (scaled >= 255.0f) return 255u;
        if (!(scaled > 0.0f)) return 0u;  // negative or NaN
        return static_cast<std::uint32_t>(scaled);
    }
};

constexpr float Luminance(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }
