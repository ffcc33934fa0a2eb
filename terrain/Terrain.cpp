// The terrain height field. Sections: helpers; construction and grid set-up; queries; the
// rebuild and shading; picking; persistence and textures. The drawing is in TerrainDraw.cpp,
// the lightmap in TerrainLightmap.cpp.

#include "terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/TextureHook.h"
#include "app/math/Clip.h"
#include "app/math/ColorValue.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "render/Device.h"
#include "render/Texture.h"
#include "render/TextureName.h"

// Keeps the ground as a grid of raw heights and derives from it what others ask for: heights,
// normals, footprints, shades and ray hits. Edits only widen a dirty rectangle; the next update
// outside realtime rebuilds that area by copying the base heights back, adding the offsets of the
// objects that shape it, and then refreshing roughness, shades and vertical bounds. Queries read
// the finished heights, so they show an edit only after that rebuild. The grid must be sized
// before it is queried or rebuilt, since every index depends on the side length.
float gTerrainInvCellSize = 1.0f / gTerrainCellSize;

namespace {

constexpr int kMinSide = 32;
constexpr int kMaxSide = 8192;
constexpr std::int16_t kNormalRise = static_cast<std::int16_t>(16 * gTerrainCellSize);  // 96

// Truncation toward zero of a number that may come from anywhere: held to a range that every
// caller clamps further, and NaN as 0.
int TruncToInt(float v) {
    // Only NaN differs from itself. It has to be caught here because the clamp would let it
    // through, and converting NaN or an out-of-range float to int is undefined.
    if (!(v == v)) return 0;
    constexpr float kLimit = 1.0e8f;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Nearest integer, halves away from zero; false when the value is not a usable number.
bool RoundToInt(float v, int& out) {
    // The test is negated so that NaN, for which every comparison is false, is refused along with
    // infinities and huge values; `out` is then left untouched.
    if (!(std::fabs(v) < 1.0e8f)) return false;
    out = static_cast<int>(std::lround(v));
    return true;
}

// A texture through the application's cache; while no cache getter is installed, through the
// renderer's own cache once a device exists. Null without either.
Resource* FetchCachedTexture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (Resource* r = GetCachedTexture(name, TextureCacheKind::Texture, true)) return r;
    return render::FetchTexture(name);
}

}  // namespace

std::int16_t SaturateToInt16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

std::int16_t HeightToRaw(float worldHeight) {
    if (!(worldHeight == worldHeight)) return 0;
    const float raw = std::clamp(worldHeight * 16.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lround(raw));
}

// ---------------------------------------------------------------------------------------------
// Construction and grid set-up

Terrain::Terrain(int index, std::uint32_t magic) : Ground(index, magic) {
    AddFlags(kFlagOnePerScene);
    MatrixGroundToUv(mGroundUV, Vec3(0.0f, 0.0f, 0.0f), Vec2(1200.0f, -1200.0f));
    MatrixGroundToUv(mDetailUV, Vec3(0.0f, 0.0f, 0.0f), Vec2(72.0f, -72.0f));
    for (int level = 0; level < kLevelCount; ++level) {
        mPools[level].Init(kPoolSlots[level], kLevelWidth[level] * kLevelWidth[level]);
    }
    SetGroundTextureName(kDefaultTexture);
}

Terrain::~Terrain() {
    // Only the terrain the scene still points to clears the pointer; one that was already replaced
    // must not detach its successor.
    if (gScene && gScene->GetGround() == this) gScene->SetGround(nullptr);
}

int Terrain::GridSideFor(float sizeX) {
    const int cells = TruncToInt(sizeX / gTerrainCellSize);
    // Adding half of 32 and masking off the low five bits rounds to the nearest multiple of 32,
    // with ties going up: 448 cells stay 448, 100 become 96 and 48 become 64. Both clamp limits
    // are multiples of 32 too, so whole patches cover the grid exactly.
    const int side = (cells + 16) & ~31;
    return std::clamp(side, kMinSide, kMaxSide);
}

