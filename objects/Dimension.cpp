// The dimension line. Sections: placement and rebuild; drawing; picking; persistence;
// properties.

#include "objects/Dimension.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/ClassDefaults.h"
#include "app/ColourText.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/ScreenProjection.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "render/RenderContext.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kSelectedColour = 0xFFFFFFFFu;
constexpr int kPickMode = 1;
constexpr float kArrowWidthFactor = 0.5f;
// Leaders count as picked within 8 pixels on screen.
constexpr std::int64_t kPickPixels2 = 64;
constexpr float kTiny = 1e-6f;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrDimension = 1640,
    kStrEditPoints = 1652,
    kStrElevation = 1669,
    kStrLineColour = 1754,
    kStrOptions = 1810,
};

// Puts the dimension's display name into a format string; the class table passes the "add" format
// and GetProps the "edit" one, so both titles share one name resource.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrDimension)); }

// The deferred draw names the dimension by handle: a dimension deleted before the flush draws
// nothing.
class DimensionItem : public RenderItem {
public:
    explicit DimensionItem(Dimension* d) : mHandle(d) { distance = 0.0f; }
    void Render(RenderContext& rc) override {
        // The handle is resolved at flush time, and the kind is checked before the downcast,
        // because a static_cast on another kind of control would be undefined.
        Control* c = mHandle.Resolve();
        if (c && c->IsObject() && c->IsKindOf(kClassDimension)) static_cast<Dimension*>(c)->Draw(rc);
    }

private:
    ObjectHandle mHandle;
};

}  // namespace

Dimension::Dimension(int index, std::uint32_t magic) : Object(index, magic) {
    // A dimension is drawn as plain lines, so it takes part in neither lightmap pass.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    mShape.SetClosed(false);
}

// ---------------------------------------------------------------------------------------------
// Placement and rebuild

void Dimension::InitFromTool(const std::vector<Vec3>& points, std::uint32_t lineColour, float elevation) {
    mLineColour = lineColour;
    // A NaN or infinity here would spread through the level into the line, the leaders and the
    // bounds.
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    // One sharpness value is passed for each point, so the two vectors must stay the same length.
    mShape.Set(Matrix(), points, std::vector<float>(points.size(), 1.0f), false, nullptr);
    Rebuild();
}

// Derives the ground points, leader tops, line level and bounds from the shape's corners and the
// elevation. None of these follow by themselves, so whatever changes a corner, the elevation or
// the terrain must end here.
void Dimension::Rebuild() {
    MarkChanged();
    // Every corner, whatever an edit-points selection holds: the line is a polyline.
    mShape.SetAllSharpness(1.0f);
    mGround = mShape.WorldPoints();
    float top = -9999999.0f;
    for (Vec3& p : mGround) {
        // The corner's own height is replaced by the terrain's; the mask leaves out other kinds of
        // surface.
        p.y = SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
        top = std::max(top, p.y);
    }
    // The line is level and measured from the highest ground under any corner. With ground at 10,
    // 30 and 20 and an elevation of 36, the level is 66 for all three corners, so the leaders
    // differ in length but end at one height.
    const float level = top + mElevation;
    mRaised = mGround;
    for (Vec3& p : mRaised) p.y = level + kLeaderOvershoot;
    mShape.SetHeights(0, level, -1);  // constant: the whole line at one level
    // Taken after SetHeights, so that the curve is already at its new level. Ground and leader
    // tops are added because the leaders reach below and above the line.
    mBounds = BoundsOfPoints(mShape.Curve());
    mBounds.AddPoints(mGround);
    mBounds.AddPoints(mRaised);
}

void Dimension::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The ground points are cached, so a terrain edit leaves them stale until this runs.
    if (terrain && terrain->HasChanged()) Rebuild();
}

void Dimension::EndEdit() {
    Object::EndEdit();
    // Corners moved during the edit may stand over other ground, so the level is worked out again
    // once the base has finished.
    Rebuild();
}

