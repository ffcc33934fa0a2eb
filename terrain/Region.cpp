// The region. Sections: construction and placement; the rebuild and the terrain; the offset
// grid; persistence; properties; drawing and picking.

#include "terrain/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/ObjectList.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/KdTree2D.h"
#include "app/math/Plane.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/GroundPick.h"
#include "terrain/HeightGridTools.h"
#include "terrain/Terrain.h"

namespace {

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrRegion = 1614,
    kStrEditPoints = 1652,
    kStrCornerSharpness = 1653,
    kStrHeight = 1672,
    kStrMaterial = 1773,
    kStrOptions = 1810,
};

constexpr std::uint32_t kOutlineColour = 0xFFFFFFFFu;
constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kBoundsColour = 0xFF00FFFFu;
// The first settings flag word's switch that shows every region's bounds.
constexpr std::uint32_t kShowRegionBounds = 0x4;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrRegion)); }

PropEntry HeightRow(float value) {
    return PropEntry::InitFloat(Region::kPropIdHeight, 1, value, 0, -120.0f, 120.0f, res::ResString(kStrHeight), -36.0f, 36.0f);
}

PropEntry SharpnessRow(float value) {
    return PropEntry::InitFloat(Region::kPropIdSharpness, 0, value, 0, 0.0f, 100.0f, res::ResString(kStrCornerSharpness), 0.0f,
                                100.0f);
}

// Row 3, columns 0 to 2, holds the translation and is skipped; every other element may differ by
// at most 1e-6. Two placements that differ only by 10 units in x therefore count as a move,
// whereas a small turn does not.
bool MatricesDifferOnlyInTranslation(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (r == 3 && c < 3) continue;
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-6f) return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and placement

Region::Region(int index, std::uint32_t magic) : Object(index, magic) {
    SetFlags(kFlagPersisted | kFlagLightmapOdd);
    // The material is laid out from the world origin rather than from the region's corner, so its
    // pattern does not depend on where the region lies.
    MatrixGroundToUv(mGroundUV, Vec3(0.0f, 0.0f, 0.0f), Vec2(kGroundTile, -kGroundTile));
    mShape.SetClosed(true);
    // The scene's "[DefaultProps]" may have changed the table: new regions take its material.
    SetGroundTexture(PropertyTable().GetString(kPropIdTexture, kDefaultTexture));
}

Region::~Region() = default;

// The corner values are matched to the points: four points with two values get 0 for the last two,
// and surplus values are dropped. The points are world positions, so the placement starts as the
// identity.
void Region::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues) {
    std::vector<float> sharpness = cornerValues;
    sharpness.resize(points.size(), 0.0f);
    mShape.Set(Matrix(), points, sharpness, true, nullptr);
    TakeTopPriority();
    Rebuild(kRebuildFull);
}

std::uint32_t Region::ClampPriority(std::uint32_t priority) { return std::clamp(priority, kFirstPriority, kLastPriority); }

void Region::SetRenderPriority(std::uint32_t priority) { mRenderPriority = ClampPriority(priority); }

void Region::TakeTopPriority() {
    // Above its own and every region's; at the band's end a new region ties with the top one
    // rather than drawing after the lightmap pass.
    const std::uint32_t top = NextRenderPriority(kClassRegion, mRenderPriority);
    // A result below the starting priority cannot be a place above it, so the end of the band is
    // used instead.
    SetRenderPriority(top < mRenderPriority ? kLastPriority : top);
}

// The name is kept whatever the fetch returns: it is what gets saved, and FetchGroundTexture uses
// it to try again when the region is drawn.
void Region::SetGroundTexture(const std::string& name) {
    mTextureName = name;
    mGroundTexture.Set(render::FetchTexture(name));
}

void Region::FetchGroundTexture() {
    if (!mGroundTexture && !mTextureName.empty()) mGroundTexture.Set(render::FetchTexture(mTextureName));
}

