// The height grid. Sections: construction and placement; rebuild and offsets; persistence;
// properties; points and picking; drawing.

#include "terrain/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/ScreenProjection.h"
#include "app/Shape.h"
#include "app/math/HitQuery.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "render/MeshBuilder.h"
#include "render/RenderContext.h"
#include "terrain/HeightGridTools.h"
#include "terrain/Terrain.h"

namespace {

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrHeightGrid = 1645,
    kStrWidth = 1650,
    kStrHeightColon = 1651,
    kStrEditPoints = 1652,
    kStrLength = 1664,
    kStrOptions = 1810,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrHeightGrid)); }

// The id picks the label: the width's id gets the width text, any other the length text.
PropEntry SizeRow(int id, float value) {
    return PropEntry::InitFloat(id, 1, value, 0, HeightGrid::kMinSize, HeightGrid::kMaxSize,
                                res::ResString(id == HeightGrid::kPropIdWidth ? kStrWidth : kStrLength),
                                HeightGrid::kMinSize, HeightGrid::kMaxSize);
}

PropEntry HeightRow(float value) {
    return PropEntry::InitFloat(HeightGrid::kPropIdHeight, 1, value, 0, -600.0f, 600.0f, res::ResString(kStrHeightColon),
                                -120.0f, 120.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and placement

HeightGrid::HeightGrid(int index, std::uint32_t magic) : RectShaper(index, magic) {}

HeightGrid::~HeightGrid() = default;

void HeightGrid::InitFromTool(const Vec3& position, float width, float length, float angle) {
    // A position or angle that is not finite is replaced here, before UpdateTransform runs.
    mPosition = IsFiniteVec3(position) ? position : Vec3();
    mWidth = HoldSize(width);
    mLength = HoldSize(length);
    mAngle = std::isfinite(angle) ? angle : 0.0f;
    UpdateTransform(false);
}

// The shorter side sets the count for rows and columns alike. With a cell of 10, a 320 x 600 grid
// gives 0.2 x 320 / 10 = 6.4, cut to 6; a 60 x 60 one gives 1.2, cut to 1 and raised to 2.
int HeightGrid::SamplesPerSegment() const {
    const int s = static_cast<int>(0.2f * std::min(mWidth, mLength) / gTerrainCellSize);
    return std::max(2, s);
}

// ---------------------------------------------------------------------------------------------
// Rebuild and offsets

void HeightGrid::Rebuild(int mode) {
    MarkChanged();
    // The lattice has four cells along each side, so each takes a quarter of the size: a width of
    // 400 gives 100 per cell. The y scale of 1 leaves the control heights unstretched.
    Matrix local = Matrix::Scaling(mWidth * 0.25f, 1.0f, mLength * 0.25f);
    // Scaling comes before the placement, so a turned grid stretches along its own axes and not
    // along the world's.
    local = local * mMatrix;
    mPoints.BuildCurves(local, SamplesPerSegment());
    BuildOutline();
    // Mode 0 refits the bounds to the fresh outline and stops; other modes, such as the 1 of Load
    // and the 3 of the property edits, leave the bounds to MoveBounds.
    if (mode == 0) {
        mBounds.SetEmpty();
        mBounds.AddPoints(mOutline.Points());
        return;
    }
    MoveBounds(mode);
}

// Takes the surface as n x n vertices, triangulates them, rasterizes the triangles into mDelta and
// smooths the result there. The rect's left and top go in as the surface's origin, since mDelta
// covers just the footprint.
void HeightGrid::FillDelta(const CellRect& rect) {
    std::vector<Vec3> vertices;
    mPoints.BuildSurface(Vec3(static_cast<float>(rect.left), 0.0f, static_cast<float>(rect.top)), vertices);
    const int n = mPoints.SurfaceSide();
    // With fewer than two vertices per side there is no cell to triangulate, and mDelta stays as
    // it was.
    if (vertices.empty() || n < 2) return;
    // Two triangles per cell make six indices: n = 9 gives 6 x 8 x 8 = 384. Being 16-bit, they
    // reach 65536 vertices, so n must not exceed 256.
    std::vector<std::uint16_t> indices(static_cast<size_t>(6 * (n - 1) * (n - 1)));
    BuildGridTriList(indices.data(), n, n);
    // A view onto mDelta, not a copy: both calls below work through it, smoothing last because it
    // needs the rasterized heights.
    HeightGrid16 grid{mDelta.data(), mDeltaWidth, mDeltaHeight};
    RasterizeHeightTriangles(grid, vertices, indices);
    SmoothHeightGrid(grid, kSmoothingPasses);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void HeightGrid::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteVec3("Pos", mPosition);
    persist.WriteFloat("Width", mWidth);
    persist.WriteFloat("Length", mLength);
    persist.WriteFloat("Angle", AngleDegreesForFile());
    // Load reads the heights back as text under the same keys, CP0 to CP24, so a change of key or
    // format here must be made there too.
    persist.WriteInt("NumPoints", HeightGridPoints::kCount);
    for (int i = 0; i < HeightGridPoints::kCount; ++i) {
        char name[16];
        char value[64];
        std::snprintf(name, sizeof name, "CP%d", i);
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(mPoints.Height(i)));
        persist.WriteString(name, value);
    }
}

void HeightGrid::Load(Persist& persist) {
    Object::Load(persist);
    persist.ReadVec3("Pos", mPosition, Vec3());
    if (!IsFiniteVec3(mPosition)) mPosition = Vec3();
    float width = 0.0f, length = 0.0f, angle = 0.0f;
    persist.ReadFloat("Width", width, 0.0f);
    persist.ReadFloat("Length", length, 0.0f);
    persist.ReadFloat("Angle", angle, 0.0f);
    mWidth = HoldSize(width);
    mLength = HoldSize(length);
    SetAngleFromFile(angle);
    // The file may hold fewer heights than the lattice; points past its count keep what Reset gave
    // them.
    mPoints.Reset();
    int count = 0;
    persist.ReadInt("NumPoints", count, 0);
    // Held to the lattice so that no index runs past it: a stored 40 reads 25 heights, a stored -3
    // none.
    count = std::clamp(count, 0, HeightGridPoints::kCount);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CP%d", i);
        std::string text;
        persist.ReadString(name, text, "0");
        // A value that is no number reads as 0; one beyond the limits is held to them.
        const float h = static_cast<float>(std::atof(text.c_str()));
        mPoints.SetPointHeight(i, std::isfinite(h) ? std::clamp(h, -HeightGridPoints::kMaxHeight,
                                                                HeightGridPoints::kMaxHeight)
                                                   : 0.0f);
    }
    // The matrix must be ready before Rebuild, which places the curves with it. The rotation
    // precedes the translation, so the grid turns about its own position.
    mMatrix = Matrix::RotationY(mAngle);
    mMatrix.Translate(mPosition);
    Rebuild(1);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& HeightGrid::PropertyTable() {
    static PropList table;
    return table;
}

void HeightGrid::InitClass() {
    // The base table has to be filled first, because its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // One table serves the whole class; a repeated call finds it filled and adds no second set of
    // rows.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at row 1: the base's first row is left out, as the title pushed above takes its
        // place.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        t.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
        t.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
        t.PushBack(HeightRow(0.0f));
    }
    ClassDefaults::Register(sClassKey, t);
}

