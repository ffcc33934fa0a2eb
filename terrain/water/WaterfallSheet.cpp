/*
 * Turns the marker names of a waterfall's corners into sheet and corner numbers, collects the
 * corners, and lays a grid of water between a sheet's top and bottom edge. SheetBuilder::Build
 * sizes the grid first, then walks one column after another from top to bottom, probing the ground
 * at each row to choose between free fall, flow over ground and water. The walk carries height,
 * speed and blocking state from row to row, so rows must be handled in order. Splashes and ripples
 * are requested along the way, and those already made are remembered by the builder to keep later
 * ones apart.
 */
#include "terrain/water/WaterfallSheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace waterfall {

namespace {

// Must stay lower case: the match lowers the name but compares the prefix as it stands.
constexpr std::string_view kCornerPrefix = "fx_wfall";
// Gravity of the free fall: the vertical speed grows by this much per row in the air.
constexpr float kFallStep = 19.2f;
constexpr float kRowTime = 0.05f;
// A sheet does not splash or ripple in its first stretch below the top edge.
constexpr float kQuietLength = 10.0f;
constexpr float kRippleSpacing = 6.0f;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (a != prefix[i]) return false;
    }
    return true;
}

// The leading decimal number of `text` (an optional minus sign, then digits); nothing without
// digits or when it does not fit an int. `rest` gets what follows it.
std::optional<int> LeadingInt(std::string_view text, std::string_view& rest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both a missing number and one out of range end here, with `rest` left untouched.
    if (ec != std::errc()) return std::nullopt;
    rest = std::string_view(ptr, static_cast<size_t>(end - ptr));
    return value;
}

// The distance must be strictly less than the spacing, so a point exactly at the spacing is
// allowed, and an empty list is near nothing.
bool NearAny(const std::vector<Vec3>& points, const Vec3& p, float spacing) {
    for (const Vec3& q : points) {
        if ((q - p).Length() < spacing) return true;
    }
    return false;
}

}  // namespace

bool IsCornerMarker(std::string_view name) { return StartsWithNoCase(name, kCornerPrefix); }

// "fx_wfall2_3" gives sheet 2, corner 3. "fx_wfall_3" fails for want of a sheet number. Text after
// the corner number is ignored, and a negative corner passes here because SetCorner drops it.
std::optional<CornerName> ParseCornerName(std::string_view name) {
    if (!IsCornerMarker(name)) return std::nullopt;
    std::string_view rest = name.substr(kCornerPrefix.size());
    // `rest` can be both input and output: the input view is taken by value before the output is
    // written.
    const std::optional<int> sheet = LeadingInt(rest, rest);
    if (!sheet || *sheet < 0) return std::nullopt;
    if (rest.empty() || rest.front() != '_') return std::nullopt;
    rest.remove_prefix(1);
    const std::optional<int> corner = LeadingInt(rest, rest);
    if (!corner) return std::nullopt;
    return CornerName{*sheet, *corner};
}

void SheetCorners::SetCorner(int sheet, int corner, const Vec3& point) {
    // Checked before the map is touched, so a bad number leaves no empty entry behind.
    if (sheet < 0 || corner < 0 || corner >= 4) return;
    std::vector<Vec3>& corners = mSheets[sheet];
    // The first corner of a sheet creates all four places. Giving the same corner again replaces
    // it.
    if (corners.empty()) corners.assign(4, Vec3(kUnset, 0.0f, 0.0f));
    corners[static_cast<size_t>(corner)] = point;
}

bool SheetCorners::IsComplete(const std::vector<Vec3>& corners) {
    if (corners.size() != 4) return false;
    // The exact float comparison holds because an unset x is this same constant, stored without
    // arithmetic. Only x carries the mark.
    return std::none_of(corners.begin(), corners.end(), [](const Vec3& c) { return c.x == kUnset; });
}

// One vertex per about 4 units of the longer edge, within limits: an edge of 200 gives 50 columns,
// one of 40 gives 10 and is raised to 32. The lower limit also keeps columns - 1 from being zero
// in the divisions by it.
void SheetSize(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& c3, int& columns, int& rows) {
    const float w1 = (c1 - c0).Length();
    const float w2 = (c2 - c3).Length();
    columns = std::clamp(static_cast<int>(std::lround(std::max(w1, w2) / 4.0f)), 32, 128);
    float longest = 0.0f;
    for (int i = 0; i < columns; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(columns - 1);
        const Vec3 top = c0 + (c1 - c0) * t;
        const Vec3 bottom = c3 + (c2 - c3) * t;
        longest = std::max(longest, (bottom - top).Length());
    }
    // The longest line from top to bottom sets the rows for the whole grid, since the columns
    // share one row count.
    rows = std::clamp(static_cast<int>(std::lround(longest / 4.0f)), 64, 128);
}

SheetGrid SheetBuilder::Build(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& c3) {
    SheetGrid grid;
    SheetSize(c0, c1, c2, c3, grid.columns, grid.rows);
    const size_t count = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
    grid.positions.assign(count, Vec3());
    grid.u.assign(count, 0.0f);
    grid.v.assign(count, 0.0f);
    grid.alpha.assign(count, 255);
    for (int i = 0; i < grid.columns; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(grid.columns - 1);
        const Vec3 top = c0 + (c1 - c0) * t;
        const Vec3 bottom = c3 + (c2 - c3) * t;
        // Columns are stored in reverse: the c0-c3 side (t = 0) goes into the last column, while
        // its u stays 0.
        const int column = grid.columns - 1 - i;
        BuildColumn(grid, column, top, bottom, t);
        // The two side columns are made transparent after BuildColumn, which writes the alpha of
        // every row and would overwrite an earlier zero.
        if (i == 0 || i == grid.columns - 1) {
            for (int j = 0; j < grid.rows; ++j) grid.alpha[static_cast<size_t>(j * grid.columns + column)] = 0;
        }
    }
    return grid;
}

