#pragma once

// The ground of every scene: a square grid of 16-bit heights (1/16 unit each) over the lot,
// with one brightness byte per vertex. The stored base heights are flat; every relief comes
// from the height modifiers, each of which contributes a grid of 16-bit offsets over the cells
// it covers (Object::GetTerrainDelta). The terrain keeps a dirty rectangle and, once per frame
// outside the walkthrough, rebuilds it: base heights, then every modifier that touches it,
// then shading. Other objects ask it for heights, normals, footprints and hits, and tell it
// which boxes became dirty. Its drawing comes with the terrain renderer.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/Plane.h"

// World units (inches) per grid cell: a constant.
inline constexpr float gTerrainCellSize = 6.0f;
extern float gTerrainInvCellSize;

// Grid space counts cells in x and z; y stays in world units.
inline Vec3 WorldToGrid(const Vec3& p) { return Vec3(p.x * gTerrainInvCellSize, p.y, p.z * gTerrainInvCellSize); }
inline Vec3 GridToWorld(const Vec3& p) { return Vec3(p.x * gTerrainCellSize, p.y, p.z * gTerrainCellSize); }

// Heights and offsets are sums of 16-bit values; every conversion into 16 bits goes through
// these, which saturate instead of wrapping.
std::int16_t SaturateToInt16(std::int32_t value);
// World height (units) to raw 1/16 units, rounded to nearest and saturated; NaN gives 0.
std::int16_t HeightToRaw(float worldHeight);

// A half-open cell rectangle: [left, right) x [top, bottom), x columns and z rows.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void SetEmpty() { *this = CellRect(); }
    bool Intersects(const CellRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The smallest rectangle holding both; an empty one counts as nothing.
    void Unite(const CellRect& o);
    // The common part with `bounds` (empty when they do not meet).
    void ClampTo(const CellRect& bounds);
    bool operator==(const CellRect&) const = default;
};

class Terrain : public Object {
public:
    static constexpr int sClassKey = kClassTerrain;
    static constexpr float kDefaultWorldSize = 2688.0f;
    static constexpr float kExtentHeight = 2400.0f;
    static constexpr int kPatchSize = 32;
    static constexpr float kRawToWorld = 0.0625f;
    static constexpr const char* kDefaultTexture = "data\\terrain\\terrain5.jpg";

    Terrain(int index, std::uint32_t magic);
    ~Terrain() override;

    TW_OBJECT_CLASS(Object, "Terrain")
    bool IsTerrain() const override { return true; }
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    int GetUpdateOrder() const override { return 1; }
    int GetRenderPriority() const override { return 0x2000000; }
    const BoundingBox& GetBounds() override { return mBox; }
    void StartRealtime() override { UpdateShading(nullptr); }
    void StopRealtime() override { UpdateShading(nullptr); }
    // The terrain is never selected.
    void SetSelected(bool on) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mIdentity; }
    void SetMatrix(const Matrix& m) override {}

    // Makes this the scene's terrain on the standard 2688 x 2688 lot and adds its lightmap
    // object to the scene.
    void InitDefault();
    // Side = world size in cells brought to the nearest multiple of 32 (both axes take x).
    // Heights are allocated flat, shades full.
    void SetGridSize(float sizeX, float sizeZ);
    static int GridSideFor(float sizeX);

    // The nearest vertex's height (no interpolation); on the outermost ring or off the lot
    // 0 with normal (0, 1, 0) and `outside` set.
    float HeightAt(const Vec3& point, Vec3* normal = nullptr, bool* outside = nullptr) const;
    // The vertex normal from its four neighbours; the vertex must not lie on the outer ring.
    Vec3 NormalAt(int vertex) const;
    // The cells a world box covers, held to [1, side - 2]; false (and empty) when narrower
    // than two cells either way.
    bool FootprintRect(const BoundingBox& box, CellRect& out) const;
    // Unites the rectangle (null: the whole grid) into the dirty rectangle.
    void InvalidateRect(const CellRect* rect);
    // The scene terrain's footprint of the box, made dirty; nothing without a terrain or for
    // an empty footprint.
    static void InvalidateBox(const BoundingBox& box);
    // Clips the segment to the lot; false when nothing is left. The end is written back and
    // `moved` set when it had to be pulled in.
    bool ClipSegment(const Vec3& from, Vec3& to, bool* moved) const;
    // The ground texture (and its detail texture "<folder>detail\<name>~d<ext>").
    void SetGroundTexture(Resource* texture);
    void SetGroundTextureName(const std::string& name);
    const std::string& GroundTextureName() const { return mTextureName; }
    Resource* GroundTexture() const { return mGroundTexture.Get(); }
    Resource* DetailTexture() const { return mDetailTexture.Get(); }

    // The rebuild of the dirty rectangle and its parts.
    void Rebuild();
    void UpdateShading(const CellRect* rect);
    void UpdateMinMax();
    // Adds the modifier's offsets over its footprint, saturating.
    void AddModifier(Object* modifier);
    void ResetRect(const CellRect& rect);

    int Side() const { return mSide; }
    const Vec3& Extent() const { return mExtent; }
    const CellRect& BoundsRect() const { return mBoundsRect; }
    const CellRect& DirtyRect() const { return mDirty; }
    const CellRect& LastRebuiltRect() const { return mLastRebuilt; }
    const std::vector<std::int16_t>& Heights() const { return mHeights; }
    std::vector<std::int16_t>& BaseHeights() { return mBase; }
    const std::vector<std::uint8_t>& Shades() const { return mShade; }
    std::int16_t RawHeight(int column, int row) const { return mHeights[static_cast<size_t>(row * mSide + column)]; }

private:
    bool HitCell(HitQuery& query, const Vec3& origin, const Vec3& direction, float maxDistance, int column,
                 int row) const;

    Matrix mIdentity;
    std::string mTextureName = kDefaultTexture;
    ResourceRef mGroundTexture;
    ResourceRef mDetailTexture;
    int mSide = 0;
    std::vector<std::int16_t> mHeights;
    std::vector<std::int16_t> mBase;
    std::vector<std::uint8_t> mShade;
    BoundingBox mBox;
    Vec3 mExtent;
    CellRect mBoundsRect;
    CellRect mDirty;
    CellRect mLastRebuilt;
    Plane mHitPlanes[4];
    Plane mClipPlanes[4];
};
