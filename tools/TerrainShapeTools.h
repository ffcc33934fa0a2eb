#pragma once

// The tools that add a terrain shaping object from two ground points: a height grid or a height
// map (a rectangle spanned by two corners) and a slope (a grade from one point toward another).
// The first click fixes the first point, a floating second point then follows the mouse with a
// live preview, and a second click, a right click or Enter makes the object, unless the two
// points lie within 16 pixels of each other on screen. Backspace starts over; Escape returns
// to the move tool.
//
// The interaction is TwoPointTool; each class's tool is TerrainShapeTool over a shape that
// says what the class is, how the floating corner is held while it moves and how the object is
// made.

#include <cstdint>
#include <vector>

#include "app/ClassKeys.h"
#include "tools/CreateTool.h"

class RenderContext;

class TwoPointTool : public CreateTool {
public:
    TwoPointTool(int index, std::uint32_t magic, const PlacementInfo& info) : CreateTool(index, magic, info) {}

    void Render(RenderContext& rc) override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnKeyDown(int virtualKey) override;

    // Makes the object from the two points when they lie 16 pixels or more apart on screen.
    void Complete();
    // The object from the first and the floating point; null when it cannot be made.
    virtual Object* Finish() = 0;
    // The floating point held to the tool's rule while SHIFT or CTRL is (or is not) down.
    virtual void Constrain(const Vec3& first, Vec3& floating, bool square) const = 0;
    // A rectangle (its sides) or an arrow (the slope).
    virtual bool PreviewsArrow() const = 0;

    const std::vector<Vec3>& Points() const { return mPoints; }

protected:
    std::vector<Vec3> mPoints;
};

// The sign of a difference, with a dead band of 1e-6 around 0.
float SideSign(float v);
// The grid rule: both sides held to 24..600, the larger one on both when `square`.
void GridCorner(const Vec3& first, Vec3& floating, bool square);
// The map rule: with `square` both sides become the larger one; otherwise free.
void MapCorner(const Vec3& first, Vec3& floating, bool square);

template <class Shape>
class TerrainShapeTool final : public TwoPointTool {
public:
    static constexpr int sClassKey = Shape::kInfo.toolKey;
    TerrainShapeTool(int index, std::uint32_t magic) : TwoPointTool(index, magic, Shape::kInfo) {}
    Object* Finish() override;
    void Constrain(const Vec3& first, Vec3& floating, bool square) const override {
        Shape::Constrain(first, floating, square);
    }
    bool PreviewsArrow() const override { return Shape::kArrow; }
};

struct HeightGridShape {
    static constexpr PlacementInfo kInfo{kClassAddHeightGridTool, "AddHeightGridTool", kClassHeightGrid, 1220, 22, 0};
    static constexpr bool kArrow = false;
    static void Constrain(const Vec3& first, Vec3& floating, bool square) { GridCorner(first, floating, square); }
    static Object* Make(const Vec3& p0, const Vec3& p1, const PropList& defaults);
};
struct HeightMapShape {
    static constexpr PlacementInfo kInfo{kClassAddHeightMapTool, "AddHeightMapTool", kClassHeightMap, 1221, 23, 0};
    static constexpr bool kArrow = false;
    static void Constrain(const Vec3& first, Vec3& floating, bool square) { MapCorner(first, floating, square); }
    static Object* Make(const Vec3& p0, const Vec3& p1, const PropList& defaults);
};
struct SlopeShape {
    static constexpr PlacementInfo kInfo{kClassAddSlopeTool, "AddSlopeTool", kClassSlope, 1219, 21, 0};
    static constexpr bool kArrow = true;
    static void Constrain(const Vec3&, Vec3&, bool) {}
    static Object* Make(const Vec3& p0, const Vec3& p1, const PropList& defaults);
};

using AddHeightGridTool = TerrainShapeTool<HeightGridShape>;
using AddHeightMapTool = TerrainShapeTool<HeightMapShape>;
using AddSlopeTool = TerrainShapeTool<SlopeShape>;

extern template class TerrainShapeTool<HeightGridShape>;
extern template class TerrainShapeTool<HeightMapShape>;
extern template class TerrainShapeTool<SlopeShape>;
