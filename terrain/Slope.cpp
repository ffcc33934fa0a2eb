// The slope. Sections: construction and channels; placement; geometry and rebuild; the offset
// grid; persistence; properties; drawing and picking.

#include "terrain/Slope.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/MathConstants.h"
#include "app/math/Spline.h"
#include "platform/res/Resources.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "terrain/GroundPick.h"
#include "terrain/HeightGridTools.h"
#include "terrain/SlopeGeometry.h"
#include "terrain/Terrain.h"

namespace {

// The strings of the slope's panel rows.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrSlope = 1648,
    kStrEditPoints = 1652,
    kStrAngle = 1723,
    kStrRise = 1790,
    kStrRun = 1791,
    kStrGrade = 1792,
    kStrOptions = 1810,
};

// Markers that can stand in for a rise or run when the affected points have no single value. Both
// lie far outside the channel ranges, so an exact comparison cannot mistake a real value for one.
constexpr float kMixedValue = 9999999.0f;
constexpr float kNoValue = -9999999.0f;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrSlope)); }

// RiseRow and RunRow build the rows for both the class defaults and the edit panel, which keeps
// ids and limits the same in the two places.
PropEntry RiseRow(float value) {
    return PropEntry::InitFloat(Slope::kPropIdRise, 1, value, 0, 0.0f, Slope::kMaxRise, res::ResString(kStrRise), 0.0f,
                                600.0f);
}

PropEntry RunRow(float value) {
    return PropEntry::InitFloat(Slope::kPropIdRun, 1, value, 0, Slope::kMinPanelRun, Slope::kMaxRun,
                                res::ResString(kStrRun), Slope::kMinPanelRun, 1200.0f);
}

// Answers -1 for a property not backed by a channel. SetProperty ignores such ids, and GetProperty
// goes on to the derived texts.
int ChannelOfProperty(int id) {
    if (id == Slope::kPropIdRise) return Slope::kChannelRise;
    if (id == Slope::kPropIdRun) return Slope::kChannelRun;
    return -1;
}

Terrain* SceneTerrain() { return gScene ? gScene->GetTerrain() : nullptr; }

// The closed outline through `first` and then `second` in reverse, sharp at the four ends
// where the two lines meet and smooth elsewhere.
void BuildBand(Polyline& out, const std::vector<Vec3>& first, const std::vector<Vec3>& second) {
    std::vector<Vec3> points = first;
    // Reversing the second line makes the outline run around the band instead of crossing it. Two
    // lines of three points give f0 f1 f2 s2 s1 s0, with tension 1 at indices 0, 2, 3 and 5. The
    // second line needs at least one point whenever the first has any, since index n is written.
    points.insert(points.end(), second.rbegin(), second.rend());
    std::vector<float> tensions(points.size(), 0.0f);
    const size_t n = first.size();
    if (n > 0) {
        tensions[0] = tensions[n - 1] = 1.0f;
        tensions[n] = tensions[points.size() - 1] = 1.0f;
    }
    out.BuildFromSpline(points, tensions.data(), true, nullptr, kGroundNone);
}

void BuildLine(Polyline& out, const std::vector<Vec3>& points) {
    out.BuildFromSpline(points, nullptr, false, nullptr, kGroundNone);
}

// The outline as drawn: each point on the ground under it, a little above, when that is higher
// than the point. The smoothed ground covers the base line (height 0) and the lower ramp top
// where it spreads past them, and a depth-tested line there would not show.
Polyline OnTheGround(const Polyline& outline) {
    constexpr float kLift = 1.0f;
    // Works on a copy, so the stored outlines keep their own heights for bounds and picking.
    std::vector<Vec3> points = outline.Points();
    if (const Terrain* terrain = SceneTerrain()) {
        // Ground at 30 under a base point at 0 draws it at 31; a ramp-top point at 120 over ground
        // at 100 stays at 120.
        for (Vec3& p : points) p.y = std::max(p.y, terrain->HeightAt(p) + kLift);
    }
    Polyline out;
    out.SetPoints(points, outline.IsClosed());
    return out;
}

