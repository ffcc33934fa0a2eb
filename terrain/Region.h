#pragma once

// An area of ground drawn with its own texture (a lawn, a bed, a patio) inside a closed
// outline. It has no geometry of its own: its texture is painted over the terrain's patches
// through a soft-edged mask (RegionMask), so it follows every bump of the ground. It may also
// raise or lower the ground inside its outline (the topology height), rising smoothly from its
// edge: then it is a terrain modifier, with an offset grid over its footprint.
//
// Regions overlap by render priority, from kFirstPriority up: a larger one draws later, on
// top. The priority band lies between the terrain (which chooses its patch levels first) and
// the lightmap pass (which must multiply over every region); RegionOrderCmd renumbers it.
//
// Path, and later the water features, derive from it: they supply their own outline, rebuild
// and ground drawing through the virtual operations below and keep everything else.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Polyline.h"
#include "app/Resource.h"
#include "app/Shape.h"
#include "terrain/RegionMask.h"

class RenderContext;
class Texture;

class Region : public Object {
public:
    static constexpr int sClassKey = kClassRegion;
    // The region family's render priorities: a new region starts at kNewPriority and takes
    // the top; RegionOrderCmd numbers from kFirstPriority; nothing leaves the band.
    static constexpr std::uint32_t kFirstPriority = 0x3000001u;
    static constexpr std::uint32_t kLastPriority = 0x3FFFFFFu;
    static constexpr std::uint32_t kNewPriority = 0x37FFFFFu;
    static constexpr float kGroundTile = 36.0f;          // units a tile of the ground texture covers
    static constexpr float kPickHeight = 1200.0f;        // the bounds are tested from -this to +this
    static constexpr float kDeadBand = 12.0f;            // 2 cells: no rise this close to the edge
    static constexpr float kProfileExponent = 2.4f;
    static constexpr int kEditSmoothing = 1;
    static constexpr int kFinalSmoothing = 8;
    static constexpr int kFinalBlurs = 4;
    static constexpr float kHeightEpsilon = 1e-6f;
    static constexpr const char* kDefaultTexture = "data\\region\\grass13.jpg";
    static constexpr const char* kGrassTexture = "data\\region\\grass_shell.tga";

    // Rebuild modes: the terrain changed under it, changed, only moved, full (after an edit).
    enum RebuildMode : int { kRebuildTerrain = 0, kRebuildChanged = 1, kRebuildMoved = 2, kRebuildFull = 3 };

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdTexture = 4,
        kPropIdHeight = 5,
        kPropIdEditPoints = 6,
        kPropIdSharpness = 7,
    };

    Region(int index, std::uint32_t magic);
    ~Region() override;

    TW_OBJECT_CLASS(Object, "Region")

    // Control / Object ---------------------------------------------------------------------
    // Draws through RenderGround, so each kind of region draws its own way.
    void Render(RenderContext& rc) override;
    // A terrain that changed this frame re-drapes the outline.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Picks by screen point only (caller value 1): the ground inside the outline.
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    int GetRenderPriority() const override { return static_cast<int>(mRenderPriority); }
    const BoundingBox& GetBounds() override { return mBounds; }
    void OnAddedToScene() override { InvalidateTerrainIfRaised(); }
    void OnRemovedFromScene() override { InvalidateTerrainIfRaised(); }
    const std::int16_t* GetTerrainDelta() override;
    // Drags and property edits (and moves of a raised region) hold the terrain in an edit
    // bracket too, so that it rebuilds once, at the end.
    void BeginEdit(int kind) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // A pure translation keeps the offset grid and the mask.
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The region family's own operations, in this order ------------------------------------
    // Re-drapes, and per mode refreshes bounds, terrain, offset grid and mask.
    virtual void Rebuild(int mode);
    // The outline polygon (closed, world points) of the footprint, mask, offset grid and picks.
    virtual Polyline GetOutline();
    // The ground texture by name through the texture cache; the empty name means none.
    virtual void SetGroundTexture(const std::string& name);
    // True when it drew.
    virtual bool RenderGround(RenderContext& rc);
    // The offset grid over the footprint from the topology height (none at height 0).
    virtual void BuildTerrainDelta();
    // Bounds and mask UV matrix from the outline.
    virtual void UpdateBounds();

    // Placement ----------------------------------------------------------------------------
    // The region tool's placement: the closed outline through the points (world positions)
    // with one corner value (0..1) each, on top of every other region.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues);
    // Takes the priority above every region of the scene (and its own), held to the band.
    void TakeTopPriority();
    // Held to the band.
    void SetRenderPriority(std::uint32_t priority);
    static std::uint32_t ClampPriority(std::uint32_t priority);

    float TopologyHeight() const { return mTopologyHeight; }
    // Applies like the panel's height row (a non-number reads as 0).
    void SetTopologyHeight(float height);
    const std::string& GroundTextureName() const { return mTextureName; }
    Resource* GroundTexture() const { return mGroundTexture.Get(); }
    RegionMask& Mask() { return mMask; }
    const Matrix& GroundUV() const { return mGroundUV; }
    const Matrix& MaskUV() const { return mMaskUV; }
    bool HasTerrainEdit() const { return mTerrainEdit; }
    // The cached offset grid (empty when none) and its size in cells.
    const std::vector<std::int16_t>& OffsetGrid() const { return mOffsets; }
    int OffsetWidth() const { return mOffsetWidth; }
    int OffsetHeight() const { return mOffsetHeight; }

    // Offset of one cell: d from the edge, dmax the largest inside, h the topology height.
    // 0 within the dead band; saturated to 16 bits; 0 for anything that is not a number.
    static std::int16_t ProfileOffset(float d, float dmax, float height);

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();
    // The table's rows, made once; registered as the class defaults by InitClass alone, so
    // that a subclass may build on them before the region class is initialised.
    static void FillPropertyTable();

protected:
    // The material row (id 4) with a texture name.
    static PropEntry TextureRow(const std::string& name);
    // Region's rows after a title (ids 3 to 7), with the current values.
    void AppendRegionRows(PropList& list);
    // Applies ids 4, 5 and 7; false for other ids.
    bool SetRegionProperty(int id, const std::string& text, const PropRawValues* raw);
    bool GetRegionProperty(int id, std::string& text, PropRawValues* raw);
    void InvalidateTerrainIfRaised();
    bool IsRaised() const;
    // Whether the query's ray meets the bounds stretched to -kPickHeight..kPickHeight (false
    // without bounds): the cheap test before a pick looks at the outline or the water.
    bool RayMeetsPickBox(const HitQuery& query) const;
    // Stores the topology height without a rebuild, for a placement that rebuilds once itself
    // (a non-number stores 0).
    void StoreTopologyHeight(float height) { mTopologyHeight = std::isfinite(height) ? height : 0.0f; }
    // Right after the outline was read from a file, before the rebuild: a region's outline is
    // closed whatever the file says.
    virtual void AfterShapeLoad() { mShape.SetClosed(true); }
    // The shared tail of every rebuild: terrain, bounds, grid and mask (Rebuild's steps 3-8).
    void RebuildArea(int mode);

    Shape mShape;

private:
    void FetchGroundTexture();

    Matrix mGroundUV;
    Matrix mMaskUV;
    BoundingBox mBounds;
    RegionMask mMask;
    std::uint32_t mRenderPriority = kNewPriority;
    std::string mTextureName;
    ResourceRef mGroundTexture;
    std::vector<std::int16_t> mOffsets;
    int mOffsetWidth = 0;
    int mOffsetHeight = 0;
    float mTopologyHeight = 0.0f;
    bool mTerrainEdit = false;
};
