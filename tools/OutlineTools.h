#pragma once

// The tools that make an object from a polyline drawn on the ground: houses, decks,
// dimensions, edging, fences, lot boundaries, realtime camera paths, regions, ponds, retaining
// walls and rock borders. Each left click adds the ground point under the cursor; a click on
// the first point closes the outline; a right click adds the point under the cursor and
// finishes, Enter finishes as the points are, Backspace takes back the last point and Escape
// abandons the drawing for the move tool. The preview runs through the points and the cursor,
// draped on the terrain, with a marker on every point (the first one its own) and, with
// "AutoDim" on, the length of every segment.
//
// The drawing is AddShapeTool; each class's tool is OutlineTool over an outline that says
// what the class is, how many distinct points it needs, which curve its preview shows and how
// it makes its object from the points and the class defaults.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "tools/CreateTool.h"

class RenderContext;

class AddShapeTool : public CreateTool {
public:
    AddShapeTool(int index, std::uint32_t magic, const PlacementInfo& info) : CreateTool(index, magic, info) {}

    void Render(RenderContext& rc) override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnKeyDown(int virtualKey) override;

    // The point under the last mouse point: nothing over the sky; within 8 pixels of the last
    // point (from two points on) it is not added again; within 8 pixels of the first point
    // (from three on) the outline closes instead. A finishing click finishes after adding.
    void AddPoint(bool finish);
    // Makes the object when there are enough points, hands it over and empties the points.
    virtual void Finish(bool closed) = 0;
    // The preview curve through the points, sampled and draped on the terrain.
    virtual void BuildOutline(const std::vector<Vec3>& points, std::vector<Vec3>& out) = 0;

    const std::vector<Vec3>& Points() const { return mPoints; }
    const Vec3& CursorPoint() const { return mCursor; }
    // The points followed by the cursor point: what the preview runs through.
    std::vector<Vec3> WorkingPoints() const;

protected:
    std::vector<Vec3> mPoints;
    Vec3 mCursor;
};

// How the preview joins the points.
enum class OutlineCurve {
    kStraight,      // straight segments
    kCornerSetting, // the class default "Corner sharpness" (percent); 0 a smooth curve
    kSmooth,        // a smooth curve
};

// Points that differ from every earlier one by more than 1e-6 on some axis: two clicks on one
// spot make one corner, not two.
int DistinctPointCount(const std::vector<Vec3>& points);

template <class Outline>
class OutlineTool final : public AddShapeTool {
public:
    static constexpr int sClassKey = Outline::kInfo.toolKey;
    OutlineTool(int index, std::uint32_t magic) : AddShapeTool(index, magic, Outline::kInfo) {}
    bool IsKindOf(int classKey) const override {
        return (Outline::kFamilyKey > 0 && classKey == Outline::kFamilyKey) || AddShapeTool::IsKindOf(classKey);
    }
    void Finish(bool closed) override;
    void BuildOutline(const std::vector<Vec3>& points, std::vector<Vec3>& out) override;
};

inline constexpr int kNoOutlineFamily = -1;

#define TW_OUTLINE(Name, ToolKey, ToolName, ObjectKey, CommandId, Cursor, Least, Curve, CornerEntry, Family)        \
    struct Name {                                                                                                  \
        static constexpr PlacementInfo kInfo{ToolKey, ToolName, ObjectKey, CommandId, Cursor, 0};                  \
        static constexpr int kFamilyKey = Family;                                                                  \
        static constexpr int kLeastPoints = Least;                                                                 \
        static constexpr OutlineCurve kCurve = OutlineCurve::Curve;                                                \
        static constexpr int kCornerEntry = CornerEntry;                                                           \
        static Object* Make(const std::vector<Vec3>& points, bool closed, const PropList& defaults);               \
    };