// Draws the slope after the opaque scene, on top of the ground it shaped.
class SlopeItem final : public RenderItem {
public:
    // Holds a handle rather than a pointer because drawing happens later than queueing; if the
    // slope no longer resolves by then, nothing is drawn.
    explicit SlopeItem(Slope* slope) : mHandle(slope) {}
    void Render(RenderContext& rc) override {
        Control* c = mHandle.Resolve();
        if (c && c->IsKindOf(Slope::sClassKey)) static_cast<Slope*>(c)->Draw(rc);
    }

private:
    ObjectHandle mHandle;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and channels

Slope::Slope(int index, std::uint32_t magic) : Object(index, magic) {
    // Persisted; the slope has nothing of its own to light or to shade.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    // The base line must stay open. Load and OnShapeChanged set this again, since both follow a
    // change to the shape from outside.
    mShape.SetClosed(false);
}

Slope::~Slope() = default;

// Brings the channels into the state the other methods rely on: both present, one value per
// control point, every value finite and in range. With three points, stored rises of 50 and 2000
// become 50, 1200 and 0. It needs the final point count, so it must run after the shape has its
// points.
void Slope::SetupChannels() {
    const int points = mShape.GetPointCount();
    const int had = mShape.GetChannelCount();
    // Indexed by channel, so the order must match the Channel enum: rise first, then run.
    const float maxima[kChannelCount] = {kMaxRise, kMaxRun};
    std::vector<float> values[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c) {
        std::vector<float>& v = values[c];
        // The old values are copied out before the channel count is set below, so they survive
        // whatever that call does to the channels.
        if (c < had) v = mShape.GetChannel(c).values;
        v.resize(static_cast<size_t>(points), 0.0f);
        // A damaged or hand-edited file could carry any number; the ramp is only sound within
        // the ranges the tool and the panel keep.
        for (float& x : v) x = std::isfinite(x) ? std::clamp(x, 0.0f, maxima[c]) : 0.0f;
    }
    mShape.SetChannelCount(kChannelCount, points);
    for (int c = 0; c < kChannelCount; ++c) mShape.SetChannelInfo(c, 0.0f, maxima[c], &values[c], false);
}

float Slope::ChannelValue(int channel, int point) const {
    if (channel < 0 || channel >= mShape.GetChannelCount() || point < 0 || point >= mShape.GetPointCount()) {
        return 0.0f;
    }
    // The index fits because each channel holds one value per control point, as SetupChannels and
    // InitFromTool set it up.
    return mShape.GetChannel(channel).values[static_cast<size_t>(point)];
}

// ---------------------------------------------------------------------------------------------
// Placement

void Slope::InitFromTool(const Vec3& start, const Vec3& end, float rise) {
    const Vec3 d = SlopeFallDirection(start, end);
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    // Measured in plan only: clicks 30 apart in x and 40 apart in z give a run of 50, whatever
    // their heights.
    float run = std::sqrt(dx * dx + dz * dz);
    if (!std::isfinite(run)) run = 0.0f;
    if (!std::isfinite(rise)) rise = 0.0f;
    // The fall direction turned a quarter in plan: a fall along (1, 0, 0) gives a base line along
    // (0, 0, 1).
    const Vec3 p(-d.z, 0.0f, d.x);
    std::vector<Vec3> line = {start + p * kToolHalfLine, start, start - p * kToolHalfLine};
    if (const Terrain* terrain = SceneTerrain()) {
        // Clipping may drop or add points. Only a line that still has its three points is kept, so
        // the clicked point remains a control point between two ends.
        if (!ClipToLot(line, terrain->BoundsRect(), false) || line.size() != 3) {
            line = {start + p * kFallbackHalfLine, start, start - p * kFallbackHalfLine};
        }
    }
    // The points go in under an identity placement, so local and world coordinates agree until the
    // slope is first moved.
    mShape.Set(Matrix(), line, std::vector<float>(line.size(), 0.0f), false, nullptr);
    const std::vector<float> runs(line.size(), std::clamp(run, 0.0f, kMaxRun));
    const std::vector<float> rises(line.size(), std::clamp(rise, 0.0f, kMaxRise));
    mShape.SetChannelCount(kChannelCount, static_cast<int>(line.size()));
    mShape.SetChannelInfo(kChannelRun, 0.0f, kMaxRun, &runs, false);
    mShape.SetChannelInfo(kChannelRise, 0.0f, kMaxRise, &rises, false);
    Rebuild(3);
}

// Compares the old and new placement element by element, leaving out the first three values of the
// last row. If the rest agree within the epsilon, the ramp has the same form and its offset grid
// can be kept; a turn or a scale forces a new one.
void Slope::SetMatrix(const Matrix& m) {
    const Matrix old = mShape.Placement();
    mShape.SetPlacement(m);
    bool onlyMoved = true;
    for (int r = 0; r < 4 && onlyMoved; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (r == 3 && c < 3) continue;  // the translation
            if (std::fabs(old.m[r][c] - m.m[r][c]) >= kMathEpsilon) {
                onlyMoved = false;
                break;
            }
        }
    }
    Rebuild(onlyMoved ? 2 : 1);
}

