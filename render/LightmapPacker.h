#pragma once

// Where the lightmap bake puts each chart on the current 512 x 512 sheet: a byte per texel
// (0 free) and first-fit placement scanning rows from the top, columns from the left. The
// last row and column of a sheet are never handed out, so the texel (511, 511) of every sheet
// keeps the unlit value and can stand for "no light baked".

#include <cstdint>
#include <vector>

#include "app/ImageFilters.h"

class LightmapPacker {
public:
    static constexpr int kSheetSize = 512;
    // The largest chart side, its one-texel border included.
    static constexpr int kMaxChartSide = 504;
    // The smallest side a chart shrinks to: one lit texel in its border.
    static constexpr int kMinChartSide = 3;

    LightmapPacker() : mOccupied(static_cast<std::size_t>(kSheetSize) * kSheetSize, 0) {}

    // Every texel free again (a new sheet).
    void Clear();
    // The first free w x h block, marked and answered as {x, y, x + w, y + h}; false when no
    // block is free (or the size cannot be placed at all).
    bool PackChart(int width, int height, TexelRect& rect);
    // PackChart, halving both sides (each kept at least 3) while nothing is free. False when
    // even 3 x 3 finds no room; the caller must then place the chart elsewhere (a new sheet):
    // no rect is handed out that another chart already holds.
    bool PackChartShrinking(int width, int height, TexelRect& rect);
    // The block becomes free again, or taken again (with a fresh marking).
    void Free(const TexelRect& rect);
    void Occupy(const TexelRect& rect);

    // Nothing was placed since the last Clear.
    bool IsEmpty() const { return !mUsed; }
    std::uint8_t At(int x, int y) const { return mOccupied[static_cast<std::size_t>(y) * kSheetSize + x]; }

private:
    void Mark(const TexelRect& rect, std::uint8_t value);

    std::vector<std::uint8_t> mOccupied;
    bool mUsed = false;
};
