// Drawing an outline on the ground and each class's object made from it.

#include "tools/OutlineTools.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/Object.h"
#include "app/ObjectList.h"
#include "app/PropEntry.h"
#include "app/Scene.h"
#include "app/math/BoundingBox.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"
#include "objects/Dimension.h"
#include "objects/LotBoundary.h"
#include "objects/RealtimeCamera.h"
#include "objects/RockBorder.h"
#include "platform/window/VirtualKeys.h"
#include "render/RenderContext.h"
#include "structures/Building.h"
#include "structures/Deck.h"
#include "structures/Edging.h"
#include "structures/Fence.h"
#include "structures/RetWall.h"
#include "terrain/Region.h"
#include "terrain/water/Pond.h"
#include "tools/PlacementSupport.h"

namespace {

// Height added to a picked point when it is stored in mPoints; mCursor itself stays unraised.
constexpr float kPointLift = 0.1f;
constexpr float kSamePoint = 1e-6f;
constexpr float kCameraLift = 72.0f;
constexpr float kRadToDeg = 57.295776f;
constexpr int kDeckCapStyles = 4;  // None, Flat Top, Ball Top, Pyramid
constexpr char kCameraPrefix[] = "camera ";
// Counts the six letters and the space, not the terminating zero.
constexpr size_t kCameraPrefixLength = 7;

bool StartsWithCamera(const std::string& name) {
    if (name.size() < kCameraPrefixLength) return false;
    for (size_t i = 0; i < kCameraPrefixLength; ++i) {
        // Only the name is lowered, so the prefix constant must stay lower case. "CAMERA 3"
        // matches; "Camera" alone is too short. The cast matters because tolower is undefined for
        // negative char values.
        if (std::tolower(static_cast<unsigned char>(name[i])) != kCameraPrefix[i]) return false;
    }
    return true;
}

// The objects take one value per point, so the result always has the length of the point list.
std::vector<float> Each(const std::vector<Vec3>& points, float value) { return std::vector<float>(points.size(), value); }

// The outline closed by repeating its first point, unless the last one is that point already.
std::vector<Vec3> Closed(std::vector<Vec3> points) {
    // The empty test protects back() and front(). A single point equals itself and is not
    // repeated.
    if (!points.empty() && !points.back().NearlyEqual(points.front(), kSamePoint)) points.push_back(points.front());
    return points;
}

// The list holds a percentage: an entry of 50 becomes a corner value of 0.5.
float Corners(const PropList& d, int entry) { return d.GetFloat(entry, 0.0f) * 0.01f; }

}  // namespace

