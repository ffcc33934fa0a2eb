#pragma once

// A rock model whose marker nodes describe water: four corners per falling sheet
// ("fx_wfall<sheet>_<corner>"), pool meshes ("fx_pool") and bird perches ("fx_bird"). In the
// walk each complete sheet becomes a generated mesh running from its top edge to its bottom
// edge over the rock and the ground, falling freely over drops, splashing where it lands and
// rippling the water it runs into; each pool becomes water cut to its mesh, and the falling
// water is heard. Outside the walk the model shows as it is (its markers are hidden).

#include <memory>
#include <string>
#include <vector>

#include "objects/Accessory.h"
#include "terrain/water/WaterSurface.h"
#include "terrain/water/WaterWaves.h"
#include "terrain/water/WaterfallPool.h"

class Effect;
class ModelNode;

class Waterfall : public Accessory, public WaterOwner {
public:
    static constexpr int sClassKey = kClassWaterfall;
    static constexpr const char* kDefaultModel = "data\\waterfall\\waterfall1.ism";
    static constexpr const char* kModelFolder = "data\\waterfall\\";
    static constexpr int kPropIdWaterfallTitle = 14;

    Waterfall(int index, std::uint32_t magic);
    ~Waterfall() override;

    TW_OBJECT_CLASS(Accessory, "Waterfall")

    void Render(RenderContext& rc) override;
    // Rebuilt in the frame the terrain changed, or when a rebuild is pending.
    void Update() override;
    void Load(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    int GetUpdateOrder() const override { return 20; }
    void OnAddedToScene() override { mRebuildPending = true; }
    void OnRemovedFromScene() override;
    void PrepareRealtime() override;
    void StopRealtime() override { mRebuildPending = true; }
    void BeginEdit(int kind) override;
    void EndEdit() override;
    void GetProps(PropList& list) override;
    void UpdateTransform() override;

    // The Add tool's creation: placed at the ground point with the model's own size.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation);
    // WaterOwner: the pools' surfaces; a ripple on the first pool whose grid holds the point
    // (null when none does).
    WaterSurface* FindWaterSurface(std::uint32_t generation) override;
    WaterRippleEmitter* CreateRipple(const Vec3& point, float strength, float rate, Object* owner) override;

    // Markers, sheets, pools, spray and sound again (only the bare model outside the walk).
    void Rebuild();

    bool RebuildPending() const { return mRebuildPending; }
    const std::vector<std::unique_ptr<WaterfallPool>>& Pools() const { return mPools; }
    // The generated sheet nodes under the model's root, in sheet order.
    const std::vector<ModelNode*>& SheetNodes() const { return mSheetNodes; }
    float FlowRate() const { return mFlowRate; }
    static constexpr const char* kBumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr WaveLayer kLayerA{1.0f, 0.5f, 0.6f, 4.0f};
    static constexpr WaveLayer kLayerB{2.5f, 4.5f, 2.0f, 1.0f};

    static PropList& PropertyTable();
    static void InitClass();

private:
    void BuildSheet(int sheet, const std::vector<Vec3>& corners);
    bool Splash(const Vec3& point);

    float mFlowRate = 30.0f;
    float mTransparency = 10.0f;
    float mSpraySize = 50.0f;
    float mSprayDensity = 50.0f;
    std::vector<std::unique_ptr<WaterfallPool>> mPools;
    std::vector<ModelNode*> mSheetNodes;
    // One animation per sheet node, in the same order (walk only).
    std::vector<std::unique_ptr<WaterWaves>> mSheets;
    ResourceRef mBumpTexture;
    bool mRebuildPending = true;
};