void HeightGrid::GetProps(PropList& list) {
    // A list that already has rows gets no second title; the grid's own rows follow either way.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(SizeRow(kPropIdWidth, mWidth));
    list.PushBack(SizeRow(kPropIdLength, mLength));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(HeightRow(CommonHeight()));
}

float HeightGrid::CommonHeight() const { return mPoints.GetCommonHeight(SceneEditPointsMode()); }

bool HeightGrid::SetCommonHeight(float value) { return mPoints.SetHeight(value, SceneEditPointsMode()); }

void HeightGrid::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdWidth: text = PropFloatText(mWidth); break;
        case kPropIdLength: text = PropFloatText(mLength); break;
        case kPropIdHeight: {
            const float common = CommonHeight();
            text = PropFloatText(common);
            // No single number stands for differing heights, so all 25 go out in raw, selected or
            // not. SetProperty takes such a set back whole.
            if (common == kPropNoValueFloat && raw) raw->assign(mPoints.Heights().begin(), mPoints.Heights().end());
            break;
        }
        default: break;
    }
}

void HeightGrid::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id == kPropIdWidth || id == kPropIdLength) {
        float value = 0.0f;
        if (!ParsePanelNumber(text, value)) return;
        // Clamped before the comparison, so typing 700 on a grid already 600 wide counts as no
        // change and causes no rebuild.
        value = std::clamp(value, kMinSize, kMaxSize);
        float& size = id == kPropIdWidth ? mWidth : mLength;
        if (std::fabs(value - size) < kMathEpsilon) return;
        size = value;
        Rebuild(3);
        return;
    }
    if (id != kPropIdHeight) return;
    bool changed = false;
    // A raw set counts only with exactly one height per point; otherwise the text is parsed and
    // applied to the points that CommonHeight covers.
    if (raw && raw->size() == static_cast<size_t>(HeightGridPoints::kCount)) {
        changed = mPoints.SetHeights(*raw);
    } else {
        float value = 0.0f;
        if (!ParsePanelNumber(text, value)) return;
        changed = SetCommonHeight(value);
    }
    if (!changed) return;
    // Flat now: the offsets go, so the ground under them must come back by itself.
    if (mPoints.IsFlat()) Terrain::InvalidateBox(mBounds);
    Rebuild(3);
}

