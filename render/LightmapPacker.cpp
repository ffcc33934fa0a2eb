// First-fit placement of lightmap charts on a sheet.

#include "render/LightmapPacker.h"

#include <algorithm>
#include <cstring>

namespace {

// Any non-zero marking serves; a value per placement tells neighbouring charts apart when the
// map is looked at.
std::uint8_t NextFillValue() {
    static std::uint8_t value = 0;
    value = static_cast<std::uint8_t>(value % 26 + 1);
    return value;
}

}  // namespace

void LightmapPacker::Clear() {
    std::fill(mOccupied.begin(), mOccupied.end(), std::uint8_t{0});
    mUsed = false;
}

bool LightmapPacker::PackChart(int width, int height, TexelRect& rect) {
    const std::uint8_t fill = NextFillValue();
    if (width <= 0 || height <= 0 || width >= kSheetSize || height >= kSheetSize) return false;
    for (int y = 0; y < kSheetSize - height; ++y) {
        const std::uint8_t* row = &mOccupied[static_cast<std::size_t>(y) * kSheetSize];
        int x = 0;
        while (x < kSheetSize - width) {
            // Taken texels are skipped: on to the next free one of the row.
            const void* free = std::memchr(row + x, 0, static_cast<std::size_t>(kSheetSize - width - x));
            if (!free) break;
            x = static_cast<int>(static_cast<const std::uint8_t*>(free) - row);
            // The first taken texel of the block: every start up to its column overlaps it, so
            // the search goes on right after it (the same first fit as trying each column).
            int blocked = -1;
            for (int by = y; by < y + height && blocked < 0; ++by) {
                const std::uint8_t* line = &mOccupied[static_cast<std::size_t>(by) * kSheetSize];
                for (int bx = x; bx < x + width; ++bx) {
                    if (line[bx]) {
                        blocked = bx;
                        break;
                    }
                }
            }
            if (blocked < 0) {
                rect = TexelRect{x, y, x + width, y + height};
                Mark(rect, fill);
                return true;
            }
            x = blocked + 1;
        }
    }
    return false;
}

bool LightmapPacker::PackChartShrinking(int width, int height, TexelRect& rect) {
    for (;;) {
        if (PackChart(width, height, rect)) return true;
        if (width <= kMinChartSide && height <= kMinChartSide) return false;
        width = std::max(width / 2, kMinChartSide);
        height = std::max(height / 2, kMinChartSide);
    }
}

void LightmapPacker::Free(const TexelRect& rect) { Mark(rect, 0); }

void LightmapPacker::Occupy(const TexelRect& rect) { Mark(rect, NextFillValue()); }

void LightmapPacker::Mark(const TexelRect& rect, std::uint8_t value) {
    if (value) mUsed = true;
    const int left = std::max(rect.left, 0), right = std::min(rect.right, kSheetSize);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, kSheetSize);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) mOccupied[static_cast<std::size_t>(y) * kSheetSize + x] = value;
    }
}