int DistinctPointCount(const std::vector<Vec3>& points) {
    int count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        bool seen = false;
        // A point counts only if no earlier one lies within the tolerance, so A, B, A gives 2.
        // Finish relies on this to refuse outlines made of repeated clicks.
        for (size_t j = 0; j < i && !seen; ++j) seen = points[j].NearlyEqual(points[i], kSamePoint);
        if (!seen) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<Vec3> AddShapeTool::WorkingPoints() const {
    // The preview is drawn from the stored points plus the cursor, without changing mPoints.
    std::vector<Vec3> working = mPoints;
    working.push_back(mCursor);
    return working;
}

void AddShapeTool::AddPoint(bool finish) {
    RequestRedraw();
    // A miss ends the call even when finish is set: a right release over the sky neither adds a
    // point nor finishes.
    if (!placement::PickGround(LastMousePoint(), mCursor)) return;
    // Closeness is measured on the screen, so the tolerance doesn't depend on the zoom. With just
    // one stored point the test is skipped and a second click on the same spot is stored.
    const bool nearLast = mPoints.size() >= 2 && placement::ScreenDistanceSquared(mCursor, mPoints.back()) < placement::kSamePointPixels2;
    if (!nearLast) {
        // Returning to the first point needs three stored points and closes the outline without
        // storing the click. This comes before the finish test, so a right release there closes it
        // too.
        if (mPoints.size() >= 3 && placement::ScreenDistanceSquared(mCursor, mPoints.front()) < placement::kSamePointPixels2) {
            Finish(true);
            return;
        }
        mPoints.push_back(mCursor + Vec3(0.0f, kPointLift, 0.0f));
    }
    // A finishing release near the last point adds nothing but still finishes, as an open outline.
    if (finish) Finish(false);
}

bool AddShapeTool::OnLButtonDown(const CPoint& p) {
    if (!CreateTool::OnLButtonDown(p)) AddPoint(false);
    return true;
}

bool AddShapeTool::OnRButtonUp(const CPoint& p) {
    if (!CreateTool::OnRButtonUp(p)) AddPoint(true);
    return true;
}

bool AddShapeTool::OnMouseMove(const CPoint& p) {
    if (CreateTool::OnMouseMove(p)) return true;
    // Before the first point there is nothing to preview, so the move is reported as not consumed.
    if (mPoints.empty()) return false;
    Vec3 at;
    // Picking into a local keeps the last good cursor position when the mouse is over no ground.
    if (placement::PickGround(p, at)) mCursor = at;
    RequestRedraw();
    return true;
}

bool AddShapeTool::OnKeyDown(int virtualKey) {
    switch (virtualKey) {
        case wnd::VK_BACK:
            // Backspace is consumed even when no point is left, so it never reaches the base
            // handler.
            if (!mPoints.empty()) mPoints.pop_back();
            RequestRedraw();
            return true;
        case wnd::VK_RETURN:
            // Enter finishes with the stored points only; the cursor position is not added, unlike
            // a right release.
            Finish(false);
            return true;
        default:
            return CreateTool::OnKeyDown(virtualKey);
    }
}

void AddShapeTool::Render(RenderContext& rc) {
    if (mPoints.empty()) return;
    const std::vector<Vec3> working = WorkingPoints();
    std::vector<Vec3> samples;
    BuildOutline(working, samples);
    rc.DrawLineStrip(samples, placement::kOpaqueWhite);
    placement::DrawMarkers(rc, working, true);
    placement::DrawLengths(rc, working, false);
}

template <class Outline>
void OutlineTool<Outline>::BuildOutline(const std::vector<Vec3>& points, std::vector<Vec3>& out) {
    std::vector<float> tensions;
    if constexpr (Outline::kCurve == OutlineCurve::kStraight) {
        // A straight outline gets tension 1 at every point.
        tensions.assign(points.size(), 1.0f);
    } else if constexpr (Outline::kCurve == OutlineCurve::kCornerSetting) {
        // The corner setting is read at every call, so a changed default shows in the next
        // drawing. At zero or less the vector stays empty and SampleSpline receives null instead
        // of an array.
        const float corner = Corners(placement::OrEmpty(DefaultsList()), Outline::kCornerEntry);
        if (corner > 0.0f) tensions.assign(points.size(), corner);
    }
    SampleSpline(points, tensions.empty() ? nullptr : tensions.data(), out, false, nullptr, kGroundTerrain,
                 placement::kSamplesPerSegment);
}

template <class Outline>
void OutlineTool<Outline>::Finish(bool closed) {
    // With too few distinct points nothing is cleared, so the user can go on drawing the same
    // outline.
    if (DistinctPointCount(mPoints) < Outline::kLeastPoints) return;
    Object* made = Outline::Make(mPoints, closed, placement::OrEmpty(DefaultsList()));
    // The points are dropped even if Make returned null, and before FinishCreate, so a tool that
    // stays current starts with an empty outline.
    mPoints.clear();
    if (made) FinishCreate(made, GetCommandId());
    RequestRedraw();
}

// ---------------------------------------------------------------------------------------------
// Each class's object

Object* BuildingOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    // CreateAs can give null. Each Make then returns null and Finish skips FinishCreate. The
    // unnamed bool means that a building ignores whether the outline was closed on its first
    // point.
    auto* b = placement::CreateAs<Building>(kInfo.objectKey);
    if (b) {
        b->InitFromTool(points, d.GetFloat(6, 0.0f), d.GetFloat(7, 0.0f), d.GetFloat(8, 0.0f), d.GetString(4, ""),
                        d.GetString(5, ""), placement::ColourEntry(d, 9));
    }
    return b;
}

