#pragma once

// A paved or planted strip along a centre line: a walk, a drive, a border. Its outline is a
// ribbon around the open centre line of its outline, as wide at each control point as data
// channel 0 says (12 to 360 units). Draping, the masked ground, the draw order, picks, the
// terrain cut-in and the file keys are the region's; a "TopologyHeight" from a file raises the
// ground inside the ribbon, although the panel offers no row for it.

#include <vector>

#include "terrain/Region.h"

class Path : public Region {
public:
    static constexpr int sClassKey = kClassPath;
    static constexpr int kWidthChannel = 0;
    static constexpr float kMinWidth = 12.0f;
    static constexpr float kMaxWidth = 360.0f;
    static constexpr float kDefaultWidth = 36.0f;
    static constexpr const char* kDefaultTexture = "data\\region\\patio3.jpg";

    enum PropId : int {
        kPropIdTitle = 8,
        kPropIdWidth = 9,
    };

    Path(int index, std::uint32_t magic);
    ~Path() override;

    TW_OBJECT_CLASS(Region, "Path")

    void OnShapeChanged() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    void Rebuild(int mode) override;
    Polyline GetOutline() override;
    bool RenderGround(RenderContext& rc) override;

    // The path tool's placement: the open centre line through the points (world positions)
    // with a corner value (0..1) and a width each, on top of every other region.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues,
                      const std::vector<float>& widths);
    // The closed outline around the centre line; empty below two control points.
    const std::vector<Vec3>& Ribbon() const { return mRibbon; }

    static PropList& PropertyTable();
    static void InitClass();

protected:
    void AfterShapeLoad() override;
    // The ribbon around the centre line, and its two edges when asked (Polyline.h's BuildRibbon).
    void BuildRibbonOutline(std::vector<Vec3>* left = nullptr, std::vector<Vec3>* right = nullptr);

    // The width channel's range: the path's 12..360; a subclass (a stream) sets its own in its
    // constructor.
    float mMinWidth = kMinWidth;
    float mMaxWidth = kMaxWidth;

private:
    // Region's rows from `first` on as a path shows them: no height row, the path's own
    // material row.
    static void AdaptRegionRows(PropList& list, int first, const std::string& texture);
    // One width channel with its range; widths that are missing, no number or out of range
    // are brought into it.
    void SetupWidthChannel();

    std::vector<Vec3> mRibbon;
};