void Slope::OnShapeChanged() {
    mShape.SetClosed(false);
    Rebuild(3);
}

// The flag records that a terrain edit was really opened, so EndEdit does not close one that this
// slope never began.
void Slope::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    if (Terrain* terrain = SceneTerrain()) {
        terrain->BeginEdit(2);
        mTerrainEditOpen = true;
    }
}

// The order matters: Rebuild stops early while the slope or the terrain is being edited, so both
// brackets are closed before it is called. With nested edits the flag stays set until the
// outermost one ends, and the inner calls only refresh the geometry.
void Slope::EndEdit() {
    Object::EndEdit();
    Terrain* terrain = SceneTerrain();
    if (mTerrainEditOpen && terrain) terrain->EndEdit();
    if (!IsEditing()) mTerrainEditOpen = false;
    Rebuild(3);
}

void Slope::OnAddedToScene() { Terrain::InvalidateBox(mBounds); }

void Slope::OnRemovedFromScene() { Terrain::InvalidateBox(mBounds); }

// Mode 0 refreshes the geometry and bounds without invalidating any terrain, so following a
// terrain change does not itself request another.
void Slope::Update() {
    const Terrain* terrain = SceneTerrain();
    if (terrain && terrain->HasChanged()) Rebuild(0);
}

// ---------------------------------------------------------------------------------------------
// Geometry and rebuild

void Slope::BuildGeometry() {
    // The heights are set before the world points are read, because the whole profile is derived
    // from those points.
    mShape.SetHeights(kGroundTerrain, 0.0f, -1);
    const std::vector<Vec3> points = mShape.WorldPoints();
    SlopeProfile profile;
    // A shape without channels, as the constructor leaves it, passes empty lists here.
    BuildSlopeProfile(points, mShape.GetChannelCount() > kChannelRise ? mShape.GetChannel(kChannelRise).values
                                                                      : std::vector<float>(),
                      mShape.GetChannelCount() > kChannelRun ? mShape.GetChannel(kChannelRun).values
                                                             : std::vector<float>(),
                      kReach, profile);

    BuildBand(mRampOutline, profile.base, profile.top);
    BuildBand(mAreaOutline, profile.base, [&] {
        // Flattened in a copy: the far line built below keeps the profile's own heights, which the
        // plateau is lofted from.
        std::vector<Vec3> far = profile.far;
        for (Vec3& f : far) f.y = 0.0f;
        return far;
    }());
    if (const Terrain* terrain = SceneTerrain()) {
        std::vector<Vec3> clipped = mAreaOutline.Points();
        // Only the area outline is clipped, and with it the bounds; the ramp and far lines may run
        // past the lot. If clipping fails, the outline stays whole.
        if (ClipToLot(clipped, terrain->BoundsRect(), true)) mAreaOutline.SetPoints(clipped, true);
    }
    BuildLine(mBaseLine, profile.base);
    BuildLine(mRampTopLine, profile.top);
    BuildLine(mFarLine, profile.far);

    // Rebuilt together with the lines, so the texts match the current rise and run of each point.
    mArrows.clear();
    for (size_t j = 0; j < profile.base.size(); ++j) {
        const int i = static_cast<int>(j);
        mArrows.push_back({profile.base[j], profile.top[j], SlopeArrowText(RiseAt(i), RunAt(i))});
    }
}

