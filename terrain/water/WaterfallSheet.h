#pragma once

// The falling sheets of a waterfall, as pure geometry: which marker names are sheet corners,
// and the sheet grid built between a top and a bottom edge. The ground, the splashes and the
// ripples come from the caller, so the same builder serves the scene and the tests.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "app/math/Vec3.h"

class Object;

namespace waterfall {

// A corner marker "fx_wfall<v>_<k>": corner k of sheet v. Names with no number after the
// prefix, a number that does not fit, or a negative sheet give nothing; the corner number is
// not checked here (corners outside 0..3 are dropped by the caller).
struct CornerName {
    int sheet = 0;
    int corner = 0;
};
std::optional<CornerName> ParseCornerName(std::string_view name);
// True when the name begins with "fx_wfall" in any case.
bool IsCornerMarker(std::string_view name);

// Four corners per sheet, kept by sheet number so that a huge number costs one entry; walked
// in number order. A corner not yet given is unset.
class SheetCorners {
public:
    static constexpr float kUnset = 9999999.0f;
    void SetCorner(int sheet, int corner, const Vec3& point);
    // Sheet number -> its four corners (unset ones at x = kUnset).
    const std::map<int, std::vector<Vec3>>& Sheets() const { return mSheets; }
    static bool IsComplete(const std::vector<Vec3>& corners);

private:
    std::map<int, std::vector<Vec3>> mSheets;
};

// What the sheet finds under a point: the height and the water object there, if any.
struct GroundProbe {
    bool hit = false;
    float height = 0.0f;
    Object* water = nullptr;  // set when the surface hit is water
};

struct SheetHost {
    // The first surface under (x, top, z) down to y = -1200.
    std::function<GroundProbe(const Vec3& from)> probe;
    // A splash effect at the point; answers whether one was made.
    std::function<bool(const Vec3& point)> splash;
    // A ripple on the water at the point; answers whether one was made.
    std::function<bool(const Vec3& point, Object* water)> ripple;
    // Uniform in [lo, hi).
    std::function<float(float lo, float hi)> random;
};

struct SheetParams {
    bool realtime = true;
    float splashSize = 0.5f;     // spray size percent x 0.01
    float splashSpacing = 4.5f;  // 6 - 3 x density percent x 0.01
    float flow = 0.3f;           // flow rate x 0.01
};

// The grid of a sheet: columns x rows vertices (row-major, row 0 at the top edge), positions,
// texture coordinates and an 8-bit alpha per vertex.
struct SheetGrid {
    int columns = 0;
    int rows = 0;
    std::vector<Vec3> positions;
    std::vector<float> u;
    std::vector<float> v;
    std::vector<std::uint8_t> alpha;
};

// Columns and rows of a sheet whose top edge runs c0 -> c1 and bottom edge c3 -> c2.
void SheetSize(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& c3, int& columns, int& rows);

// Builds the whole sheet between the four corners (before the alpha smoothing of the mesh).
// Splashes and ripples too close to earlier ones of this sheet are not asked for.
class SheetBuilder {
public:
    SheetBuilder(const SheetParams& params, SheetHost host) : mParams(params), mHost(std::move(host)) {}
    SheetGrid Build(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& c3);
    // One column from top to bottom into column `column` of the grid with texture u.
    void BuildColumn(SheetGrid& grid, int column, const Vec3& top, const Vec3& bottom, float u);

private:
    void Splash(const Vec3& point);
    void Ripple(const Vec3& point, Object* water);

    SheetParams mParams;
    SheetHost mHost;
    std::vector<Vec3> mSplashes;
    std::vector<Vec3> mRipples;
};

}  // namespace waterfall