// A value that is not finite counts as 0, and a change below kHeightEpsilon is ignored to spare a
// full rebuild. Going back to flat needs its own invalidation, because RebuildArea looks at the
// new height, finds the region not raised and leaves the terrain alone.
void Region::SetTopologyHeight(float height) {
    const float h = std::isfinite(height) ? height : 0.0f;
    if (std::fabs(h - mTopologyHeight) < kHeightEpsilon) return;
    // Back to flat: the ground under the region returns to its base at the terrain's next
    // update, since the region no longer offers a grid there.
    if (std::fabs(h) < kHeightEpsilon) Terrain::InvalidateBox(mBounds);
    mTopologyHeight = h;
    Rebuild(kRebuildFull);
}

// ---------------------------------------------------------------------------------------------
// The rebuild and the terrain

bool Region::IsRaised() const { return std::fabs(mTopologyHeight) >= kHeightEpsilon; }

// Works on the current bounds, so to reach the ground under a new outline it has to follow
// UpdateBounds.
void Region::InvalidateTerrainIfRaised() {
    if (IsRaised()) Terrain::InvalidateBox(mBounds);
}

// Bounds, mask, offset grid and picks all take their area from this virtual call. A subclass that
// covers something other than its curve overrides it, and must have its outline ready before
// RebuildArea runs.
Polyline Region::GetOutline() {
    Polyline outline;
    outline.SetPoints(mShape.Curve(), true);
    return outline;
}

void Region::Rebuild(int mode) {
    MarkChanged();
    // The points are put on the terrain before the outline is read, so the bounds get the current
    // heights.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    RebuildArea(mode);
}

// Does the part of a rebuild that depends on the finished outline, in three depths. A terrain
// change refreshes the bounds only, a move also invalidates the ground at the old and new place,
// and the other modes renew the offsets and the mask as well.
void Region::RebuildArea(int mode) {
    // The terrain is not invalidated here, since that would answer its own change with a request
    // for another one.
    if (mode == kRebuildTerrain) {
        UpdateBounds();
        return;
    }
    // Must come before UpdateBounds, which overwrites the old box; the ground the region leaves
    // has to return to its base. On the first rebuild there is no valid box yet.
    if (IsRaised() && mBounds.IsValid()) Terrain::InvalidateBox(mBounds);
    UpdateBounds();
    InvalidateTerrainIfRaised();
    // A moved region keeps its offsets and mask because its form is the same; UpdateBounds has
    // already shifted the mask's matrix to the new corner.
    if (mode == kRebuildMoved) return;
    // The grid is only dropped here and is built again when GetTerrainDelta is next called.
    mOffsets.clear();
    mOffsetWidth = mOffsetHeight = 0;
    const Polyline outline = GetOutline();
    // The blurs are left out during an edit to keep dragging quick; the full rebuild in EndEdit
    // puts them in.
    mMask.Build(outline.Points(), mBounds, IsEditing() ? 0 : kFinalBlurs);
}

void Region::UpdateBounds() {
    const Polyline outline = GetOutline();
    mBounds = BoundsOfPoints(outline.Points());
    Vec2 size(1.0f, 1.0f);
    if (mBounds.IsValid()) {
        // Bounds from x = 100 to 340 give a size of 240. The floor of 1 keeps a degenerate
        // outline, such as one whose points share the same x, from passing a size of zero to the
        // matrix.
        size.x = std::max(mBounds.max.x - mBounds.min.x, 1.0f);
        size.y = std::max(mBounds.max.z - mBounds.min.z, 1.0f);
    }
    MatrixGroundToUv(mMaskUV, mBounds.IsValid() ? mBounds.min : Vec3(), size);
}

void Region::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // This mode does not invalidate the terrain, so the region can follow each ground change
    // without causing the next.
    if (terrain && terrain->HasChanged()) Rebuild(kRebuildTerrain);
}

void Region::SetMatrix(const Matrix& m) {
    // The comparison needs the old placement, so it has to be made before SetPlacement replaces
    // it.
    const bool moved = MatricesDifferOnlyInTranslation(mShape.Placement(), m);
    mShape.SetPlacement(m);
    Rebuild(moved ? kRebuildMoved : kRebuildChanged);
}