Object* DeckOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    auto* deck = placement::CreateAs<Deck>(kInfo.objectKey);
    if (deck) {
        deck->InitFromTool(points, d.GetString(4, ""), d.GetFloat(5, 0.0f), d.GetFloat(6, 0.0f),
                           placement::ClampedIndex(d, 7, kDeckCapStyles), d.GetInt(9, 0) > 0);
    }
    return deck;
}

Object* DimensionOutline::Make(const std::vector<Vec3>& points, bool closed, const PropList& d) {
    auto* dim = placement::CreateAs<Dimension>(kInfo.objectKey);
    // A dimension takes no closed flag; closing is expressed by the points themselves, so a closed
    // triangle arrives as four points.
    if (dim) dim->InitFromTool(closed ? Closed(points) : points, placement::ColourEntry(d, 4), d.GetFloat(5, 0.0f));
    return dim;
}

Object* EdgingOutline::Make(const std::vector<Vec3>& points, bool closed, const PropList& d) {
    auto* e = placement::CreateAs<Edging>(kInfo.objectKey);
    if (e) {
        // Here the points are not repeated: closed goes along as a flag, and the per-point arrays
        // keep the length of points.
        e->InitFromTool(points, Each(points, Corners(d, kCornerEntry)), closed, Each(points, d.GetFloat(9, 0.0f)),
                        Each(points, d.GetFloat(11, 0.0f)));
    }
    return e;
}

Object* FenceOutline::Make(const std::vector<Vec3>& points, bool closed, const PropList& d) {
    auto* f = placement::CreateAs<Fence>(kInfo.objectKey);
    if (f) {
        // Like a dimension, a fence is closed by repeating the first point. Entry 9 goes before
        // entry 4, and both are strings, so swapping them would still compile.
        f->InitFromTool(closed ? Closed(points) : points, d.GetString(9, ""), d.GetString(4, ""), d.GetFloat(14, 0.0f),
                        d.GetBool(5, false), d.GetBool(6, false));
    }
    return f;
}

Object* LotBoundaryOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    auto* lot = placement::CreateAs<LotBoundary>(kInfo.objectKey);
    if (lot) lot->InitFromTool(points, placement::ColourEntry(d, 4));
    return lot;
}

std::string CameraPathName(const std::string& defaultName, const std::vector<std::string>& existing) {
    // A default such as "Garden walk" is used unchanged, even if it exists already. Only an empty
    // name or one starting with the camera prefix is numbered.
    if (!defaultName.empty() && !StartsWithCamera(defaultName)) return defaultName;
    long highest = 0;
    for (const std::string& name : existing) {
        // The highest number counts, not how many names there are: "Camera 2" and "camera 7" give
        // "Camera 8", and gaps are not reused. A name without digits after the prefix counts as 0.
        if (StartsWithCamera(name)) highest = std::max(highest, std::strtol(name.c_str() + kCameraPrefixLength, nullptr, 10));
    }
    char text[32];
    std::snprintf(text, sizeof text, "Camera %ld", highest + 1);
    return text;
}

void CameraPathViews(std::vector<Vec3>& points, std::vector<float>& directionsDeg, std::vector<float>& anglesDeg) {
    BoundingBox box;
    for (Vec3& p : points) {
        // All points are raised before the centre is taken, which is why this needs a loop of its
        // own. Points at height 0 all move to 72 and so does the centre, so cameras over level
        // ground look level.
        p.y += kCameraLift;
        box.Extend(p);
    }
    const Vec3 centre = box.Center();
    directionsDeg.clear();
    anglesDeg.clear();
    for (const Vec3& p : points) {
        const Vec3 d = centre - p;
        // A point at the centre itself looks nowhere in particular: straight ahead, level.
        const bool none = d.LengthSquared() < kSamePoint * kSamePoint;
        directionsDeg.push_back(none ? 0.0f : FacingAngle(d) * kRadToDeg);
        anglesDeg.push_back(none ? 0.0f : PitchAngle(d) * kRadToDeg);
    }
}