void Slope::TakeBoundsFromArea() { mBounds = BoundsOfPoints(mAreaOutline.Points()); }

void Slope::DropDelta() {
    mDelta.clear();
    mDeltaWidth = mDeltaHeight = 0;
    mHasDelta = false;
}

// The geometry is refreshed on every call, even in the middle of an edit, so the outlines follow a
// drag. Work on bounds, grid and terrain waits until no edit is open, and the full rebuild in
// EndEdit then catches up. Modes 1 and 3 take the same path here.
void Slope::Rebuild(int mode) {
    MarkChanged();
    BuildGeometry();
    const Terrain* terrain = SceneTerrain();
    if (IsEditing() || (terrain && terrain->IsEditing())) return;
    if (mode == 0) {
        TakeBoundsFromArea();
        return;
    }
    // These are still the bounds from before the change, as an edit leaves them alone.
    // Invalidating them first covers the ground the slope is leaving; the new bounds follow below.
    if (mBounds.IsValid()) Terrain::InvalidateBox(mBounds);
    if (mode == 2) {
        TakeBoundsFromArea();
        Terrain::InvalidateBox(mBounds);
        return;
    }
    if (gApp) gApp->BeginWaitCursor();
    // Only dropped here; GetTerrainDelta builds the new grid when it is next asked for. Dropping
    // it before the invalidation keeps stale offsets from being handed out.
    DropDelta();
    TakeBoundsFromArea();
    Terrain::InvalidateBox(mBounds);
    if (gApp) gApp->EndWaitCursor();
}

// ---------------------------------------------------------------------------------------------
// The offset grid

const std::int16_t* Slope::GetTerrainDelta() {
    const Terrain* terrain = SceneTerrain();
    CellRect footprint;
    if (!terrain || !terrain->FootprintRect(mBounds, footprint)) {
        DropDelta();
        return nullptr;
    }
    // A plain move keeps the grid, yet the moved bounds can cover a different number of cells.
    // Rows of the old width would then be misread, so the grid is built again.
    if (mHasDelta && (footprint.Width() != mDeltaWidth || footprint.Height() != mDeltaHeight)) DropDelta();
    if (!mHasDelta) BuildTerrainDelta();
    return mHasDelta ? mDelta.data() : nullptr;
}

void Slope::BuildTerrainDelta() {
    DropDelta();
    const Terrain* terrain = SceneTerrain();
    CellRect footprint;
    if (!terrain || !terrain->FootprintRect(mBounds, footprint)) return;
    mDeltaWidth = footprint.Width();
    mDeltaHeight = footprint.Height();
    mDelta.assign(static_cast<size_t>(mDeltaWidth) * static_cast<size_t>(mDeltaHeight), 0);
    mHasDelta = true;

    const Vec3 origin(static_cast<float>(footprint.left), 0.0f, static_cast<float>(footprint.top));
    // The grid view points straight into mDelta, which must not be resized until the smoothing is
    // done.
    HeightGrid16 grid{mDelta.data(), mDeltaWidth, mDeltaHeight};
    std::vector<Vec3> vertices;
    std::vector<std::uint16_t> indices;
    // The ramp runs from 0 at the base line up to the rise at the ramp top; the plateau holds
    // the rise out to the far line and is written last, so it wins along the ramp top.
    BuildLoftGrid(mBaseLine.Points(), mRampTopLine.Points(), vertices, indices, origin, mBaseLine.GetLength(),
                  mRampTopLine.GetLength(), mRampTopLine.GetLength());
    RasterizeHeightTriangles(grid, vertices, indices);
    BuildLoftGrid(mRampTopLine.Points(), mFarLine.Points(), vertices, indices, origin, mRampTopLine.GetLength(),
                  mFarLine.GetLength(), mRampTopLine.GetLength());
    RasterizeHeightTriangles(grid, vertices, indices);
    // Smoothing comes after both lofts, so it also works across the joints at the base line and
    // the ramp top.
    SmoothHeightGrid(grid, kSmoothingPasses);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Slope::Save(Persist& persist) {
    Object::Save(persist);
    mShape.Save(persist);
}

// The channels are fitted only after the shape has loaded, since their length follows its point
// count, and the rebuild comes last because it reads both.
void Slope::Load(Persist& persist) {
    Object::Load(persist);
    mShape.Load(persist);
    mShape.SetClosed(false);
    SetupChannels();
    Rebuild(3);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Slope::PropertyTable() {
    // A function-local static exists from the first call on, so its use does not depend on the
    // order in which files initialise their globals.
    static PropList table;
    return table;
}

void Slope::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // Filled once, so a second call does not double the rows.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at row 1 because the slope has already added its own title in place of the base
        // table's first row. The base table must be filled before this, or the count would go
        // below zero.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        t.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
        t.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
        t.PushBack(RiseRow(kDefaultRise));
        t.PushBack(RunRow(0.0f));
    }
    ClassDefaults::Register(sClassKey, t);
}

