#pragma once

// A low border strip (bricks, stones or boards along a bed or path): a retaining wall with
// smaller width and height ranges, its own material, no cap and no level row. Geometry,
// updates and the scene-file keys are the wall's; only the class name differs in the file.

#include "structures/RetWall.h"

class Edging : public RetWall {
public:
    static constexpr int sClassKey = kClassEdging;
    static constexpr int kPropIdEdgingTitle = 12;
    static constexpr float kMinWidth = 1.0f;
    static constexpr float kMaxWidth = 24.0f;
    static constexpr float kMinHeight = 1.0f;
    static constexpr float kMaxHeight = 36.0f;
    static constexpr float kDefaultWidth = 2.0f;
    static constexpr float kDefaultHeight = 6.0f;
    static constexpr const char* kDefaultTexture = "data\\retwall\\brick83.jpg";

    // The wall's construction, then the texture of the edging's class default.
    Edging(int index, std::uint32_t magic);

    TW_OBJECT_CLASS(RetWall, "Edging")

    // The wall's record, then the edging's channel ranges (values kept).
    void Load(Persist& persist) override;
    void GetProps(PropList& list) override;

    // The Add tool's creation: upright, not level, no cap, with the edging's ranges.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                      const std::vector<float>& widths, const std::vector<float>& heights);

    static PropList& PropertyTable();
    static void InitClass();

private:
    static RowStyle EdgingRowStyle();
};
