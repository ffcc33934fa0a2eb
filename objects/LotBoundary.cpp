// The lot boundary. Sections: placement and rebuild; drawing and picking; persistence;
// properties.

#include "objects/LotBoundary.h"

#include <cinttypes>
#include <cstdio>

#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Polygon.h"
#include "app/math/Units.h"
#include "app/ColourText.h"
#include "platform/res/Resources.h"
#include "render/RenderContext.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr int kPickMode = 1;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrLotBoundary = 1639,
    kStrEditPoints = 1652,
    kStrColour = 1731,
    kStrArea = 1760,
    kStrAcres = 1761,
    kStrOptions = 1810,
};

// Puts the object's name into a format string, so the Add and Edit titles share one name resource.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrLotBoundary)); }

}  // namespace

LotBoundary::LotBoundary(int index, std::uint32_t magic) : Object(index, magic) {
    // With both flags removed, the line is marked for neither the odd nor the even lightmap pass.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    mShape.SetClosed(true);
}

// ---------------------------------------------------------------------------------------------
// Placement and rebuild

void LotBoundary::InitFromTool(const std::vector<Vec3>& points, std::uint32_t colour) {
    mColour = colour;
    // The identity placement means the tool's points are taken as world positions. The sharpness
    // list must have one entry for each point.
    mShape.Set(Matrix(), points, std::vector<float>(points.size(), 1.0f), true, nullptr);
    RebuildOutline();
}

// The common end of every change to the outline: tool placement, point edits, a new matrix,
// loading and changed terrain. Heights are set before the area and bounds are measured, so both
// describe the draped outline.
void LotBoundary::RebuildOutline() {
    MarkChanged();
    // Every corner, whatever an edit-points selection holds: a lot line has no rounded corner.
    mShape.SetAllSharpness(1.0f);
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    // World points are in inches. A lot of 1200 by 1200 gives 1,440,000 square inches, which the
    // factor turns into about 10,000 square feet.
    mArea = PolygonArea(mShape.WorldPoints()) * kSquareFeetPerSquareInch;
    // Taken from the curve that is drawn and picked, not from the corner points alone.
    mBounds = BoundsOfPoints(mShape.Curve());
}

void LotBoundary::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // Without a scene or a terrain there is nothing to follow, and the last heights stay.
    if (terrain && terrain->HasChanged()) RebuildOutline();
}

void LotBoundary::EndEdit() {
    Object::EndEdit();
    RebuildOutline();
}

void LotBoundary::SetMatrix(const Matrix& m) {
    // A rejected matrix leaves the old placement, area and bounds untouched.
    if (!IsUsablePlacement(m)) return;
    mShape.SetPlacement(m);
    RebuildOutline();
}

// ---------------------------------------------------------------------------------------------
// Drawing and picking

void LotBoundary::Render(RenderContext& rc) {
    if (gScene && gScene->IsRealtime()) return;
    // A grouped line keeps its own colour even while selected. The edit-points state reaches Draw
    // only for a line selected on its own.
    if (IsSelected() && GroupHandle().IsEmpty()) {
        mShape.Draw(rc, gScene && gScene->IsEditPoints(), true, kSelectionColour);
    } else {
        mShape.Draw(rc, false, true, mColour);
    }
}

void LotBoundary::HitTest(HitQuery& query) {
    if (query.mode != kPickMode || !query.WantsObject(this, false, false)) return;
    Vec3 point;
    const float d = mShape.CurvePolyline().HitTest(query, &point, nullptr);
    // A distance of kFarValue or more counts as a miss. A line has no face to take a normal from,
    // so the hit reports straight up.
    if (d < kFarValue) query.AddHit(this, point, Vec3(0.0f, 1.0f, 0.0f), d);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void LotBoundary::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteUInt("Color", mColour);
    mShape.Save(persist);
}

void LotBoundary::Load(Persist& persist) {
    Object::Load(persist);
    // A missing key gives colour 0, not kDefaultColour.
    persist.ReadUInt("Color", mColour, 0u);
    mShape.Load(persist);
    // Set again after the read, so the outline is closed whatever the stored shape says.
    mShape.SetClosed(true);
    // Area and bounds are not saved, so they have to be worked out again here.
    RebuildOutline();
}

// ---------------------------------------------------------------------------------------------
// Properties

std::string LotBoundary::AreaText() const { return FormatValue(ValueKind::Area, mArea, 0); }

// Starts from square feet: 10,000 times the factor is about 0.2296 acres.
std::string LotBoundary::AcresText() const { return FormatValue(ValueKind::Number, mArea * kAcresPerSquareFoot, 3); }

PropList& LotBoundary::PropertyTable() {
    static PropList table;
    return table;
}

// Shared by the class defaults and the panel of a placed line, which differ only in the colour
// passed in.
void LotBoundary::AppendOptionRows(PropList& list, std::uint32_t colour) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry::InitUnsigned(kPropIdColour, colour, kPropColor, res::ResString(kStrColour)));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
}

void LotBoundary::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // Filled once, so a repeated call adds no second set of rows.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at row 1 because this class has pushed its own title in place of the base's row
        // 0. The base table must be filled first, or there would be nothing to copy.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendOptionRows(t, kDefaultColour);
    }
    ClassDefaults::Register(sClassKey, t);
}

void LotBoundary::GetProps(PropList& list) {
    // A caller that has already put rows in the list keeps its own heading.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendOptionRows(list, mColour);
    // Area and acres are results of the outline, so SetProperty has no case for them.
    list.PushBack(PropEntry(kPropIdArea, AreaText(), kPropStatic, res::ResString(kStrArea)));
    list.PushBack(PropEntry(kPropIdAcres, AcresText(), kPropStatic, res::ResString(kStrAcres)));
}

void LotBoundary::SetProperty(int id, const std::string& text, const PropRawValues*) {
    // No rebuild is needed, since the colour is read afresh at each Render and does not affect the
    // shape.
    if (id == kPropIdColour) ParseColourText(text, mColour);
}

void LotBoundary::GetProperty(int id, std::string& text, PropRawValues*) {
    if (id == kPropIdColour) text = std::to_string(mColour);
}
