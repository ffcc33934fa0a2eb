#pragma once

// The ground of every scene: a square grid of 16-bit heights (1/16 unit each) over the lot,
// with one brightness byte per vertex. The stored base heights are flat; every relief comes
// from the height modifiers, each of which contributes a grid of 16-bit offsets over the cells
// it covers (Object::GetTerrainDelta). The terrain keeps a dirty rectangle and, once per frame
// outside the walkthrough, rebuilds it: base heights, then every modifier that touches it,
// then shading. Other objects ask it for heights, normals, footprints and hits, and tell it
// which boxes became dirty.
//
// It is drawn as a grid of patches of 32 x 32 cells, each at one of three levels of detail
// (every 8th, 2nd or every vertex) chosen per frame; neighbours of different levels are
// stitched by seam strips, and the patch vertices live in small pools of vertex buffers reused
// least recently drawn first. A flat apron (the skirts) frames the lot out to the horizon. A
// baked lightmap, when there is one, is multiplied over the terrain and the regions drawn on it
// by a pass of its own (RenderTerrainLMap).

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/Ground.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/Matrix.h"
#include "app/math/Plane.h"
#include "platform/gpu/Gpu.h"
#include "render/TerrainLightSource.h"

class Device;
class Texture;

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

// The 16-byte position-and-colour vertex of the terrain's streams.
struct TerrainVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t colour = 0xFFFFFFFFu;  // 0xFF000000 + shade x 0x010101
};
static_assert(sizeof(TerrainVertex) == 16);

// The per-patch drawing state. 255 means none (level: culled).
struct TerrainPatch {
    std::uint8_t roughness = 0;    // the finest level the ground needs, 0..2
    std::uint8_t level = 255;      // the level of this frame
    std::uint8_t slot = 255;       // vertex buffer slot in the pool of `slotLevel`
    std::uint8_t slotLevel = 255;
    std::uint8_t drawn = 0;
};

// A fixed number of vertex buffers of one level of detail, shared by the patches: slots are
// taken from the free list first, then the least recently drawn slot is taken from its owner.
class PatchBufferPool {
public:
    static constexpr int kNoOwner = -1;

    // `slots` slots of `vertexCount` vertices; every slot free and unowned. Buffers are made
    // on first use.
    void Init(int slots, int vertexCount);
    // Drops every device buffer (the slots and their owners stay).
    void ReleaseBuffers();
    int SlotCount() const { return static_cast<int>(mOwners.size()); }
    int VertexCount() const { return mVertexCount; }

    // A slot for `patch`: the first free one (appended to the used list), else the least
    // recently drawn one, whose previous owner comes back in `previousOwner` (kNoOwner when
    // the slot was free). The taken slot keeps its place in the used list until Touch.
    int Acquire(int patch, int& previousOwner);
    // The slot goes back to the end of the free list.
    void Release(int slot);
    // Drawn now: the slot moves to the recent end of the used list.
    void Touch(int slot);
    int Owner(int slot) const { return mOwners[static_cast<size_t>(slot)]; }
    // The slot's buffer, made through the device on first use; null when it cannot be made.
    gpu::VertexBuffer* Buffer(int slot);

    const std::list<int>& FreeList() const { return mFree; }
    const std::list<int>& UsedList() const { return mUsed; }

private:
    int mVertexCount = 0;
    std::vector<int> mOwners;
    std::vector<gpu::Ref<gpu::VertexBuffer>> mBuffers;
    std::list<int> mFree;
    std::list<int> mUsed;
    std::vector<std::list<int>::iterator> mUsedAt;  // valid while the slot is used
    std::vector<bool> mInUse;
};

struct TimeOfDayPreset;

// The sun and sky of a time of day without shadows: ambient plus the sun's colour by the
// ground's slope toward it, as lightmap texels. What a scene's terrain lightmap holds until
// the lightmap builder bakes shadows into it.
class TerrainSunLight final : public TerrainLightSource {
public:
    explicit TerrainSunLight(const TimeOfDayPreset& preset);
    std::uint32_t LightVertex(const Vec3& position, const Vec3& normal) override;

private:
    Vec3 mToSun;
    Vec3 mAmbient;
    Vec3 mSun;
};