// Sets up the grid from scratch: existing heights, base heights, shades and patch records are all
// discarded. The result is flat and has an empty dirty rectangle, so a caller that wants the
// modifiers applied again must invalidate afterwards, as Load does.
void Terrain::SetGridSize(float sizeX, float sizeZ) {
    gTerrainInvCellSize = 1.0f / gTerrainCellSize;
    mSide = GridSideFor(sizeX);
    const float size = static_cast<float>(mSide) * gTerrainCellSize;
    mBoundsRect = CellRect{0, 0, mSide, mSide};
    mExtent = Vec3(size, kExtentHeight, size);
    mBox = BoundingBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(size, 0.0f, size));
    const size_t vertices = static_cast<size_t>(mSide) * static_cast<size_t>(mSide);
    mHeights.assign(vertices, 0);
    mBase.assign(vertices, 0);
    mShade.assign(vertices, 255);
    // Every patch gives its buffer back before the patch records are made anew.
    for (int level = 0; level < kLevelCount; ++level) {
        mPools[level].Init(kPoolSlots[level], kLevelWidth[level] * kLevelWidth[level]);
    }
    mPatchesX = mSide / kPatchSize;
    mPatchesZ = mSide / kPatchSize;
    mPatches.assign(static_cast<size_t>(mPatchesX) * static_cast<size_t>(mPatchesZ), TerrainPatch());
    MatrixGroundToUv(mLightmapUV, Vec3(0.0f, 0.0f, 0.0f), Vec2(mExtent.x, mExtent.z));
    // The two sets of planes use different units: the hit planes are in cells and inset by 1.5 for
    // the picking walk, while the clip planes are in world units on the lot's very edge for
    // ClipSegment.
    RectClipPlanes(0, 0, mSide, mSide, 1.5f, mHitPlanes);
    RectClipPlanes(0, 0, TruncToInt(mExtent.x), TruncToInt(mExtent.z), 0.0f, mClipPlanes);
    mDirty.SetEmpty();
    BuildSkirts();
}

void Terrain::InitDefault() {
    if (gScene) gScene->SetGround(this);
    SetGridSize(kDefaultWorldSize, kDefaultWorldSize);
    if (!gApp || !gControlRegistry.FindByKey(kClassRenderTerrainLMap)) {
        App::Log("Terrain: the RenderTerrainLMap class is not part of this build");
        return;
    }
    Control* lightmap = gApp->CreateObject(kClassRenderTerrainLMap);
    if (lightmap && lightmap->IsObject() && gScene) gScene->AddObject(static_cast<Object*>(lightmap), false);
}

// ---------------------------------------------------------------------------------------------
// Queries

float Terrain::HeightAt(const Vec3& point, Vec3* normal, bool* outside) const {
    int column = 0;
    int row = 0;
    // The outermost ring counts as outside because NormalAt reads all four neighbours. With a side
    // of 448 the valid columns are 1 to 446; x = 10 gives 1.67 and so column 2.
    const bool inside = RoundToInt(point.x / gTerrainCellSize, column) &&
                        RoundToInt(point.z / gTerrainCellSize, row) && column >= 1 && column < mSide - 1 &&
                        row >= 1 && row < mSide - 1;
    if (outside) *outside = !inside;
    if (!inside) {
        if (normal) *normal = Vec3(0.0f, 1.0f, 0.0f);
        return 0.0f;
    }
    const int vertex = row * mSide + column;
    if (normal) *normal = NormalAt(vertex);
    return static_cast<float>(mHeights[static_cast<size_t>(vertex)]) * kRawToWorld;
}

// Takes the height differences across the vertex in x and z and pairs them with a constant upward
// part. Equal neighbours give (0, 96, 0), which normalizes to straight up, and the constant keeps
// the length above zero on any slope. On the outer ring the neighbour indices would run off the
// grid or wrap into another row.
Vec3 Terrain::NormalAt(int vertex) const {
    const auto h = [&](int i) { return static_cast<float>(mHeights[static_cast<size_t>(i)]); };
    Vec3 n(h(vertex - 1) - h(vertex + 1), static_cast<float>(kNormalRise), h(vertex - mSide) - h(vertex + mSide));
    n.Normalize();
    return n;
}

