// The ground picks, screen distances, default reads and preview decorations of the placement
// tools.

#include "tools/PlacementSupport.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "app/PropEntry.h"
#include "app/math/Matrix.h"
#include "app/math/Scalar.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/View.h"

namespace placement {

namespace {
constexpr int kSpriteShader = 14;
constexpr float kMarkerHalfSize = 8.0f;
}  // namespace

bool PickGround(const CPoint& client, Vec3& out) { return gView && gView->PickPoint(client, kGroundQuery, out); }

// Without a view two points count as 0 apart, so the pixel thresholds take them for the same
// point. Points 6 pixels apart across and 8 down give 100, above kSamePointPixels2 but below
// kShortEndPixels2.
std::int64_t ScreenDistanceSquared(const Vec3& a, const Vec3& b) {
    if (!gView) return 0;
    return PointDistanceSquared(gView->WorldToScreen(a), gView->WorldToScreen(b));
}

const PropList& OrEmpty(const PropList* list) {
    // Static, so that the returned reference stays valid after the call.
    static const PropList empty;
    return list ? *list : empty;
}

int ClampedIndex(const PropList& list, int id, int count) {
    // std::clamp needs an upper bound no lower than its lower one, which count - 1 breaks at 0.
    // With a count of 4, an entry of 7 gives 3 and -1 gives 0.
    if (count <= 0) return 0;
    return std::clamp(list.GetInt(id, 0), 0, count - 1);
}

std::uint32_t ColourEntry(const PropList& list, int id) { return static_cast<std::uint32_t>(list.GetInt(id, kNoColour)); }

void DrawMarkers(RenderContext& rc, const std::vector<Vec3>& points, bool markFirst) {
    Texture* plain = render::GetTexture("data\\ui\\CtrlPoint.tga");
    // Without markFirst, point 0 shares the plain marker and the second texture is not looked up.
    Texture* first = markFirst ? render::GetTexture("data\\ui\\FirstCtrlPoint.tga") : plain;
    for (size_t i = 0; i < points.size(); ++i) {
        rc.DrawSprite3D(points[i], i == 0 ? first : plain, kMarkerHalfSize, kMarkerHalfSize, kSpriteShader, kOpaqueWhite);
    }
}

void DrawLengths(RenderContext& rc, const std::vector<Vec3>& points, bool closed) {
    if (gSettings && gSettings->autoDim) rc.DrawEdgeLengths(points, Matrix(), closed, true);
}

}  // namespace placement