// ---------------------------------------------------------------------------------------------
// Points and picking

void HeightGrid::DeselectAllPoints() {
    for (int i = 0; i < HeightGridPoints::kCount; ++i) mPoints.SetSelected(i, false);
}

Vec3 HeightGrid::GetPoint(int pointIndex) {
    if (pointIndex < 0 || pointIndex >= HeightGridPoints::kCount) return Vec3();
    return mPoints.DisplayedPoint(pointIndex);
}

bool HeightGrid::SetPoint(int pointIndex, const Vec3&, bool notify) {
    if (notify) Rebuild(3);
    return true;
}

bool HeightGrid::GetPointScreenRect(int pointIndex, wnd::RECT* out) {
    if (pointIndex < 0 || pointIndex >= HeightGridPoints::kCount) return false;
    const Vec3 p = mPoints.DisplayedPoint(pointIndex);
    // Displayed points are already in world space, hence the default matrix.
    return ScreenRectOfPoints(Matrix(), &p, 1, sizeof(Vec3), out);
}

// Compares on screen: the ground point under the ray and each control point are projected, and
// their pixel distance decides. A ray that misses the ground picks nothing, however near a point
// looks.
void HeightGrid::PickPoint(HitQuery& query) {
    const ScreenProjection* projection = GetScreenProjection();
    Terrain* terrain = SceneTerrain();
    if (!projection || !terrain) return;
    HitQuery ground(query.from, query.to, kHitTerrain, nullptr, nullptr, nullptr, 2);
    terrain->HitTest(ground);
    if (!ground.HasHit()) return;
    const wnd::POINT at = projection->WorldToScreen(ground.hitPoint);
    // Squared to spare the root: 16 pixels give 256. An offset of (10, 12) makes 244 and is in
    // reach; (16, 0) makes 256 and is not.
    constexpr std::int64_t kLimit2 = static_cast<std::int64_t>(kPickPixels * kPickPixels);
    int candidate = -1;
    for (int i = 0; i < HeightGridPoints::kCount; ++i) {
        // Every point in reach replaces the one before: the last in lattice order wins.
        if (PointDistanceSquared(projection->WorldToScreen(mPoints.DisplayedPoint(i)), at) < kLimit2) candidate = i;
    }
    if (candidate < 0) return;
    const float d = query.from.Distance(ground.hitPoint);
    // The distance runs to the ground hit, not to the control point, and a nearer hit already in
    // the query stands.
    if (d < query.hitDistance) query.AddHit(this, ground.hitPoint, ground.hitNormal, d, candidate);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void HeightGrid::DrawEditor(RenderContext& rc) {
    if (!ShowsSelection()) {
        DrawOutline(rc, kIdleOutlineColour, false);
        return;
    }
    const bool editPoints = SceneEditPointsMode();
    // The flag needs both edit-points mode and the autoDim setting; without settings loaded it is
    // false.
    DrawOutline(rc, kSelectedOutlineColour, editPoints && gSettings && gSettings->autoDim);
    // The lattice is square, so one index serves its five rows and five columns.
    for (int k = 0; k < HeightGridPoints::kSide; ++k) {
        rc.DrawLineStrip(mPoints.GroundRowCurve(k), kSelectedOutlineColour);
        rc.DrawLineStrip(mPoints.GroundColumnCurve(k), kSelectedOutlineColour);
    }
    if (!editPoints) return;
    for (int i = 0; i < HeightGridPoints::kCount; ++i) {
        DrawControlPoint(rc, mPoints.DisplayedPoint(i), mPoints.IsSelected(i), kPointHalfSize);
    }
}