class Terrain : public Ground {
public:
    static constexpr int sClassKey = kClassTerrain;
    static constexpr float kDefaultWorldSize = 2688.0f;
    static constexpr float kExtentHeight = 2400.0f;
    static constexpr int kPatchSize = 32;
    static constexpr float kRawToWorld = 0.0625f;
    static constexpr const char* kDefaultTexture = "data\\terrain\\terrain5.jpg";
    static constexpr const char* kCompassTexture = "data\\ui\\compass2.tga";
    static constexpr const char* kFarDetailTexture = "data\\default\\default_far_detail.jpg";

    // Levels of detail: every 8th, 2nd or every vertex of a patch.
    static constexpr int kLevelCount = 3;
    static constexpr int kLevelWidth[kLevelCount] = {5, 17, 33};
    static constexpr int kLevelStep[kLevelCount] = {8, 2, 1};
    static constexpr int kPoolSlots[kLevelCount] = {196, 196, 64};
    // The index lists: 0 level 0; 1 and 2 level 1 whole and inner; 3..10 its seams; 11 and 12
    // level 2 whole and inner; 13..24 its seams.
    static constexpr int kIndexListCount = 25;
    // Realtime: beyond these squared distances from the eye a patch drops a level.
    static constexpr float kLevelDistanceSq[kLevelCount] = {1440000.0f, 810000.0f, 360000.0f};
    static constexpr std::uint32_t kGridColour = 0xC0B8DBFEu;
    static constexpr float kSkirtReach = 24000.0f;

    // Per-frame statistics of the drawing.
    struct DrawCounters {
        int patchesDrawn = 0;
        int bufferHits = 0;
        int bufferFills = 0;
    };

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
    void Render(RenderContext& rc) override;
    void ClearLightmap() override;
    void AddToLightmap(LightmapContext& context) override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;

    // Makes this the scene's terrain on the standard 2688 x 2688 lot and adds its lightmap
    // object to the scene.
    void InitDefault() override;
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
    void InvalidateRect(const CellRect* rect) override;
    // The scene terrain's footprint of the box, made dirty; nothing without a terrain or for
    // an empty footprint.
    static void InvalidateBox(const BoundingBox& box);
    // Clips the segment to the lot; false when nothing is left. The end is written back and
    // `moved` set when it had to be pulled in.
    bool ClipSegment(const Vec3& from, Vec3& to, bool* moved) const override;
    // The ground texture (and its detail texture "<folder>detail\<name>~d<ext>", given the
    // mip alpha ramp, and the far detail).
    void SetGroundTexture(Resource* texture) override;
    void SetGroundTextureName(const std::string& name);
    const std::string& GroundTextureName() const { return mTextureName; }
    Resource* GroundTexture() const { return mGroundTexture.Get(); }
    Resource* DetailTexture() const { return mDetailTexture.Get(); }
    Resource* FarDetailTexture() const { return mFarDetailTexture.Get(); }
    static std::string DetailTextureName(const std::string& groundName);

    // Drawing ----------------------------------------------------------------------------------
    // The patches the box touches, drawn with the region shader: ground texture `tex0` and
    // mask `tex2` from the caller, with the levels Render chose this frame.
    void DrawMasked(RenderContext& rc, const BoundingBox& box, Texture* tex0, Texture* tex2, const Matrix& worldToUV,
                    const Matrix& worldToMaskUV);
    void DrawPatches(RenderContext& rc, const CellRect& patches, bool clearDrawn);
    // True when it drew the patch now.
    bool DrawPatch(RenderContext& rc, int a, int b, bool cachedOnly);
    void ChoosePatchLevel(RenderContext& rc, int a, int b);
    void FillPatchVertices(gpu::VertexBuffer* buffer, int a, int b, int level);
    void AcquirePatchBuffer(int patch);
    void ReleasePatchBuffer(int patch);
    void UpdatePatchRoughness(int a, int b);
    void RefreshPatchRoughness(const CellRect& cells);
    // The patches holding the cells (one ring wider), as a patch rectangle.
    CellRect PatchRectOfCells(const CellRect& cells) const;
    CellRect PatchRectOfBox(const BoundingBox& box) const;
    void BuildSkirts();
    void DrawSkirts(RenderContext& rc);
    void DrawGrid(RenderContext& rc, const Vec3& min, const Vec3& max, float spacing, std::uint32_t colour);
    // The index list a patch draws: its main list and, per side (0 row + 1, 1 row - 1,
    // 2 column - 1, 3 column + 1), its seam (-1 for none).
    struct PatchLists {
        int main = 0;
        int seams[4] = {-1, -1, -1, -1};
    };
    PatchLists ListsForPatch(int a, int b) const;
    static int IndexCount(int list);