bool Terrain::FootprintRect(const BoundingBox& box, CellRect& out) const {
    const Vec3 lo = WorldToGrid(box.min);
    const Vec3 hi = WorldToGrid(box.max);
    const int x0 = TruncToInt(lo.x);
    const int z0 = TruncToInt(lo.z);
    // The clamps below need this to be at least 1, so the grid must have been sized before a
    // footprint is asked for.
    const int hi2 = mSide - 2;
    out.left = std::clamp(x0 - 1, 1, hi2);
    // The far edge is exclusive and comes from the box's size rather than its own position. A box
    // from x = 60 to 120 spans cells 10 to 20 and gives left 9 and right 21, a width of 12. A box
    // wholly off the lot has both edges clamped to the same limit and so ends up empty.
    out.right = std::clamp(x0 + TruncToInt(hi.x - lo.x) + 1, 1, hi2);
    out.top = std::clamp(z0 - 1, 1, hi2);
    out.bottom = std::clamp(z0 + TruncToInt(hi.z - lo.z) + 1, 1, hi2);
    if (out.right - out.left < 2 || out.bottom - out.top < 2) {
        out.SetEmpty();
        return false;
    }
    return true;
}

void Terrain::InvalidateRect(const CellRect* rect) {
    mDirty.Unite(rect ? *rect : mBoundsRect);
    mDirty.ClampTo(mBoundsRect);
}

void Terrain::InvalidateBox(const BoundingBox& box) {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    CellRect rect;
    if (terrain && terrain->FootprintRect(box, rect)) terrain->InvalidateRect(&rect);
}

void Terrain::EndEdit() {
    Object::EndEdit();
    // The whole grid is made dirty, not just the edited part, so the next rebuild sums every
    // modifier again.
    InvalidateRect(nullptr);
}

// Only the end point is reported back: a start outside the lot is clipped in a local copy and the
// caller is not told. When nothing is left, `to` and `moved` keep their old values.
bool Terrain::ClipSegment(const Vec3& from, Vec3& to, bool* moved) const {
    Vec3 a = from;
    Vec3 b = to;
    bool cut = false;
    if (!ClipSegmentByPlanes(a, b, mClipPlanes, 4, cut)) return false;
    const bool pulled = !(b == to);
    if (moved) *moved = pulled;
    to = b;
    return true;
}

void Terrain::SetSelected(bool on) { RemoveFlags(kFlagSelected); }

// ---------------------------------------------------------------------------------------------
// The rebuild and shading

void Terrain::Update() {
    // In realtime the dirty rectangle is kept rather than dropped, so pending edits are rebuilt by
    // the first update after it ends.
    if (gScene && gScene->IsRealtime()) return;
    if (!mDirty.IsEmpty()) Rebuild();
}