Object* CameraPathOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    std::vector<std::string> names;
    if (gScene) {
        // The names already in the scene are gathered so that CameraPathName can choose the next
        // number.
        SceneObjectIterator it(gScene->GetObjectList());
        while (Object* o = it.NextRealtimeCamera()) {
            if (auto* camera = dynamic_cast<RealtimeCamera*>(o)) names.push_back(camera->Name());
        }
    }
    auto* camera = placement::CreateAs<RealtimeCamera>(kInfo.objectKey);
    if (!camera) return nullptr;
    // CameraPathViews changes its points in place, so it works on a copy.
    std::vector<Vec3> raised = points;
    std::vector<float> directions;
    std::vector<float> angles;
    CameraPathViews(raised, directions, angles);
    // The fallback "Camera 1" carries the prefix, so it is renumbered like any other camera name.
    camera->InitFromTool(CameraPathName(d.GetString(4, "Camera 1"), names), raised, directions, angles);
    return camera;
}

Object* RegionOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    auto* r = placement::CreateAs<Region>(kInfo.objectKey);
    if (r) r->InitFromTool(points, Each(points, Corners(d, kCornerEntry)));
    return r;
}

Object* PondOutline::Make(const std::vector<Vec3>& points, bool, const PropList& d) {
    auto* p = placement::CreateAs<Pond>(kInfo.objectKey);
    if (p) {
        // A pond takes its corner value per point, but entries 9 and 11 as single numbers, unlike
        // edging and walls.
        p->InitFromTool(points, Each(points, Corners(d, kCornerEntry)), d.GetFloat(9, 0.0f), d.GetFloat(11, 0.0f),
                        d.GetBool(12, false), d.GetString(10, ""), d.GetBool(13, false));
    }
    return p;
}

Object* RetWallOutline::Make(const std::vector<Vec3>& points, bool closed, const PropList& d) {
    auto* w = placement::CreateAs<RetWall>(kInfo.objectKey);
    if (w) {
        // The first five arguments follow the same pattern as for edging; of the last three flags
        // only the middle one comes from the list.
        w->InitFromTool(points, Each(points, Corners(d, kCornerEntry)), closed, Each(points, d.GetFloat(9, 0.0f)),
                        Each(points, d.GetFloat(11, 0.0f)), true, d.GetBool(7, false), true);
    }
    return w;
}

Object* RockBorderOutline::Make(const std::vector<Vec3>& points, bool closed, const PropList& d) {
    auto* r = placement::CreateAs<RockBorder>(kInfo.objectKey);
    if (r) {
        // Entry 6 and closed are neighbouring bools, so their order has to be kept with care.
        r->InitFromTool(points, Each(points, Corners(d, kCornerEntry)), d.GetFloat(5, 0.0f), d.GetBool(6, false), closed,
                        d.GetString(4, ""));
    }
    return r;
}

// The template bodies are in this file, so each outline class needs its instantiation here.
template class OutlineTool<BuildingOutline>;
template class OutlineTool<DeckOutline>;
template class OutlineTool<DimensionOutline>;
template class OutlineTool<EdgingOutline>;
template class OutlineTool<FenceOutline>;
template class OutlineTool<LotBoundaryOutline>;
template class OutlineTool<CameraPathOutline>;
template class OutlineTool<RegionOutline>;
template class OutlineTool<PondOutline>;
template class OutlineTool<RetWallOutline>;
template class OutlineTool<RockBorderOutline>;
