#pragma once

// Flowing water laid along a path: the path's strip is the stream bed and a WaterSurface is
// stretched between its two banks, running downhill (row 0 at the higher end) with its ripples
// drifting downstream. It fades out over its last 24 units where it runs into a pond or another
// stream, and leaves out the stretches where the bed rises against the flow; a row that is
// blocked across its whole width makes the stream dry from there on. At realtime start it
// links its water to the pond it leaves and to the pond or stream it runs into.
//
// Centre line, widths (24 to 120 units here), strip, draped ground and file keys are the
// path's; a stream has no keys of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "terrain/Path.h"
#include "terrain/water/WaterRipple.h"
#include "terrain/water/WaterSurface.h"

class Stream : public Path, public WaterOwner {
public:
    static constexpr int sClassKey = kClassStream;
    static constexpr float kMinStreamWidth = 24.0f;
    static constexpr float kMaxStreamWidth = 120.0f;
    static constexpr float kDefaultStreamWidth = 42.0f;
    static constexpr float kDefaultFlowPercent = 20.0f;
    static constexpr float kDefaultTransparency = 30.0f;
    // Water vertices about 2 units apart, 2..180 a side; the collision strip a pair of bank
    // points every 8 units, 2..45 pairs.
    static constexpr float kWaterSpacing = 2.0f;
    static constexpr int kMinWaterSize = 2;
    static constexpr int kMaxWaterSize = 180;
    static constexpr float kHitSpacing = 8.0f;
    static constexpr int kMinHitPairs = 2;
    static constexpr int kMaxHitPairs = 45;
    // The water's last stretch over other water fades out; it floats this far above what is
    // below it and sinks this far into other water.
    static constexpr float kFadeLength = 24.0f;
    static constexpr float kLift = 2.0f;
    static constexpr float kSinkIntoWater = 1.75f;
    // How far the bed may rise above the lowest point seen in a column before the water there
    // is left out: more at the start, where the stream leaves its source.
    static constexpr float kStartRiseLimit = 12.0f;
    static constexpr float kRiseLimit = 6.0f;
    static constexpr float kStartLength = 48.0f;
    static constexpr float kTextureTile = 48.0f;
    static constexpr const char* kDefaultTexture = "data\\region\\stone14.jpg";

    enum PropId : int {
        kPropIdTitle = 10,
    };

    Stream(int index, std::uint32_t magic);
    ~Stream() override;

    TW_OBJECT_CLASS(Path, "Stream")

    // With the water flag (0x4) the collision strip, one unit back toward the ray's start
    // (extra value 1); else the region's ground pick.
    void HitTest(HitQuery& query) override;
    void PrepareRealtime() override { Rebuild(kRebuildFull); }
    void StartRealtime() override;
    void StopRealtime() override;
    void GetProps(PropList& list) override;
    void Rebuild(int mode) override;
    bool RenderGround(RenderContext& rc) override;

    WaterSurface* FindWaterSurface(std::uint32_t generation) override;
    WaterRippleEmitter* CreateRipple(const Vec3& point, float strength, float rate, Object* owner) override;

    // Builds the water between banks A (the last column) and B (column 0), both running
    // downstream with the same number of points. No water for fewer than two points or
    // banks without length.
    void BuildWater(const std::vector<Vec3>& bankA, const std::vector<Vec3>& bankB);

    WaterSurface* Water() const { return mWater.get(); }
    bool IsDry() const { return mDry; }
    const std::vector<Vec3>& BankA() const { return mBankA; }
    const std::vector<Vec3>& BankB() const { return mBankB; }
    const std::vector<Vec3>& HitVertices() const { return mHitVertices; }
    const std::vector<std::uint16_t>& HitIndices() const { return mHitIndices; }

    static PropList& PropertyTable();
    static void InitClass();

    // The two edges of a strip's outline (Path::Ribbon of `points` centre points), both from
    // the start of the centre line to its end, sample beside sample: the first on the side
    // (e.z, 0, -e.x) of the centre line's direction e. Empty below two points.
    static void SplitRibbon(const std::vector<Vec3>& ribbon, int points, std::vector<Vec3>& left,
                            std::vector<Vec3>& right);

private:
    // Orders the ribbon's edges so that the water runs downhill: A and B from the higher end.
    void OrientBanks(std::vector<Vec3>& left, std::vector<Vec3>& right);
    void ReleaseWater();
    // What the scene shows under the point (water of ponds and streams included, this stream
    // left out), with the object hit and the hit's extra value.
    float BelowPoint(const Vec3& point, Object** object, int* extra);
    static PropEntry WidthRow(float value);

    std::unique_ptr<WaterSurface> mWater;
    float mFlowPercent = kDefaultFlowPercent;
    float mTransparency = kDefaultTransparency;
    std::vector<Vec3> mBankA;
    std::vector<Vec3> mBankB;
    std::vector<Vec3> mHitVertices;
    std::vector<std::uint16_t> mHitIndices;
    bool mDry = false;
};