void Terrain::Rebuild() {
    if (!IsEditing()) MarkChanged();
    std::vector<Object*> candidates;
    if (gScene) {
        for (Object* o : gScene->GetObjectList().Objects()) {
            if (o != this && o->GetTerrainDelta()) candidates.push_back(o);
        }
    }
    // The dirty rectangle grows until no remaining modifier touches it, so overlapping
    // modifiers are always summed together.
    std::vector<Object*> contributors;
    bool moved = true;
    while (moved && !candidates.empty()) {
        moved = false;
        for (auto it = candidates.begin(); it != candidates.end();) {
            CellRect footprint;
            if (FootprintRect((*it)->GetBounds(), footprint) && footprint.Intersects(mDirty)) {
                // The whole footprint has to join the rectangle, because AddModifier later adds
                // over all of it: any cell not reset first would receive the same offsets twice.
                // Growing may bring in a modifier that was passed over earlier, hence another pass
                // until one adds nothing.
                mDirty.Unite(footprint);
                contributors.push_back(*it);
                it = candidates.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
    }
    // The order matters: reset before adding, and both before roughness, shades and bounds, which
    // are computed from the final heights. The dirty rectangle is emptied last because every step
    // up to there reads it.
    ResetRect(mDirty);
    for (Object* o : contributors) AddModifier(o);
    RefreshPatchRoughness(mDirty);
    UpdateShading(&mDirty);
    UpdateMinMax();
    mLastRebuilt = mDirty;
    mDirty.SetEmpty();
}

void Terrain::ResetRect(const CellRect& rect) {
    CellRect r = rect;
    r.ClampTo(mBoundsRect);
    for (int row = r.top; row < r.bottom; ++row) {
        const size_t at = static_cast<size_t>(row * mSide + r.left);
        std::copy(mBase.begin() + static_cast<std::ptrdiff_t>(at),
                  mBase.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(r.Width())),
                  mHeights.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void Terrain::AddModifier(Object* modifier) {
    CellRect fp;
    if (!modifier || !FootprintRect(modifier->GetBounds(), fp)) return;
    const std::int16_t* delta = modifier->GetTerrainDelta();
    if (!delta) return;
    // The footprint's width is also the row stride of the modifier's offsets. The modifier must
    // therefore have laid out its grid for exactly this clamped footprint, row by row; any other
    // size would shear the relief.
    const int width = fp.Width();
    for (int row = fp.top; row < fp.bottom; ++row) {
        const std::int16_t* in = delta + static_cast<std::ptrdiff_t>(row - fp.top) * width;
        std::int16_t* out = &mHeights[static_cast<size_t>(row * mSide + fp.left)];
        // Saturation happens after each modifier, not on the final sum, so order can matter at the
        // limits: 32000 + 1000 - 1000 ends at 31767, but 32000 - 1000 + 1000 at 32000.
        for (int c = 0; c < width; ++c) out[c] = SaturateToInt16(static_cast<std::int32_t>(out[c]) + in[c]);
    }
}

void Terrain::UpdateShading(const CellRect* rect) {
    if (mSide < 3) return;
    // Decided before the rectangle is widened and trimmed, since afterwards it would no longer
    // equal the full bounds.
    const bool whole = !rect || *rect == mBoundsRect;
    CellRect r = rect ? *rect : mBoundsRect;
    // A vertex's normal depends on its neighbours, so shades just outside the changed heights
    // change as well. The limits below then keep the loop off the outer ring, where NormalAt must
    // not be called.
    r.left -= 2;
    r.top -= 2;
    r.right += 2;
    r.bottom += 2;
    if (r.left < 2) r.left = 1;
    if (r.top < 2) r.top = 1;
    if (r.right >= mSide - 1) r.right = mSide - 1;
    if (r.bottom >= mSide - 1) r.bottom = mSide - 1;

    const TimeOfDayPreset& preset = gSettings ? gSettings->CurrentPreset() : AppSettings::DefaultPreset(1);
    const bool realtime = gScene && gScene->IsRealtime();
    // Outside realtime the light comes from straight above, so shades show only steepness. This is
    // why entering and leaving realtime both reshade the whole grid.
    const Vec3 light = realtime ? -preset.sunDirection : Vec3(0.0f, 1.0f, 0.0f);
    const float ambient = Luminance(preset.ambientColor.x, preset.ambientColor.y, preset.ambientColor.z);
    const float diffuse = Luminance(preset.sunColor.x, preset.sunColor.y, preset.sunColor.z);
    const auto shadeOf = [&](float lambert) {
        // Ground facing away from the light keeps the ambient part, and the sum is capped at full
        // brightness. For example, 0.5 with diffuse 0.8 and ambient 0.3 gives 0.7, stored as 178.
        return static_cast<std::uint8_t>(255.0f * std::min(1.0f, std::max(0.0f, lambert) * diffuse + ambient));
    };
    for (int row = r.top; row < r.bottom; ++row) {
        for (int column = r.left; column < r.right; ++column) {
            const int vertex = row * mSide + column;
            mShade[static_cast<size_t>(vertex)] = shadeOf(NormalAt(vertex).Dot(light));
        }
    }
    if (whole) {
        // The outer ring has no normals, so it takes the shade of level ground, whose dot product
        // with the light is simply light.y. The skirts get the same value, so the lot's rim and
        // the apron match in brightness.
        const std::uint8_t flat = shadeOf(light.y);
        for (int i = 0; i < mSide; ++i) {
            mShade[static_cast<size_t>(i)] = flat;
            mShade[static_cast<size_t>((mSide - 1) * mSide + i)] = flat;
            mShade[static_cast<size_t>(i * mSide)] = flat;
            mShade[static_cast<size_t>(i * mSide + mSide - 1)] = flat;
        }
        SetSkirtShade(flat);
    }
    // The patches refill with the new shades.
    ReleasePatchRect(PatchRectOfCells(r));
}

void Terrain::UpdateMinMax() {
    int lowest = 32000;
    int highest = -32000;
    // The whole grid is scanned even after a small rebuild, because the old extreme may have been
    // inside the rebuilt area and the new one can be anywhere.
    for (std::int16_t h : mHeights) {
        lowest = std::min<int>(lowest, h);
        highest = std::max<int>(highest, h);
    }
    mBox.min.y = static_cast<float>(lowest) * kRawToWorld;
    mBox.max.y = static_cast<float>(highest) * kRawToWorld;
}

// ---------------------------------------------------------------------------------------------
// Picking

bool Terrain::HitCell(HitQuery& query, const Vec3& origin, const Vec3& direction, float maxDistance,
                      int column, int row) const {
    // Cells of the outermost ring never hit: their outer vertices have no normal.
    if (column < 1 || row < 1 || column >= mSide - 2 || row >= mSide - 2) return false;
    const auto corner = [&](int c, int r) {
        return Vec3(static_cast<float>(c), static_cast<float>(RawHeight(c, r)) * kRawToWorld, static_cast<float>(r));
    };
    // The cell is split along the diagonal from its own vertex to the one a column and a row
    // further on; each entry is a column and row offset.
    const int tris[2][3][2] = {{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 1}, {1, 0}}};
    for (const auto& tri : tris) {
        const Vec3 a = corner(column + tri[0][0], row + tri[0][1]);
        const Vec3 b = corner(column + tri[1][0], row + tri[1][1]);
        const Vec3 c = corner(column + tri[2][0], row + tri[2][1]);
        Vec3 point;
        Vec2 uv;
        if (!IntersectRayTriangle(origin, direction, maxDistance, a, b, c, &point, &uv)) continue;
        Vec3 normal(0.0f, 0.0f, 0.0f);
        if (query.flags & kHitWantNormal) {
            const auto vertexNormal = [&](const Vec3& p) {
                // Corner coordinates in grid space are whole numbers, so the casts recover the
                // exact vertex index.
                return NormalAt(static_cast<int>(p.z) * mSide + static_cast<int>(p.x));
            };
            normal = vertexNormal(a) * (1.0f - uv.x - uv.y) + vertexNormal(b) * uv.x + vertexNormal(c) * uv.y;
            normal.Normalize();
        }
        const Vec3 world = GridToWorld(point);
        // The distance is measured again in world units: x and z are scaled down in grid space but
        // y is not, so lengths along the grid ray are not world lengths.
        query.AddHit(const_cast<Terrain*>(this), world, normal, query.from.Distance(world), -1, 0);
        return true;
    }
    return false;
}

void Terrain::HitTest(HitQuery& query) {
    if (mSide < 4 || !query.WantsObject(this, true, false)) return;
    Vec3 a = WorldToGrid(query.from);
    Vec3 b = WorldToGrid(query.to);
    Vec3 direction = b - a;
    const float maxDistance = direction.Normalize();
    if (!IsFiniteVec3(a) || !IsFiniteVec3(b) || !(maxDistance > 0.0f)) return;

    const auto cellOf = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1.0e8f, 1.0e8f))); };
    const int startColumn = cellOf(a.x);
    const int startRow = cellOf(a.z);
    // A segment within one cell, including a vertical one, is settled here. The walk below can
    // therefore rely on some horizontal movement.
    if (startColumn == cellOf(b.x) && startRow == cellOf(b.z)) {
        if (startColumn >= 0 && startRow >= 0 && startColumn + 1 < mSide && startRow + 1 < mSide) {
            HitCell(query, a, direction, maxDistance, startColumn, startRow);
        }
        return;
    }

    Vec3 from = a;
    Vec3 to = b;
    bool cut = false;
    // Clipping only shortens the range of cells to visit. The triangle tests still use the
    // unclipped start and length, so hits are judged against the original segment.
    if (!ClipSegmentByPlanes(from, to, mHitPlanes, 4, cut)) return;
    int column = cellOf(from.x);
    int row = cellOf(from.z);
    const int endColumn = cellOf(to.x);
    const int endRow = cellOf(to.z);
    const int stepX = direction.x > 0.0f ? 1 : -1;
    const int stepZ = direction.z > 0.0f ? 1 : -1;
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // tMaxX and tMaxZ are the distances along the ray to the next column and row border, and the
    // smaller one decides the step. From x = 10.25 with direction.x = 0.5 the border at 11 is 1.5
    // away, and each further column adds 2. An axis without movement gets infinity and is never
    // chosen.
    float tMaxX = direction.x != 0.0f ? ((stepX > 0 ? column + 1 : column) - from.x) / direction.x : kNever;
    float tMaxZ = direction.z != 0.0f ? ((stepZ > 0 ? row + 1 : row) - from.z) / direction.z : kNever;
    const float tDeltaX = direction.x != 0.0f ? std::fabs(1.0f / direction.x) : kNever;
    const float tDeltaZ = direction.z != 0.0f ? std::fabs(1.0f / direction.z) : kNever;
    // A straight walk needs at most about two sides' worth of steps; the limit ends the loop
    // should rounding carry it past the end cell.
    for (int steps = 0; steps <= 4 * mSide; ++steps) {
        if (column < 0 || row < 0 || column >= mSide - 1 || row >= mSide - 1) return;
        // Cells are visited in order from the start, so the first hit ends the search.
        if (HitCell(query, a, direction, maxDistance, column, row)) return;
        if (column == endColumn && row == endRow) return;
        if (tMaxX < tMaxZ) {
            column += stepX;
            tMaxX += tDeltaX;
        } else {
            row += stepZ;
            tMaxZ += tDeltaZ;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Persistence and textures

void Terrain::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("Texture", mTextureName);
}

void Terrain::Load(Persist& persist) {
    Object::Load(persist);
    std::string name;
    persist.ReadString("Texture", name, kDefaultTexture);
    SetGroundTextureName(render::SafeTextureName(name, kDefaultTexture, "Terrain"));
    // Base heights are never stored: the relief comes back from the modifiers.
    InitDefault();
    std::fill(mBase.begin(), mBase.end(), 0);
    // Needed because InitDefault leaves the dirty rectangle empty: without it the loaded modifiers
    // would not be summed into the flat grid on the next update.
    InvalidateRect(nullptr);
}

void Terrain::SetGroundTextureName(const std::string& name) {
    // The name is kept even when the fetch finds nothing, so FetchTextures can try again once a
    // device exists. The detail texture is cleared here because SetGroundTexture returns early on
    // null and would leave the old one paired with the new name.
    mTextureName = name;
    mGroundTexture.Clear();
    mDetailTexture.Clear();
    SetGroundTexture(FetchCachedTexture(name));
}

std::string Terrain::DetailTextureName(const std::string& groundName) {
    const PathParts parts = SplitPath(groundName);
    // For example, data\terrain\terrain5.jpg gives data\terrain\detail\terrain5~d.jpg.
    return parts.drive + parts.folder + "detail\\" + parts.name + "~d" + parts.extension;
}

void Terrain::SetGroundTexture(Resource* texture) {
    mGroundTexture.Set(texture);
    if (!texture) return;
    // The name follows the resource, so a texture set directly is also the one that gets saved and
    // whose detail texture is looked up.
    mTextureName = texture->Name();
    Resource* detail = FetchCachedTexture(DetailTextureName(mTextureName));
    mDetailTexture.Set(detail);
    // The ramp fades the detail out with distance; textures of the renderer only (the scene
    // model's tests run without one).
    if (detail && gDevice) static_cast<Texture*>(detail)->SetMipAlphaRamp();
    mFarDetailTexture.Set(FetchCachedTexture(kFarDetailTexture));
}

void Terrain::FetchTextures() {
    if (!gDevice) return;
    // Fetches only what is still absent, so repeated calls do not replace textures already held.
    if (!mGroundTexture && !mTextureName.empty()) SetGroundTexture(FetchCachedTexture(mTextureName));
    if (!mFarDetailTexture) mFarDetailTexture.Set(FetchCachedTexture(kFarDetailTexture));
    // A detail texture unloaded by the purge comes back without its ramp.
    if (auto* detail = mDetailTexture.As<Texture>(); detail && !(detail->Flags() & Texture::kAlphaRamped)) {
        detail->SetMipAlphaRamp();
    }
}
