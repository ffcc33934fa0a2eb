#pragma once

// Shared by the decoders and writers of platform/image only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace img::detail {

inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Whether a picture of that size may be decoded at all.
inline bool SizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxTexels;
}

// A channel described by a bit mask (BMP bit fields, DDS pixel formats), widened to 8 bits.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask) : mMask(mask) {
        if (!mask) return;
        while (!((mask >> mShift) & 1u)) ++mShift;
        std::uint32_t m = mask >> mShift;
        while (m & 1u) {
            ++mBits;
            m >>= 1;
        }
    }
    bool Present() const { return mMask != 0; }
    std::uint32_t Get(std::uint32_t pixel, std::uint32_t absent = 255) const {
        if (!mMask) return absent;
        const std::uint32_t v = (pixel & mMask) >> mShift;
        if (mBits >= 8) return v >> (mBits - 8);
        // Repeat the high bits into the low ones, so a full field gives 255.
        std::uint32_t out = 0;
        int filled = 0;
        while (filled < 8) {
            out = (out << mBits) | v;
            filled += mBits;
        }
        return out >> (filled - 8);
    }

private:
    std::uint32_t mMask;
    int mShift = 0;
    int mBits = 0;
};

}  // namespace img::detail