void Region::OnShapeChanged() {
    // A region encloses an area, so the curve is closed again whatever the change did to it.
    mShape.SetClosed(true);
    Rebuild(kRebuildFull);
}

void Region::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    // An edit of kind 1 on a flat region leaves the terrain as it is, so no terrain edit is
    // opened.
    if (kind == 1 && !IsRaised()) return;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The flag allows one terrain bracket at a time, so nested edits do not open a second one that
    // EndEdit would not close.
    if (terrain && !mTerrainEdit) {
        terrain->BeginEdit(2);
        mTerrainEdit = true;
    }
}

void Region::EndEdit() {
    // The base class ends its edit first, so once no edit is open the rebuild below sees IsEditing
    // as false and uses the final blurs and smoothing.
    Object::EndEdit();
    // Closes only a bracket that BeginEdit opened. The flag is reset even if the scene has lost
    // its terrain in the meantime, so a later edit can open a new one.
    if (mTerrainEdit) {
        if (Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr) terrain->EndEdit();
        mTerrainEdit = false;
    }
    Rebuild(kRebuildFull);
}

// ---------------------------------------------------------------------------------------------
// The offset grid

std::int16_t Region::ProfileOffset(float d, float dmax, float height) {
    // The tests are written as negations so that a NaN also fails them and yields 0.
    if (!(d > 0.0f) || !(dmax > 0.0f) || !std::isfinite(d) || !std::isfinite(dmax) || !std::isfinite(height)) return 0;
    // The profile rises from the outline inwards. At the outline d is 0, t is 1 and the offset is
    // 0; at the innermost vertex d equals dmax, t is 0 and the offset is the whole height.
    const float t = std::clamp(1.0f - d / dmax, 0.0f, 1.0f);
    // Truncated toward zero and held to 16 bits instead of wrapping.
    return HeightToOffset16((1.0f - std::pow(t, kProfileExponent)) * height);
}

// Returns the cached offsets, building them when there are none, or null for a flat region or one
// without a footprint. The pointer refers to the member vector and holds only until the next
// rebuild or build clears it.
const std::int16_t* Region::GetTerrainDelta() {
    if (!mOffsets.empty()) {
        Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
        CellRect fp;
        // Only the footprint's size is compared, because a moved region may keep its grid. A size
        // mismatch means the rows would no longer line up with the terrain's cells.
        if (!terrain || !terrain->FootprintRect(mBounds, fp) || fp.Width() != mOffsetWidth || fp.Height() != mOffsetHeight) {
            mOffsets.clear();
            mOffsetWidth = mOffsetHeight = 0;
        }
    }
    if (mOffsets.empty()) BuildTerrainDelta();
    return mOffsets.empty() ? nullptr : mOffsets.data();
}