void Slope::AngleAndGrade(std::string& angle, std::string& grade) const {
    angle.clear();
    grade.clear();
    const float rise = mShape.GetChannelValue(kChannelRise);
    const float run = mShape.GetChannelValue(kChannelRun);
    // Exact comparison is right here, as the markers are fixed values and not results of
    // arithmetic. With either value missing, both texts stay empty.
    if (rise == kMixedValue || rise == kNoValue || run == kMixedValue || run == kNoValue) return;
    angle = SlopeAngleText(rise, run);
    grade = SlopeGradeText(rise, run);
}

void Slope::GetProps(PropList& list) {
    // The title is added only to an empty list, so a caller that has already begun one keeps its
    // own heading.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(RiseRow(mShape.GetChannelValue(kChannelRise)));
    list.PushBack(RunRow(mShape.GetChannelValue(kChannelRun)));
    std::string angle, grade;
    AngleAndGrade(angle, grade);
    list.PushBack(PropEntry(kPropIdAngle, angle, kPropStatic, res::ResString(kStrAngle)));
    list.PushBack(PropEntry(kPropIdGrade, grade, kPropStatic, res::ResString(kStrGrade)));
}

void Slope::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    const int channel = ChannelOfProperty(id);
    if (channel < 0) return;
    // The slope rebuilds only when the shape reports that the property was applied.
    if (mShape.SetChannelProperty(channel, text, raw)) {
        // Raw values of a multi-selection edit are not range-checked on their way in.
        SetupChannels();
        Rebuild(3);
    }
}

void Slope::GetProperty(int id, std::string& text, PropRawValues* raw) {
    const int channel = ChannelOfProperty(id);
    if (channel >= 0) {
        mShape.GetChannelText(channel, text, raw);
        return;
    }
    // Angle and grade are worked out from the channels on each request and never stored. An
    // unknown id leaves the text as it was.
    std::string angle, grade;
    AngleAndGrade(angle, grade);
    if (id == kPropIdAngle) text = angle;
    if (id == kPropIdGrade) text = grade;
}

// ---------------------------------------------------------------------------------------------
// Drawing and picking

void Slope::Render(RenderContext& rc) {
    if (gScene && gScene->IsRealtime()) return;
    rc.AddDeferred(new SlopeItem(this));
}

void Slope::Draw(RenderContext& rc) {
    // A slope that is unselected or belongs to a group shows just its ramp outline in the idle
    // colour, without points, lengths or arrows.
    if (!IsSelected() || !GroupHandle().IsEmpty()) {
        DrawPolyline(rc, OnTheGround(mRampOutline), kIdleColour);
        return;
    }
    DrawPolyline(rc, OnTheGround(mRampOutline), kSelectedColour);
    if (IsEditing()) DrawPolyline(rc, OnTheGround(mAreaOutline), kSelectedColour);
    if (SceneEditPointsMode()) {
        mShape.DrawPoints(rc);
        if (gSettings && gSettings->autoDim) {
            rc.DrawEdgeLengths(mShape.LocalPoints(), mShape.Placement(), false, false);
        }
    }
    for (const Arrow& a : mArrows) rc.DrawArrowOutline(a.from, a.to, kArrowSize, kSelectedColour, true);
}

// The ramp outline decides the pick, so a click on the plateau misses the slope although its
// bounds take in that ground.
void Slope::HitTest(HitQuery& query) { PickOutlineOnGround(query, this, mBounds, mRampOutline); }
