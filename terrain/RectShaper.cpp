// The rectangle modifiers' shared part. Sections: update and scene membership; the offset
// grid; edit brackets; transforms; outline and bounds; picking; drawing.

#include "terrain/RectShaper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "render/Device.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "terrain/GroundPick.h"
#include "terrain/Terrain.h"

Terrain* SceneTerrain() { return gScene ? gScene->GetTerrain() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Update and scene membership

void RectShaper::Update() {
    Terrain* terrain = SceneTerrain();
    // Mode 0 tells the subclass that only the ground below has changed, not the rectangle itself.
    if (terrain && terrain->HasChanged()) Rebuild(0);
}

void RectShaper::OnAddedToScene() {
    // Removal from the scene runs this too: the terrain under the bounds must be recomputed both
    // when the offsets arrive and when they go.
    if (ShapesGround()) Terrain::InvalidateBox(mBounds);
}

// ---------------------------------------------------------------------------------------------
// The offset grid

bool RectShaper::Footprint(CellRect& rect) const {
    rect.SetEmpty();
    Terrain* terrain = SceneTerrain();
    return terrain && terrain->FootprintRect(mBounds, rect);
}

void RectShaper::DropDelta() {
    // Clearing alone would keep the capacity; the shrink asks for the memory back, which matters
    // for large footprints.
    mDelta.clear();
    mDelta.shrink_to_fit();
    mDeltaWidth = mDeltaHeight = 0;
}

// Builds the grid on first request and then serves the cached one. Only the footprint's size is
// compared, not its place: a 10 x 8 grid moved by whole cells is still 10 x 8 and is reused, while
// a move that makes it 11 x 8 forces a new one. Null means that there is nothing to add to the
// ground.
const std::int16_t* RectShaper::GetTerrainDelta() {
    CellRect rect;
    const bool any = Footprint(rect);
    if (!mDelta.empty() && (!any || rect.Width() != mDeltaWidth || rect.Height() != mDeltaHeight)) DropDelta();
    if (mDelta.empty()) {
        if (!any || !ShapesGround()) return nullptr;
        mDeltaWidth = rect.Width();
        mDeltaHeight = rect.Height();
        // FillDelta relies on the grid being sized and zeroed here, so it may leave untouched
        // cells alone.
        mDelta.assign(static_cast<size_t>(mDeltaWidth) * static_cast<size_t>(mDeltaHeight), 0);
        FillDelta(rect);
    }
    return mDelta.data();
}

// ---------------------------------------------------------------------------------------------
// Edit brackets

void RectShaper::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    // One bracket on the terrain however deeply our own edits nest, so that the terrain's edit
    // count always comes back to where it was.
    Terrain* terrain = SceneTerrain();
    if (terrain && !mTerrainEdit && BracketsTerrain(kind)) {
        terrain->BeginEdit(2);
        mTerrainEdit = true;
    }
}

void RectShaper::EndEdit() {
    Object::EndEdit();
    // An inner edit has ended while an outer one is still open: the terrain bracket and the full
    // rebuild wait for the outermost end.
    if (IsEditing()) return;
    if (mTerrainEdit) {
        mTerrainEdit = false;
        if (Terrain* terrain = SceneTerrain()) terrain->EndEdit();
    }
    Rebuild(3);
}

// ---------------------------------------------------------------------------------------------
// Transforms

void RectShaper::UpdateTransform(bool movedOnly) {
    // The rotation comes first, so the rectangle turns about its own centre and is then carried to
    // its position.
    mMatrix = Matrix::RotationY(mAngle);
    mMatrix.Translate(mPosition);
    Rebuild(movedOnly ? 2 : 1);
}

void RectShaper::Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) {
    // Counts from the start of the drag, not from the current position, so repeated calls do not
    // add up: offsets of 3 and then 5 end at start + 5.
    mPosition = startPosition + offset;
    UpdateTransform(true);
}

void RectShaper::Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float angle, float angleDelta) {
    mPosition = TurnAboutVertical(startPosition, pivot, angleDelta);
    mAngle = angle + angleDelta;
    UpdateTransform(false);
}

void RectShaper::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
                       const Vec3& scaleDelta) {
    mPosition = ScaleAbout(startPosition, pivot, scaleDelta);
    const Vec3 factor = Vec3(1.0f, 1.0f, 1.0f) + scaleDelta;
    // Written so that a NaN from a degenerate drag ends at the floor.
    const auto limit = [this](float wanted) { return wanted > MinSize() ? std::min(wanted, MaxSize()) : MinSize(); };
    // A start width of 120 with a delta of 0.5 gives 120 x 1.5 = 180; a delta of -1 gives 0, which
    // is raised to MinSize.
    mWidth = limit(scale.x * factor.x);
    mLength = limit(scale.z * factor.z);
    UpdateTransform(false);
}

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