// Works in two passes: the first finds each inner vertex's distance to the outline and the largest
// of them, the second turns distances into offsets relative to that largest one. The result is
// smoothed last. An early return leaves the grid empty, which GetTerrainDelta reports as null.
void Region::BuildTerrainDelta() {
    mOffsets.clear();
    mOffsetWidth = mOffsetHeight = 0;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    CellRect fp;
    if (!IsRaised() || !terrain || !terrain->FootprintRect(mBounds, fp)) return;
    const int width = fp.Width(), height = fp.Height();
    const Polyline outline = GetOutline();
    const KdTree2D tree(outline.Points());
    // Which grid vertices lie inside, by the mask's even-odd scan fill: vertex (i, j) sits on
    // the sample centre (i + 0.5, j + 0.5), so a row costs its edge crossings, not a polygon
    // test per vertex.
    std::vector<Vec3> gridOutline;
    gridOutline.reserve(outline.Points().size());
    for (const Vec3& p : outline.Points()) {
        const Vec3 g = WorldToGrid(p);
        // The grid position is made relative to the footprint and moved by half a sample: with
        // fp.left = 10, a point at grid x 12 becomes 2.5, the centre of sample 2.
        gridOutline.emplace_back(g.x - static_cast<float>(fp.left) + 0.5f, 0.0f, g.z - static_cast<float>(fp.top) + 0.5f);
    }
    std::vector<std::uint16_t> inside;
    RegionMask::Fill(inside, width, height, gridOutline);
    std::vector<float> distance(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
    float dmax = 0.0f;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // Vertices outside keep the distance 0, for which ProfileOffset gives no offset.
            if (!inside[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)]) continue;
            const Vec3 p = GridToWorld(Vec3(static_cast<float>(fp.left + i), 0.0f, static_cast<float>(fp.top + j)));
            float d = tree.FindNearest(p.x, p.z);
            // Vertices nearer than the dead band count as lying on the outline, so the ground
            // there gets no offset of its own before smoothing.
            if (d < kDeadBand) d = 0.0f;
            dmax = std::max(dmax, d);
            distance[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] = d;
        }
    }
    // When no vertex has a real distance from the outline, dividing by 1 keeps the offsets near 0;
    // dividing by a tiny dmax would lift such vertices to the full height.
    if (dmax < 1e-6f) dmax = 1.0f;
    mOffsets.resize(distance.size());
    for (size_t k = 0; k < distance.size(); ++k) mOffsets[k] = ProfileOffset(distance[k], dmax, mTopologyHeight);
    // The pass count differs between an open edit and the final state, so the ground may change
    // slightly when the edit ends and the grid is rebuilt.
    SmoothHeightGrid(mOffsets.data(), width, height, IsEditing() ? kEditSmoothing : kFinalSmoothing);
    // The size is recorded for the footprint check in GetTerrainDelta.
    mOffsetWidth = width;
    mOffsetHeight = height;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Region::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("GroundTexture", mTextureName);
    // The region has no member for this key: a constant is written, and Load reads the value
    // without using it.
    persist.WriteString("GrassTexture", kGrassTexture);
    persist.WriteFloat("TopologyHeight", mTopologyHeight);
    persist.WriteUInt("RenderPriority", mRenderPriority);
    mShape.Save(persist);
}

void Region::Load(Persist& persist) {
    Object::Load(persist);
    std::string texture, grass;
    persist.ReadString("GroundTexture", texture, kDefaultTexture);
    persist.ReadString("GrassTexture", grass, kGrassTexture);
    // Assigned directly and not through SetTopologyHeight, which would start a rebuild before the
    // shape has been read.
    persist.ReadFloat("TopologyHeight", mTopologyHeight, 0.0f);
    if (!std::isfinite(mTopologyHeight)) mTopologyHeight = 0.0f;
    // A file without this key leaves the region its present priority.
    std::uint32_t priority = mRenderPriority;
    persist.ReadUInt("RenderPriority", priority, mRenderPriority);
    // Outside the band a region would draw before the terrain chose its levels or after the
    // lightmap pass.
    SetRenderPriority(priority);
    mShape.Load(persist);
    // The hook lets a subclass correct the loaded shape, for example open it again, before the
    // rebuild derives anything from it.
    AfterShapeLoad();
    SetGroundTexture(texture);
    Rebuild(kRebuildFull);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Region::PropertyTable() {
    static PropList table;
    return table;
}

PropEntry Region::TextureRow(const std::string& name) {
    return PropEntry(kPropIdTexture, name, kPropTexture, res::ResString(kStrMaterial), "data\\region\\");
}

// Adds the region's rows without a title, so that a subclass can put its own title in front and
// then adapt the rows by their ids.
void Region::AppendRegionRows(PropList& list) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(TextureRow(mTextureName));
    list.PushBack(HeightRow(mTopologyHeight));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(SharpnessRow(mShape.GetSharpnessPercent()));
}

// Filling and registering are separate steps, so a subclass can have the table filled as a source
// for its own without registering the region again.
void Region::InitClass() {
    FillPropertyTable();
    ClassDefaults::Register(sClassKey, PropertyTable());
}