void Dimension::SetMatrix(const Matrix& m) {
    // An unusable matrix is ignored and the former placement stays.
    if (!IsUsablePlacement(m)) return;
    mShape.SetPlacement(m);
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<Dimension::Stroke> Dimension::Strokes() const {
    std::vector<Stroke> out;
    const std::uint32_t c = IsSelected() ? kSelectedColour : mLineColour;
    // The corners come from the shape, already at the common level that Rebuild gave them.
    const std::vector<Vec3> pts = mShape.WorldPoints();
    for (size_t i = 1; i < pts.size(); ++i) {
        const Vec3& a = pts[i - 1];
        const Vec3& b = pts[i];
        Vec3 d = b - a;
        const float length = d.Length();
        // Coinciding corners keep their tiny difference undivided, which avoids a division by
        // zero; such an edge then takes the plain branch below.
        if (length > kTiny) d = d * (1.0f / length);
        // Both arrows need room on the edge. An edge three arrow lengths long gets an arrow at
        // each end and one arrow length of plain line between; one of exactly two lengths or less
        // is drawn without arrows.
        if (length > 2.0f * kArrowLength) {
            const Vec3 a2 = a + d * kArrowLength;
            const Vec3 b2 = b - d * kArrowLength;
            // Arrowheads keep the line colour, also while the line is drawn selected.
            out.push_back({a2, a, mLineColour, true});
            // Arrow strokes run from base to tip, so each head points outwards at its corner.
            out.push_back({b2, b, mLineColour, true});
            out.push_back({a2, b2, c, false});
        } else {
            out.push_back({a, b, c, false});
        }
    }
    // Leaders take the selection colour along with the line. The double bound keeps the index
    // valid in both lists, which are empty until the first Rebuild.
    for (size_t i = 0; i < mGround.size() && i < mRaised.size(); ++i) out.push_back({mGround[i], mRaised[i], c, false});
    return out;
}

void Dimension::Draw(RenderContext& rc) {
    for (const Stroke& s : Strokes()) {
        if (s.arrow) {
            rc.DrawDimensionLine(s.from, s.to, kArrowWidthFactor, s.colour);
        } else {
            const Vec3 line[2] = {s.from, s.to};
            rc.DrawLineStrip(line, 2, s.colour);
        }
    }
    rc.DrawEdgeLengths(mShape.WorldPoints(), Matrix(), false, true);
    // Edit handles show only for a selected dimension outside any group, while the scene is in
    // edit-points mode.
    if (IsSelected() && GroupHandle().IsEmpty() && gScene && gScene->IsEditPoints()) mShape.DrawPoints(rc);
}

void Dimension::Render(RenderContext& rc) {
    // Dimensions are a planning aid and do not appear in the realtime view.
    if (gScene && gScene->IsRealtime()) return;
    // Strokes are worked out when the deferred item runs, so they show the colour, selection and
    // shape of that moment.
    rc.AddDeferred(new DimensionItem(this));
}

// ---------------------------------------------------------------------------------------------
// Picking

void Dimension::HitTest(HitQuery& query) {
    if (query.mode != kPickMode || !query.WantsObject(this, false, false)) return;
    Vec3 point;
    const float d = mShape.CurvePolyline().HitTest(query, &point, nullptr);
    // A distance of kFarValue or more means the curve was missed. The leaders are tried either
    // way, so one click can add two hits for this object.
    if (d < kFarValue) query.AddHit(this, point, Vec3(0.0f, 1.0f, 0.0f), d);
    PickLeader(query);
}

// Finds the leader that passes closest to the pick ray in world space, then accepts it by its gap
// on screen, which keeps the tolerance the same at every zoom.
void Dimension::PickLeader(HitQuery& query) {
    const ScreenProjection* projection = GetScreenProjection();
    if (!projection) return;
    bool found = false;
    float best2 = 0.0f;
    Vec3 bestOnLeader, bestOnRay;
    for (size_t i = 0; i < mGround.size() && i < mRaised.size(); ++i) {
        Vec3 onLeader, onRay;
        float tLeader = 0.0f, tRay = 0.0f;
        // A leader for which no closest pair can be found is passed over.
        if (!ClosestPointsOfLines(mGround[i], mRaised[i], query.from, query.to, &onLeader, &onRay, &tLeader, &tRay)) {
            continue;
        }
        // Only the leader itself, and only ahead of the eye: the unbounded lines would let a
        // click beside the leader's extension, or behind the viewer, pick it.
        if (tLeader < 0.0f || tLeader > 1.0f || tRay < 0.0f) continue;
        const float gap2 = onLeader.DistanceSquared(onRay);
        if (!found || gap2 < best2) {
            found = true;
            best2 = gap2;
            bestOnLeader = onLeader;
            bestOnRay = onRay;
        }
    }
    if (!found) return;
    const wnd::POINT a = projection->WorldToScreen(bestOnLeader);
    const wnd::POINT b = projection->WorldToScreen(bestOnRay);
    // Compares squared pixels, so no root is needed: a gap of 5 by 6 gives 61 and picks, while 8
    // by 0 gives 64 and does not.
    if (PointDistanceSquared(a, b) >= kPickPixels2) return;
    // The distance along the ray, as every other hit reports it, so that the nearest object
    // wins.
    query.AddHit(this, bestOnRay, Vec3(0.0f, 1.0f, 0.0f), query.from.Distance(bestOnRay));
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Dimension::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteUInt("LineColor", mLineColour);
    persist.WriteFloat("Elevation", mElevation);
    // Ground points, leader tops and bounds are not saved; Load derives them again through
    // Rebuild.
    mShape.Save(persist);
}

void Dimension::Load(Persist& persist) {
    Object::Load(persist);
    persist.ReadUInt("LineColor", mLineColour, 0u);
    persist.ReadFloat("Elevation", mElevation, 0.0f);
    if (!std::isfinite(mElevation)) mElevation = 0.0f;
    mShape.Load(persist);
    // Keeps the line open whatever the loaded shape holds, as the constructor does; a closed one
    // would join the last corner to the first.
    mShape.SetClosed(false);
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Dimension::PropertyTable() {
    static PropList table;
    return table;
}

void Dimension::AppendOptionRows(PropList& list, std::uint32_t colour, float elevation) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry::InitUnsigned(kPropIdLineColour, colour, kPropColor, res::ResString(kStrLineColour)));
    list.PushBack(PropEntry::InitFloat(kPropIdElevation, 1, elevation, 0, 0.0f, 360.0f, res::ResString(kStrElevation)));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
}

void Dimension::InitClass() {
    // The base table must be filled first, because its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at row 1 to skip the base's title, since this class has put its own in front.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendOptionRows(t, kDefaultLineColour, kDefaultElevation);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Dimension::GetProps(PropList& list) {
    // A list that already has rows keeps its title, and only the option rows are added.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendOptionRows(list, mLineColour, mElevation);
}

void Dimension::SetProperty(int id, const std::string& text, const PropRawValues*) {
    if (id == kPropIdLineColour) {
        // Colour is read at draw time, so no Rebuild is needed here, unlike for the elevation.
        ParseColourText(text, mLineColour);
    } else if (id == kPropIdElevation) {
        // Text that is no number reads as 0, and trailing text is dropped, so "36 in" gives 36.
        // "nan" or "inf" leaves the old elevation in place.
        const float value = static_cast<float>(std::atof(text.c_str()));
        if (!std::isfinite(value)) return;
        mElevation = value;
        Rebuild();
    }
}

void Dimension::GetProperty(int id, std::string& text, PropRawValues*) {
    if (id == kPropIdLineColour) {
        // The colour is given as an unsigned decimal number.
        text = std::to_string(mLineColour);
    } else if (id == kPropIdElevation) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(mElevation));
        text = buffer;
    }
}
