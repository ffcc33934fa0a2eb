// Drawing a path or a stream: the floating point, the point data and the finish.

#include "tools/PathTools.h"

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/math/Spline.h"
#include "platform/window/VirtualKeys.h"
#include "render/RenderContext.h"
#include "terrain/Path.h"
#include "terrain/water/Stream.h"
#include "tools/OutlineTools.h"
#include "tools/PlacementSupport.h"

namespace {
constexpr int kWidthEntry = 9;
constexpr int kCornerEntry = 7;
}  // namespace

void PathDrawTool::Clear() {
    mPoints.clear();
    mWidths.clear();
    mCorners.clear();
    mRibbon.clear();
    mCentre = Polyline();
}

// The last entry of mPoints is the floating one, so appending fixes it where it lies and makes the
// new point float. When the last two are already within 8 pixels, as on a second click without a
// mouse move, nothing is added.
void PathDrawTool::AppendPoint(const Vec3& point) {
    const size_t n = mPoints.size();
    if (n > 1 && placement::ScreenDistanceSquared(mPoints[n - 1], mPoints[n - 2]) <= placement::kSamePointPixels2) {
        RequestRedraw();
        return;
    }
    mPoints.push_back(point);
    FillPointData();
    RequestRedraw();
}

// Rebuilds what is derived from mPoints, so it has to run after a change to them. Four points with
// a class default of 50 percent get corners 1, 0.5, 0.5, 1. With fewer than two points the earlier
// data stays as it is.
void PathDrawTool::FillPointData() {
    if (mPoints.size() < 2) return;
    mWidths.assign(mPoints.size(), GetDefaultWidth());
    mCorners.assign(mPoints.size(), GetDefaultCorner());
    mCorners.front() = 1.0f;
    mCorners.back() = 1.0f;
    mRibbon.clear();
    BuildRibbon(mPoints, mCorners, mWidths, nullptr, nullptr, nullptr, kGroundTerrain, mRibbon);
    mCentre.BuildFromSpline(mPoints, mCorners.data(), false, nullptr, kGroundTerrain);
}

// Clicks at a and b, then Enter without a mouse move, leave a, b, b: the last pair is 0 pixels
// apart, so the extra b goes and a, b is built. With fewer than two distinct points it returns
// early and the drawing goes on.
void PathDrawTool::FinishDrawing() {
    if (DistinctPointCount(mPoints) < 2) return;
    const size_t n = mPoints.size();
    if (n > 2 && placement::ScreenDistanceSquared(mPoints[n - 1], mPoints[n - 2]) < placement::kShortEndPixels2) {
        mPoints.pop_back();
    }
    FillPointData();
    // Finish reads the member arrays, so Clear has to come after it. The points are emptied even
    // when no object was made.
    Object* made = Finish();
    Clear();
    if (made) FinishCreate(made, GetCommandId());
    RequestRedraw();
}

bool PathDrawTool::OnLButtonDown(const CPoint& p) {
    if (CreateTool::OnLButtonDown(p)) return true;
    Vec3 at;
    if (!placement::PickGround(p, at)) return false;
    AppendPoint(at);
    // The first click stores its point twice: one stays fixed, the copy becomes the floating end
    // that OnMouseMove rewrites.
    if (mPoints.size() == 1) mPoints.push_back(at);
    FillPointData();
    RequestRedraw();
    return true;
}

bool PathDrawTool::OnRButtonUp(const CPoint& p) {
    if (!CreateTool::OnRButtonUp(p)) FinishDrawing();
    return true;
}

bool PathDrawTool::OnMouseMove(const CPoint& p) {
    if (CreateTool::OnMouseMove(p)) return true;
    if (mPoints.empty()) return false;
    Vec3 at;
    if (!placement::PickGround(p, at)) return true;
    // The floating point always follows the mouse, even where the last two fixed points have
    // come within 8 pixels of each other on screen (after zooming out): it is the mouse's,
    // not a new click.
    mPoints.back() = at;
    FillPointData();
    RequestRedraw();
    return true;
}

bool PathDrawTool::OnKeyDown(int virtualKey) {
    switch (virtualKey) {
        case wnd::VK_BACK:
            if (mPoints.size() > 2) {
                // Drops the floating point, so the last clicked one floats instead: a, b, c
                // becomes a, b, with b now on the mouse.
                mPoints.pop_back();
                FillPointData();
            } else {
                Clear();
            }
            RequestRedraw();
            return true;
        case wnd::VK_RETURN:
            FinishDrawing();
            return true;
        default:
            return CreateTool::OnKeyDown(virtualKey);
    }
}

void PathDrawTool::Render(RenderContext& rc) {
    if (mPoints.empty() || mRibbon.empty()) return;
    rc.DrawLineStrip(mRibbon, placement::kOpaqueWhite);
    rc.DrawLineStrip(mCentre.Points(), placement::kOpaqueWhite);
    placement::DrawMarkers(rc, mPoints, false);
    placement::DrawLengths(rc, mPoints, false);
}

template <class Kind>
float PathTool<Kind>::GetDefaultWidth() const {
    return placement::OrEmpty(DefaultsList()).GetFloat(kWidthEntry, 0.0f);
}

template <class Kind>
float PathTool<Kind>::GetDefaultCorner() const {
    // The entry is a percentage, the corner array holds fractions: 75 becomes 0.75. An absent
    // entry gives 0.
    return placement::OrEmpty(DefaultsList()).GetFloat(kCornerEntry, 0.0f) * 0.01f;
}

template <class Kind>
Object* PathTool<Kind>::Finish() {
    // The stream tool uses the same cast, so its class has to derive from Path or the result is
    // null.
    auto* path = placement::CreateAs<Path>(Kind::kInfo.objectKey);
    if (path) path->InitFromTool(mPoints, mCorners, mWidths);
    return path;
}

template class PathTool<PathKind>;
template class PathTool<StreamKind>;