void Region::FillPropertyTable() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is filled once; later calls, from this class or a subclass, leave its values as
    // they are.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Skips the base table's title in row 0, since the region's own was just added: of five
        // base rows, rows 1 to 4 are taken over.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        t.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
        t.PushBack(TextureRow(kDefaultTexture));
        t.PushBack(HeightRow(0.0f));
        t.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
        t.PushBack(SharpnessRow(0.0f));
    }
}

void Region::GetProps(PropList& list) {
    // The title is added only to an empty list, so one that the caller or a subclass has already
    // placed stays.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRegionRows(list);
}

// The result says whether the id belongs to the region, not whether anything changed: a sharpness
// that was not taken still returns true.
bool Region::SetRegionProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture:
            SetGroundTexture(text);
            return true;
        case kPropIdHeight:
            // Text without a leading number gives 0 from atof and so makes the region flat; "inf"
            // and "nan" end at 0 too, through SetTopologyHeight.
            SetTopologyHeight(static_cast<float>(std::atof(text.c_str())));
            return true;
        case kPropIdSharpness:
            if (mShape.SetSharpnessProperty(text, raw)) Rebuild(kRebuildFull);
            return true;
        default:
            return false;
    }
}

bool Region::GetRegionProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture:
            text = mTextureName;
            return true;
        case kPropIdHeight: {
            // Large enough for any finite float in this format: up to 39 digits, a sign, a point
            // and six decimals make 47 characters plus the terminator.
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(mTopologyHeight));
            text = buffer;
            return true;
        }
        case kPropIdSharpness:
            mShape.GetSharpnessText(text, raw);
            return true;
        default:
            return false;
    }
}

void Region::SetProperty(int id, const std::string& text, const PropRawValues* raw) { SetRegionProperty(id, text, raw); }

void Region::GetProperty(int id, std::string& text, PropRawValues* raw) { GetRegionProperty(id, text, raw); }

// ---------------------------------------------------------------------------------------------
// Drawing and picking

void Region::Render(RenderContext& rc) { RenderGround(rc); }

// Returns true only when the normal drawing was done, so that a subclass knows whether to add its
// own lines. Simplified drawing shows just the curve, except for a selected region, which is still
// drawn in full.
bool Region::RenderGround(RenderContext& rc) {
    if (gSettings && gSettings->SimplifiedDrawing() && !IsSelected()) {
        mShape.Draw(rc, false, false, kOutlineColour);
        return false;
    }
    BoundingBox box = mBounds;
    // Stretched vertically so that visibility depends on the ground area, not on the height range
    // of the outline's points; the terrain inside may rise above or fall below them.
    box.min.y = -kPickHeight;
    box.max.y = kPickHeight;
    if (!mBounds.IsValid() || !rc.IsVisible(box)) return false;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (terrain) {
        FetchGroundTexture();
        // Two matrices are passed: the material is laid over the world, while the mask is fitted
        // to the region's bounds.
        terrain->DrawMasked(rc, mBounds, mGroundTexture.As<Texture>(), mMask.GetTexture(), mGroundUV, mMaskUV);
    }
    // A region that is in a group does not show a selection of its own.
    if (IsSelected() && GroupHandle().IsEmpty()) mShape.Draw(rc, SceneEditPointsMode(), true, kSelectionColour);
    if (gSettings && (gSettings->displayFlags & kShowRegionBounds)) rc.DrawBox(mBounds, kBoundsColour);
    return true;
}

bool Region::RayMeetsPickBox(const HitQuery& query) const {
    BoundingBox box = mBounds;
    // Checked before the heights are overwritten, because the fixed values below say nothing about
    // whether there was an outline.
    if (!box.IsValid()) return false;
    box.min.y = -kPickHeight;
    box.max.y = kPickHeight;
    return IntersectRayBox(box, query.from, query.direction, query.length, nullptr);
}

// Passing the virtual outline makes picks follow what a subclass covers, such as a path's ribbon
// instead of its centre line.
void Region::HitTest(HitQuery& query) { PickOutlineOnGround(query, this, mBounds, GetOutline()); }

bool Region::GetScreenRect(wnd::RECT* out) { return GetOutline().GetScreenRect(out); }
