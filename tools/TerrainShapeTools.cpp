// Two ground points, the corner rules, the previews and the terrain shaping objects.

#include "tools/TerrainShapeTools.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/SceneQueries.h"
#include "app/math/Spline.h"
#include "platform/window/VirtualKeys.h"
#include "render/RenderContext.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Slope.h"
#include "tools/PlacementSupport.h"
#include "tools/ViewInput.h"

namespace {

constexpr float kLeastSide = 24.0f;
constexpr float kGridMostSide = 600.0f;
constexpr float kArrowScale = 6.0f;

struct Rect {
    float x0, x1, z0, z1;
    Vec3 Centre() const { return Vec3((x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f); }
};

// Sorts the corners, so x0 <= x1 and z0 <= z1 whichever way the rectangle was dragged.
Rect RectOf(const Vec3& a, const Vec3& b) {
    return Rect{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
}

Vec3 OnTerrain(float x, float z) {
    const Vec3 p(x, 0.0f, z);
    return Vec3(x, SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain), z);
}

}  // namespace

// Inside the dead band the result is 0, so the corner rules leave the floating corner level with
// the first on that axis.
float SideSign(float v) { return v < -1e-6f ? -1.0f : (v > 1e-6f ? 1.0f : 0.0f); }

void GridCorner(const Vec3& first, Vec3& floating, bool square) {
    const Vec3 d = floating - first;
    float a = std::fabs(d.x);
    float b = std::fabs(d.z);
    // Squaring comes before the clamp, so both sides stay equal. An offset of (700, -10) becomes
    // (600, -24) when free and (600, -600) when square.
    if (square) a = b = std::max(a, b);
    a = std::clamp(a, kLeastSide, kGridMostSide);
    b = std::clamp(b, kLeastSide, kGridMostSide);
    floating.x = first.x + a * SideSign(d.x);
    floating.z = first.z + b * SideSign(d.z);
}

void MapCorner(const Vec3& first, Vec3& floating, bool square) {
    // A free corner is left untouched, as the least side is applied only in HeightMapShape::Make.
    // When square, an offset of (30, -50) becomes (50, -50).
    if (!square) return;
    const Vec3 d = floating - first;
    const float side = std::max(std::fabs(d.x), std::fabs(d.z));
    floating.x = first.x + side * SideSign(d.x);
    floating.z = first.z + side * SideSign(d.z);
}

// ---------------------------------------------------------------------------------------------
// The interaction

void TwoPointTool::Complete() {
    if (mPoints.size() != 2) return;
    // Points too close on screen are kept, not cleared, so the floating point goes on following
    // the mouse.
    if (placement::ScreenDistanceSquared(mPoints[0], mPoints[1]) < placement::kShortEndPixels2) return;
    Object* made = Finish();
    // The points go even when Finish returned null, so the next click starts a new shape.
    mPoints.clear();
    if (made) FinishCreate(made, GetCommandId());
    RequestRedraw();
}

bool TwoPointTool::OnLButtonDown(const CPoint& p) {
    if (CreateTool::OnLButtonDown(p)) return true;
    Vec3 at;
    if (!placement::PickGround(p, at)) return false;
    if (mPoints.empty()) {
        // Both points start at the click, so mPoints holds either none or two, and OnMouseMove can
        // write mPoints[1] without a size check.
        mPoints = {at, at};
    } else {
        // The second click only has to hit the ground; the object uses the floating point as the
        // last movement constrained it, not `at`.
        Complete();
    }
    RequestRedraw();
    return true;
}

bool TwoPointTool::OnRButtonUp(const CPoint& p) {
    // Tool::OnRButtonUp reports the end of an orbit as handled, but a plain right click as
    // unhandled where no context menu is allowed. Only an unhandled release completes the shape.
    if (!CreateTool::OnRButtonUp(p)) Complete();
    return true;
}

bool TwoPointTool::OnMouseMove(const CPoint& p) {
    if (CreateTool::OnMouseMove(p)) return true;
    if (mPoints.empty()) return false;
    Vec3 at;
    // Off the ground the floating point stays where it last was.
    if (!placement::PickGround(p, at)) return true;
    mPoints[1] = at;
    // The rule edits the freshly picked point, so letting go of the key frees the corner at the
    // next movement.
    Constrain(mPoints[0], mPoints[1], KeyHeldAtMessage(wnd::VK_SHIFT) || KeyHeldAtMessage(wnd::VK_CONTROL));
    RequestRedraw();
    return true;
}

bool TwoPointTool::OnKeyDown(int virtualKey) {
    switch (virtualKey) {
        case wnd::VK_BACK:
            mPoints.clear();
            RequestRedraw();
            return true;
        case wnd::VK_RETURN:
            Complete();
            return true;
        default:
            return CreateTool::OnKeyDown(virtualKey);
    }
}

void TwoPointTool::Render(RenderContext& rc) {
    if (mPoints.size() != 2) return;
    const Vec3& p0 = mPoints[0];
    const Vec3& p1 = mPoints[1];
    if (PreviewsArrow()) {
        rc.DrawArrowOutline(p0, p1, kArrowScale, placement::kOpaqueWhite, true);
        placement::DrawMarkers(rc, {p0}, false);
        placement::DrawLengths(rc, {p0, p1}, false);
        return;
    }
    const Rect r = RectOf(p0, p1);
    // The corners run round the rectangle; another order would draw diagonals.
    const std::vector<Vec3> corners = {OnTerrain(r.x0, r.z0), OnTerrain(r.x0, r.z1), OnTerrain(r.x1, r.z1),
                                       OnTerrain(r.x1, r.z0)};
    const float tensions[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Vec3> samples;
    SampleSpline(corners, tensions, samples, true, nullptr, kGroundTerrain, placement::kSamplesPerSegment);
    if (samples.empty()) return;
    rc.DrawLineStrip(samples, placement::kOpaqueWhite);
    // Joins the last sample to the first to close the outline.
    const Vec3 closing[2] = {samples.front(), samples.back()};
    rc.DrawLineStrip(closing, 2, placement::kOpaqueWhite);
    placement::DrawLengths(rc, corners, true);
}

// ---------------------------------------------------------------------------------------------
// The objects

template <class Shape>
Object* TerrainShapeTool<Shape>::Finish() {
    return Shape::Make(mPoints[0], mPoints[1], placement::OrEmpty(DefaultsList()));
}

Object* HeightGridShape::Make(const Vec3& p0, const Vec3& p1, const PropList&) {
    auto* grid = placement::CreateAs<HeightGrid>(kInfo.objectKey);
    if (!grid) return nullptr;
    const Rect r = RectOf(p0, p1);
    // Sides are clamped again because GridCorner can leave one at zero: corners 40 apart in x and
    // level in z make a 40 by 24 grid.
    grid->InitFromTool(r.Centre(), std::clamp(r.x1 - r.x0, kLeastSide, kGridMostSide),
                       std::clamp(r.z1 - r.z0, kLeastSide, kGridMostSide), 0.0f);
    return grid;
}

Object* HeightMapShape::Make(const Vec3& p0, const Vec3& p1, const PropList& d) {
    auto* map = placement::CreateAs<HeightMap>(kInfo.objectKey);
    if (!map) return nullptr;
    const Rect r = RectOf(p0, p1);
    // Only the lower limit applies to a map, so a 10 by 900 rectangle becomes 24 by 900.
    map->InitFromTool(d.GetString(4, HeightMap::kDefaultImage), r.Centre(), std::max(r.x1 - r.x0, kLeastSide),
                      std::max(r.z1 - r.z0, kLeastSide), d.GetFloat(7, 0.0f), 0.0f);
    return map;
}

Object* SlopeShape::Make(const Vec3& p0, const Vec3& p1, const PropList& d) {
    auto* slope = placement::CreateAs<Slope>(kInfo.objectKey);
    // The points are passed unsorted, since a slope runs from the first toward the second.
    if (slope) slope->InitFromTool(p0, p1, d.GetFloat(5, 0.0f));
    return slope;
}

// Finish is defined only in this source file and the header declares these instantiations extern,
// so a new shape needs a line in both places.
template class TerrainShapeTool<HeightGridShape>;
template class TerrainShapeTool<HeightMapShape>;
template class TerrainShapeTool<SlopeShape>;
