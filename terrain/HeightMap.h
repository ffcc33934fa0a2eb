#pragma once

// A rectangle on the lot raised (or lowered) by the brightness of a grey image: white is the
// full topology height, black leaves the ground alone, and the brightness is lifted toward the
// full height (mid grey gives about 81 %). The image is read on the CPU (its level 0 as the
// texture would hold it), so the offsets are the same with any device or none. Like the height
// grid it draws only in the editor, as its outline on the ground.

#include <string>

#include "app/ClassKeys.h"
#include "app/Resource.h"
#include "platform/image/Image.h"
#include "terrain/RectShaper.h"

class HeightMap : public RectShaper {
public:
    static constexpr int sClassKey = kClassHeightMap;
    static constexpr const char* kDefaultImage = "data\\heightmap\\sample1.tga";
    static constexpr const char* kImageFolder = "data\\heightmap\\";
    static constexpr float kMinSize = 60.0f;
    static constexpr float kMaxSize = 2688.0f;
    static constexpr float kDefaultSize = 120.0f;
    static constexpr int kSmoothingPasses = 8;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdImage = 4,
        kPropIdWidth = 5,
        kPropIdLength = 6,
        kPropIdHeight = 7,
    };

    HeightMap(int index, std::uint32_t magic);
    ~HeightMap() override;

    TW_OBJECT_CLASS(Object, "HeightMap")

    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The height-map tool's placement and the end of loading: stores the values (sizes held to
    // 24..2688), reads the image, builds the matrix and rebuilds (1).
    void InitFromTool(const std::string& image, const Vec3& position, float width, float length,
                      float topologyHeight, float angle);
    void Rebuild(int mode) override;

    // The named image becomes the height image (a name that climbs out of the data folder is
    // refused for the default one).
    void SetImage(const std::string& name);
    const std::string& ImageName() const { return mImageName; }
    const img::Image& Picture() const { return mPicture; }
    float TopologyHeight() const { return mTopologyHeight; }
    // World (x, z) to image (u, v) in 0..1 over the rectangle (the first two components).
    const Matrix& WorldToImage() const { return mWorldToImage; }
    // The brightness 0..1 of the texel nearest image point (u, v); 0 outside 0..1.
    float BrightnessAt(float u, float v) const;
    // The offset (1/16 unit) that brightness b gives: trunc((1 - (1 - b)^2.4) x height x 16),
    // saturated; 0 for b <= 0.
    static std::int16_t OffsetFor(float brightness, float topologyHeight);

    void DrawEditor(RenderContext& rc) override;

    static PropList& PropertyTable();
    static void InitClass();

protected:
    bool ShapesGround() const override;
    void FillDelta(const CellRect& rect) override;
    float MinSize() const override { return kMinSize; }
    float MaxSize() const override { return kMaxSize; }

private:
    std::string mImageName = kDefaultImage;
    img::Image mPicture;
    // The image's counted reference in the texture cache, held while a device exists: the files
    // a scene holds there are the ones the saver package carries.
    ResourceRef mImage;
    float mTopologyHeight = 0.0f;
    Matrix mWorldToImage;
};
