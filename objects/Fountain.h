#pragma once

// A placed model that throws water: its "fx_" marker nodes become spray meshes (a bell or a
// trumpet of water falling around the marker, or a sheet running down onto what lies below),
// ripple emitters, bird perches or named effects of the effect library. In the walkthrough
// the sprays are animated by WaterWaves every drawn frame, splash where they land and start
// ripples on pond and stream water, and the fountain plays its sound.
//
// The fountain rebuilds lazily: adding it to the scene, ending an edit, moving it and leaving
// the walkthrough only mark a rebuild, which the next Update makes. PrepareRealtime rebuilds
// at once, so that the realtime sprays, effects and sound exist before the first frame.

#include <memory>
#include <string>
#include <vector>

#include "objects/Accessory.h"
#include "terrain/water/WaterWaves.h"

class Mesh;
class ModelNode;

class Fountain : public Accessory {
public:
    static constexpr int sClassKey = kClassFountain;
    static constexpr const char* kDefaultModel = "data\\fountain\\bell.ism";
    static constexpr const char* kModelFolder = "data\\fountain\\";
    static constexpr const char* kBumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr const char* kMaskTexture = "data\\fountain\\waterbreakup_mask.tga";
    static constexpr const char* kScrollTexture = "data\\fountain\\waterbreakup_scroll.tga";
    static constexpr const char* kSoundEffect = "sound_waterfall_slow";
    static constexpr const char* kSplashEffect = "fountain_spray_sm";
    static constexpr int kPropIdTitle = 14;
    // A model whose lowest point lies below this height (model units) floats on water.
    static constexpr float kOnWaterHeight = 12.0f;

    enum SprayType : int { kBell = 0, kTrumpet = 1, kSheet = 2 };

    // One animated spray mesh of the walkthrough; the mesh belongs to the model.
    struct SprayRecord {
        int type = kBell;
        WaterWaves waves;
    };

    Fountain(int index, std::uint32_t magic);
    ~Fountain() override;

    TW_OBJECT_CLASS(Accessory, "Fountain")

    void Render(RenderContext& rc) override;
    // Rebuilds when the terrain changed this frame, or when a rebuild is pending and the
    // fountain is not being edited.
    void Update() override;
    // The spray material's hook: the break-up textures and the water's alpha.
    void OnDrawMaterial(RenderContext& rc, Material& material) override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    int GetUpdateOrder() const override { return 21; }
    void OnAddedToScene() override { mRebuildPending = true; }
    void OnRemovedFromScene() override;
    void PrepareRealtime() override;
    void StopRealtime() override { mRebuildPending = true; }
    void BeginEdit(int kind) override;
    void EndEdit() override;
    void GetProps(PropList& list) override;
    void UpdateTransform() override;
    float GroundHeight(bool includeWater) override { return Accessory::GroundHeight(mOnWater); }
    // The base, then whether the model's lowest point (unplaced) lies below 12 units.
    void SetModel(const std::string& path) override;

    // The add tool's entry: placed level, natural size, then built.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation);
    // Frees the sprays and effects and makes them again from the model's markers.
    void Rebuild();

    float FlowRate() const { return mFlowRate; }
    void SetFlowRate(float value) { mFlowRate = value; }
    float Transparency() const { return mTransparency; }
    void SetTransparency(float percent) { mTransparency = percent; }
    float SpraySize() const { return mSpraySize; }
    void SetSpraySize(float percent) { mSpraySize = percent; }
    float SprayDensity() const { return mSprayDensity; }
    void SetSprayDensity(float percent) { mSprayDensity = percent; }
    int SoundVolume() const { return mSoundVolume; }
    void SetSoundVolume(int percent) { mSoundVolume = percent; }
    bool OnWater() const { return mOnWater; }
    bool RebuildPending() const { return mRebuildPending; }
    const std::vector<std::unique_ptr<SprayRecord>>& Sprays() const { return mSprays; }

    // The two wave layers of a spray type at a flow rate: each value runs from its low-flow
    // value at flow 10 and below to its high-flow value at 100 and above.
    static void SprayLayers(int type, float flowRate, WaveLayer& a, WaveLayer& b);
    // The factor a marker's particle effect is scaled by: the largest axis ratio of size to
    // model size (axes where the model is flat are skipped; 1 when all are), times the flow's
    // share.
    static float EffectScale(const Vec3& size, const Vec3& modelSize, float flowRate);

    static PropList& PropertyTable();
    static void InitClass();

private:
    struct SprayBuilder;

    void FreeSprays();
    void HandleMarker(ModelNode* node, const Matrix& world, bool buildSheets, bool realtime);
    void BuildSpray(int type, ModelNode* marker, const Vec3& centre, bool realtime);
    void StartMarkerRipple(const Vec3& centre);
    void ScaleMarkerEffect(class Effect* effect);

    float mFlowRate = 20.0f;
    float mTransparency = 10.0f;
    float mSpraySize = 50.0f;
    float mSprayDensity = 50.0f;
    int mSoundVolume = 100;
    std::vector<std::unique_ptr<SprayRecord>> mSprays;
    ResourceRef mBumpTexture;
    ResourceRef mMaskTexture;
    ResourceRef mScrollTexture;
    bool mRebuildPending = true;
    bool mOnWater = true;
};