    int PatchesX() const { return mPatchesX; }
    int PatchesZ() const { return mPatchesZ; }
    TerrainPatch& Patch(int a, int b) { return mPatches[static_cast<size_t>(b * mPatchesX + a)]; }
    const TerrainPatch& Patch(int a, int b) const { return mPatches[static_cast<size_t>(b * mPatchesX + a)]; }
    const std::vector<TerrainPatch>& Patches() const { return mPatches; }
    const PatchBufferPool& Pool(int level) const { return mPools[level]; }
    const DrawCounters& Counters() const { return mCounters; }
    const std::array<TerrainVertex, 16>& Skirt(int side) const { return mSkirts[static_cast<size_t>(side)]; }
    const Matrix& GroundUV() const { return mGroundUV; }
    const Matrix& DetailUV() const { return mDetailUV; }
    const Matrix& LightmapUV() const { return mLightmapUV; }
    // Gives back every device buffer (they are made again when next drawn).
    void ReleaseDrawingData();

    // The lightmap -----------------------------------------------------------------------------
    // Size (texels a side) and dilation passes for a shadow quality.
    static void LightmapSize(int shadowQuality, int& size, int& passes);
    // Bakes the lightmap of the current heights with the light source (its lights selected for
    // the terrain's box): a new texture of the quality's size over the whole lot, dilated, and
    // every vertex shade full.
    void BakeLightmap(TerrainLightSource& light, int shadowQuality);
    // Draws the lightmap over what the terrain and the regions drew this frame.
    void DrawLightmapPass(RenderContext& rc);
    Resource* Lightmap() const { return mLightmap.Get(); }
    void SetLightmap(Resource* texture) { mLightmap.Set(texture); }
    // "data\<scene>_lmap.bmp" and, where the saver package writer puts it,
    // "saver\temp\data\<scene>_lmap.bmp" (a tool may name another folder).
    static std::string LightmapFileName(const std::string& sceneName);
    static std::string LightmapSavePath(const std::string& sceneName);
    static void SetLightmapSaveFolder(const std::string& folder);
    static const std::string& LightmapSaveFolder();
    // Every vertex shade full: the lightmap carries the light.
    void SetFullShades();

    // The rebuild of the dirty rectangle and its parts.
    void Rebuild();
    void UpdateShading(const CellRect* rect);
    void UpdateMinMax();
    // Adds the modifier's offsets over its footprint, saturating.
    void AddModifier(Object* modifier);
    void ResetRect(const CellRect& rect);

    int Side() const { return mSide; }
    const Vec3& Extent() const override { return mExtent; }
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
    // Makes the index lists and skirt buffers for the current device when it changed; false
    // without a device.
    bool PrepareDrawing();
    void BuildIndexLists();
    void UploadSkirts();
    // Textures named before a device existed are fetched when drawing starts.
    void FetchTextures();
    void SetSkirtShade(std::uint8_t shade);
    void ReleasePatchRect(const CellRect& patches);
    void DrawList(int list, int vertexCount);
    void SweepPatches(RenderContext& rc, const CellRect& patches, bool cachedOnly, bool resetDrawn);

    Matrix mIdentity;
    std::string mTextureName = kDefaultTexture;
    ResourceRef mGroundTexture;
    ResourceRef mDetailTexture;
    ResourceRef mFarDetailTexture;
    ResourceRef mCompassTexture;
    ResourceRef mLightmap;
    Matrix mGroundUV;
    Matrix mDetailUV;
    Matrix mLightmapUV;
    int mPatchesX = 0;
    int mPatchesZ = 0;
    std::vector<TerrainPatch> mPatches;
    PatchBufferPool mPools[kLevelCount];
    gpu::Ref<gpu::IndexBuffer> mIndexLists[kIndexListCount];
    std::array<std::array<TerrainVertex, 16>, 4> mSkirts{};
    gpu::Ref<gpu::VertexBuffer> mSkirtBuffers[4];
    gpu::Ref<gpu::IndexBuffer> mSkirtIndices;
    bool mSkirtsDirty = true;
    // The device the buffers were made with: another device means making them again.
    Device* mDrawDevice = nullptr;
    gpu::Device* mDrawGpuDevice = nullptr;
    DrawCounters mCounters;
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

class LightmapBuilder;

// The terrain's part in the lightmap bake: its lightmap's texels counted in the second
// counting pass, baked in the lighting pass.
void LightmapTerrainPass(Terrain& terrain, LightmapBuilder& builder);
