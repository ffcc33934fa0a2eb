#pragma once

// An excavated pond: a closed outline that digs the ground down by its water depth (a negative
// topology height), lines the hole with its ground texture, lays rocks along the shore where
// the outline's rock flag (data channel 0, one value per control point, for the segment that
// starts there) is set, and fills the hole with a rippling WaterSurface one unit below its
// lowest rim point. Outline, draping, the terrain cut, the draw order and the ground mask are
// the region's.
//
// Outside realtime the water is a 16 x 16 sheet that is drawn but not simulated; realtime
// preparation rebuilds it at full size. The fish live only during the walkthrough, made and
// driven through the PondLife hooks below, which the wildlife installs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "terrain/Region.h"
#include "terrain/water/WaterRipple.h"
#include "terrain/water/WaterSurface.h"

class Model;
class Texture;

// What the pond needs of its fish and fish food, installed by the wildlife; every missing
// entry does nothing. The pond owns the handle `create` answers and gives it back to
// `destroy`.
struct PondLifeHooks {
    void* (*create)(class Pond* pond) = nullptr;  // a new PondLife with its fish spawned
    void (*destroy)(void* life) = nullptr;
    void (*update)(void* life) = nullptr;
    void (*renderFish)(void* life, RenderContext& rc) = nullptr;
};

class Pond : public Region, public WaterOwner {
public:
    static constexpr int sClassKey = kClassPond;
    static constexpr int kRockChannel = 0;
    static constexpr float kDefaultRockSize = 18.0f;
    static constexpr float kDefaultDepth = 24.0f;
    static constexpr float kDefaultTransparency = 40.0f;
    // Water vertices lie about this far apart in realtime, between these counts per side.
    static constexpr float kWaterSpacing = 4.0f;
    static constexpr int kMinWaterSize = 16;
    static constexpr int kMaxWaterSize = 180;
    static constexpr float kTextureTile = 48.0f;
    static constexpr float kNoRim = 9999999.0f;
    static constexpr const char* kLinerTexture = "data\\region\\stone14.jpg";
    static constexpr const char* kRockTexture = "data\\rock\\rock30.jpg";

    enum PropId : int {
        kPropIdTitle = 8,
        kPropIdDepth = 9,
        kPropIdRockTexture = 10,
        kPropIdRockSize = 11,
        kPropIdRockSmooth = 12,
        kPropIdRockBorder = 13,
    };

    Pond(int index, std::uint32_t magic);
    ~Pond() override;

    TW_OBJECT_CLASS(Region, "Pond")

    static void SetLifeHooks(const PondLifeHooks& hooks);
    static const PondLifeHooks& LifeHooks();

    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // With the water flag (0x4) the water plane (extra value 1) and the rocks; else the
    // region's ground pick.
    void HitTest(HitQuery& query) override;
    void PrepareRealtime() override { Rebuild(kRebuildFull); }
    void StartRealtime() override;
    void StopRealtime() override;
    void AddToLightmap(LightmapContext& context) override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    void EndEdit() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    void Rebuild(int mode) override;
    bool RenderGround(RenderContext& rc) override;

    WaterSurface* FindWaterSurface(std::uint32_t generation) override;
    WaterRippleEmitter* CreateRipple(const Vec3& point, float strength, float rate, Object* owner) override;

    // The pond tool's placement: the closed outline with a corner value each, the water
    // depth, the rock settings and whether every segment gets rocks.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues, float depth,
                      float rockSize, bool rockSmooth, const std::string& rockTexture, bool rockBorder);

    // The inner water vertex under a world point; -1 off the water or without a surface.
    int VertexAt(const Vec3& point) const;
    // Pushes the water down at the point (fish and fish food stir it with 0.1).
    void DisturbWater(const Vec3& point, float amount);
    // The water's height offset under the point; 0 off the water or without a surface.
    float WaterHeightAt(const Vec3& point) const;

    // The water grid's vertices per side for an extent: a vertex every 4 units, 16..180, all
    // 16 outside realtime, halved (at least 16) on the software device.
    static int WaterGridSize(float extent, bool realtime, bool software);
    // The stretches of shore that get rocks: for each run of control points whose flag is
    // above 0, the curve samples of their segments (32 each), in order.
    static std::vector<std::vector<Vec3>> RockRuns(const std::vector<float>& flags, const std::vector<Vec3>& curve,
                                                   int points);

    WaterSurface* Water() const { return mWater.get(); }
    float WaterLevel() const { return mWaterLevel; }
    float RimLevel() const { return mRimLevel; }
    float RockSize() const { return mRockSize; }
    bool RockSmooth() const { return mRockSmooth; }
    const std::string& RockTextureName() const { return mRockTextureName; }
    Model* RockModel() const;
    void* Life() const { return mLife; }

    static PropList& PropertyTable();
    static void InitClass();

protected:
    // A pond always has its rock channel, ranged 0..1 per segment.
    void AfterShapeLoad() override;

private:
    void EnsureRockChannel();
    void SetRockTexture(const std::string& name);
    void BuildRockBorder();
    void BuildWater();
    // The lowest outline point that no stream covers; false when every one is covered.
    bool FindRimLevel(const Polyline& outline, float& rim);
    void ReleaseWater();
    void DeleteLife();
    // The region's rows as the pond shows them: no height, sharpness and edit toggle in their
    // place at the end, the liner as the material.
    static void AppendPondRows(PropList& list, const std::string& liner, const std::string& rock, bool smooth,
                               float rockSize, float depth, float sharpness, float rockBorder);

    std::unique_ptr<WaterSurface> mWater;
    BoundingBox mWaterBox;  // the box the water grid was laid over
    float mWaterLevel = 0.0f;
    float mRimLevel = 0.0f;
    float mTransparency = kDefaultTransparency;
    void* mLife = nullptr;
    ResourceRef mRockModel;
    float mRockSize = kDefaultRockSize;
    bool mRockSmooth = false;
    std::string mRockTextureName;
    ResourceRef mRockTexture;
};