float RectShaper::AngleDegreesForFile() const {
    // Repeats the exact conversion of SetAngleFromFile, so the comparison is equal as long as the
    // angle is untouched, and the degrees from the file are returned as they were read.
    if (mAngleRead && static_cast<float>(mAngleReadDeg / kDegreesPerRadian) == mAngle) return mAngleReadDeg;
    return static_cast<float>(mAngle * kDegreesPerRadian);
}

void RectShaper::SetAngleFromFile(float degrees) {
    if (!std::isfinite(degrees)) degrees = 0.0f;
    mAngleReadDeg = degrees;
    mAngleRead = true;
    mAngle = static_cast<float>(degrees / kDegreesPerRadian);
}

float RectShaper::HoldSize(float size) const {
    // The comparison is false for a NaN, which therefore ends at 24. MinSize plays no part: a
    // height map of 40 keeps its 40 although the scale tool would stop at 60, and 5000 is cut to
    // 2688.
    return size > kMinToolSize ? std::min(size, MaxSize()) : kMinToolSize;
}

// ---------------------------------------------------------------------------------------------
// Outline and bounds

void RectShaper::BuildOutline() {
    const float hx = mWidth * 0.5f;
    const float hz = mLength * 0.5f;
    // The corners are listed in order around the rectangle, so the closed outline has no crossing
    // edges.
    std::vector<Vec3> corners = {Vec3(-hx, 0.0f, -hz), Vec3(hx, 0.0f, -hz), Vec3(hx, 0.0f, hz), Vec3(-hx, 0.0f, hz)};
    for (Vec3& c : corners) {
        // The corner must be in world space before its height is looked up, since the ground is
        // sampled at its x and z.
        c = c.Transform(mMatrix);
        c.y = SurfaceHeightAt(c, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    }
    mOutline.SetPoints(corners, true);
}

namespace {

BoundingBox BoxOf(const std::vector<Vec3>& points) {
    BoundingBox box;
    for (const Vec3& p : points) box.Extend(p);
    return box;
}

}  // namespace

// Expects BuildOutline to have run, because the new bounds come from the outline. The terrain is
// told about the old box before it is overwritten; otherwise the ground the object has left would
// keep its offsets. In mode 2 the grid survives, as a pure move leaves the offsets usable.
void RectShaper::MoveBounds(int mode) {
    const bool shapes = ShapesGround();
    if (shapes && mBounds.IsValid()) Terrain::InvalidateBox(mBounds);
    mBounds = BoxOf(mOutline.Points());
    if (shapes) Terrain::InvalidateBox(mBounds);
    if (mode != 2) DropDelta();
}

// ---------------------------------------------------------------------------------------------
// Picking

void RectShaper::HitTest(HitQuery& query) { PickOutlineOnGround(query, this, mBounds, mOutline); }

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

class RectShaperItem final : public RenderItem {
public:
    // The item keeps a reference, so the shaper must outlive the drawing of the deferred items.
    explicit RectShaperItem(RectShaper& shaper) : mShaper(shaper) { distance = kFarValue; }
    void Render(RenderContext& rc) override { mShaper.DrawEditor(rc); }

private:
    RectShaper& mShaper;
};

}  // namespace

void RectShaper::Render(RenderContext& rc) {
    if (DrawsInEditor()) rc.AddDeferred(new RectShaperItem(*this));
}

bool RectShaper::ParsePanelNumber(const std::string& text, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Text that only starts with a number is accepted: "12abc" gives 12, while "abc" fails. The
    // finite test is needed because strtof also reads "inf" and "nan". On failure the output is
    // left unchanged.
    if (end == text.c_str() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool RectShaper::DrawsInEditor() {
    // Without a scene or a device the corresponding check is skipped, so the default is to draw.
    if (gScene && gScene->IsRealtime()) return false;
    return !(gDevice && gDevice->IsRenderingToBitmap());
}

void RectShaper::DrawControlPoint(RenderContext& rc, const Vec3& point, bool selected, float halfSize) {
    Texture* texture = render::GetTexture(selected ? kSelectedPointImage : kPointImage);
    rc.DrawSprite3D(point, texture, halfSize, halfSize, kPointShader, 0xFFFFFFFFu);
}

void RectShaper::DrawOutline(RenderContext& rc, std::uint32_t colour, bool lengths) const {
    DrawPolyline(rc, mOutline, colour);
    // The outline is already in world coordinates, hence the identity matrix.
    if (lengths) rc.DrawEdgeLengths(mOutline.Points(), Matrix(), true, false);
}