void SheetBuilder::BuildColumn(SheetGrid& grid, int column, const Vec3& top, const Vec3& bottom, float u) {
    const int n = grid.rows;
    float y0 = top.y;
    float lowest = top.y;
    float vy = 0.0f;
    bool falling = false;
    bool inWater = false;
    // 0: nothing in the way so far. 1: behind rising ground. -1: past such ground. It does not
    // return to 0, so a column that was blocked once makes no more splashes.
    int blocked = 0;
    Object* lastWater = nullptr;
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    for (int j = 0; j < n; ++j) {
        const size_t at = static_cast<size_t>(j * grid.columns + column);
        const float f = static_cast<float>(j) * step;
        const Vec3 p = top + (bottom - top) * f;
        grid.u[at] = u;
        grid.v[at] = f;
        grid.alpha[at] = 255;
        const float d = (p - top).Length();
        // Where the water would be if it kept its speed from the last row. This also stands in for
        // the ground when the probe hits nothing.
        const float predicted = y0 + vy * kRowTime;
        GroundProbe ground = mHost.probe ? mHost.probe(Vec3(p.x, top.y, p.z)) : GroundProbe{};
        const float surface = ground.hit ? ground.height : predicted;
        Object* water = ground.hit ? ground.water : nullptr;

        float height = surface;
        // A fall starts where the ground drops more than 4 below the predicted height, so small
        // steps are followed as slope. Once falling, any gap keeps it in the air. The first
        // airborne row keeps its predicted height; starting from rest, the next ones drop 0.96,
        // then 1.92.
        if (predicted - surface > (falling ? 0.0f : 4.0f) && !inWater) {
            vy = falling ? vy - kFallStep : -kFallStep;
            falling = true;
            height = predicted;
        } else if (water || inWater) {
            // Under water the sheet only marks where it runs; it is left almost invisible.
            grid.positions[at] = Vec3(p.x, surface, p.z);
            grid.alpha[at] = 1;
            // One splash for each change of water object. `inWater` is not cleared again, so from
            // here the rest of the column takes this branch, even over dry ground.
            if (d > kQuietLength && blocked == 0 && !(inWater && water == lastWater)) {
                inWater = true;
                lastWater = water;
                Splash(Vec3(p.x, surface, p.z));
                if (water) Ripple(Vec3(p.x, surface, p.z), water);
            }
            // Skips the height, speed and edge fade updates below, so y0 stays at the last row
            // outside the water.
            continue;
        } else {
            if (falling) {
                falling = false;
                if (blocked == 0 && d > kQuietLength) {
                    const auto jitter = [this](float lo, float hi) { return mHost.random ? mHost.random(lo, hi) : 0.0f; };
                    const float jx = jitter(-2.0f, 2.0f);
                    const float jy = jitter(-0.5f, 0.5f);
                    const float jz = jitter(-2.0f, 2.0f);
                    Splash(Vec3(p.x + jx, surface + jy, p.z + jz));
                }
            }
            if (surface - lowest > 4.0f && d > kQuietLength) {
                // Ground rising above the lowest point of the column stops the water there.
                if (blocked == 0) Splash(Vec3(p.x, surface, p.z));
                blocked = 1;
            } else if (surface - lowest <= 4.0f && blocked != 0) {
                // The ground is low again, but the sheet stays faint (alpha 30) from here unless
                // it is blocked once more.
                blocked = -1;
            }
            // 20 is 1 / kRowTime: the slope just covered becomes the speed. A drop of 1 in this
            // row gives -20, which predicts another drop of 1. Rising ground gives 0.
            vy = std::min((surface - y0) * 20.0f, 0.0f);
        }
        y0 = height;
        // Outside realtime the sheet is lifted by 2. `lowest` and y0 keep the unlifted height, so
        // the lift does not add up.
        grid.positions[at] = Vec3(p.x, height + (mParams.realtime ? 0.0f : 2.0f), p.z);
        lowest = std::min(lowest, height);

        if (blocked == 1) {
            grid.alpha[at] = 0;
        } else if (blocked == -1) {
            grid.alpha[at] = 30;
        } else if (j < 2) {
            // Fades in at the top: alpha 0 in row 0 and 127 in row 1.
            grid.alpha[at] = static_cast<std::uint8_t>(static_cast<float>(j) * 0.5f * 255.0f);
        } else if (j >= n - 8) {
            // Fades out over the last eight rows: 223 at row n - 8, down to 0 at row n - 1.
            grid.alpha[at] = static_cast<std::uint8_t>((1.0f - static_cast<float>(j - n + 9) * 0.125f) * 255.0f);
        }
    }
}

void SheetBuilder::Splash(const Vec3& point) {
    // A spray size of practically zero turns splashes off.
    if (!mParams.realtime || mParams.splashSize < 1e-6f) return;
    if (NearAny(mSplashes, point, mParams.splashSpacing)) return;
    // Only a splash that was really made takes up its place, so a refused one does not hold back
    // its neighbours. Build does not empty the list, so it spans the builder's whole life.
    if (mHost.splash && mHost.splash(point)) mSplashes.push_back(point);
}

void SheetBuilder::Ripple(const Vec3& point, Object* water) {
    if (!mParams.realtime) return;
    if (NearAny(mRipples, point, kRippleSpacing)) return;
    if (mHost.ripple && mHost.ripple(point, water)) mRipples.push_back(point);
}

}  // namespace waterfall