TW_OUTLINE(BuildingOutline, kClassAddBuildingTool, "AddBuildingTool", kClassBuilding, 1207, 14, 3, kStraight, 0, kNoOutlineFamily)
TW_OUTLINE(DeckOutline, kClassAddDeckTool, "AddDeckTool", kClassDeck, 1217, 18, 3, kStraight, 0, kNoOutlineFamily)
TW_OUTLINE(DimensionOutline, kClassAddDimensionTool, "AddDimensionTool", kClassDimension, 1227, 32, 2, kStraight, 0, kNoOutlineFamily)
TW_OUTLINE(EdgingOutline, kClassAddEdgingTool, "AddEdgingTool", kClassEdging, 1205, 27, 2, kCornerSetting, 10, kNoOutlineFamily)
TW_OUTLINE(FenceOutline, kClassAddFenceTool, "AddFenceTool", kClassFence, 1211, 17, 2, kStraight, 0, kNoOutlineFamily)
TW_OUTLINE(LotBoundaryOutline, kClassAddLotBoundaryTool, "AddLotBoundaryTool", kClassLotBoundary, 1225, 24, 2, kStraight, 0, kNoOutlineFamily)
TW_OUTLINE(CameraPathOutline, kClassAddRealtimeCameraTool, "AddRealtimeCameraTool", kClassRealtimeCamera, 3103, 31, 2, kSmooth, 0, kNoOutlineFamily)
TW_OUTLINE(RegionOutline, kClassAddRegionTool, "AddRegionTool", kClassRegion, 1200, 25, 3, kCornerSetting, 7, kNoOutlineFamily)
TW_OUTLINE(PondOutline, kClassAddPondTool, "AddPondTool", kClassPond, 1204, 29, 3, kCornerSetting, 7, kClassAddRegionTool)
TW_OUTLINE(RetWallOutline, kClassAddRetWallTool, "AddRetWallTool", kClassRetWall, 1206, 20, 2, kCornerSetting, 10, kNoOutlineFamily)
TW_OUTLINE(RockBorderOutline, kClassAddRockBorderTool, "AddRockBorderTool", kClassRockBorder, 1224, 28, 2, kCornerSetting, 9, kNoOutlineFamily)
#undef TW_OUTLINE

using AddBuildingTool = OutlineTool<BuildingOutline>;
using AddDeckTool = OutlineTool<DeckOutline>;
using AddDimensionTool = OutlineTool<DimensionOutline>;
using AddEdgingTool = OutlineTool<EdgingOutline>;
using AddFenceTool = OutlineTool<FenceOutline>;
using AddLotBoundaryTool = OutlineTool<LotBoundaryOutline>;
using AddRealtimeCameraTool = OutlineTool<CameraPathOutline>;
using AddRegionTool = OutlineTool<RegionOutline>;
using AddPondTool = OutlineTool<PondOutline>;
using AddRetWallTool = OutlineTool<RetWallOutline>;
using AddRockBorderTool = OutlineTool<RockBorderOutline>;

extern template class OutlineTool<BuildingOutline>;
extern template class OutlineTool<DeckOutline>;
extern template class OutlineTool<DimensionOutline>;
extern template class OutlineTool<EdgingOutline>;
extern template class OutlineTool<FenceOutline>;
extern template class OutlineTool<LotBoundaryOutline>;
extern template class OutlineTool<CameraPathOutline>;
extern template class OutlineTool<RegionOutline>;
extern template class OutlineTool<PondOutline>;
extern template class OutlineTool<RetWallOutline>;
extern template class OutlineTool<RockBorderOutline>;

// The camera path's name: the default name unless it is empty or starts with "camera "
// (any case); then "Camera %d" one past the highest such number among `existing`.
std::string CameraPathName(const std::string& defaultName, const std::vector<std::string>& existing);
// Every point raised by 72, each looking at the centre of their box: directions and angles
// in degrees (0 and 0 for a point at the centre itself).
void CameraPathViews(std::vector<Vec3>& points, std::vector<float>& directionsDeg, std::vector<float>& anglesDeg);
