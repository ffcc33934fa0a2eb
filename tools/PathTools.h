#pragma once

// The tools that draw a path or a stream as a centre line with a width: every left click fixes
// a point, and between clicks a floating last point follows the mouse, so the preview shows
// the strip of ground the object will cover (both edges and the centre curve). A right click
// or Enter finishes, Backspace takes back the last point, Escape returns to the move tool.
// Widths and corner sharpness come from the class defaults each time they are asked for; the
// two ends are always sharp.

#include <cstdint>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Polyline.h"
#include "tools/CreateTool.h"

class RenderContext;

class PathDrawTool : public CreateTool {
public:
    PathDrawTool(int index, std::uint32_t magic, const PlacementInfo& info) : CreateTool(index, magic, info) {}

    void Render(RenderContext& rc) override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnKeyDown(int virtualKey) override;

    // Appends the point unless the last two points lie within 8 pixels on screen.
    void AppendPoint(const Vec3& point);
    // Widths and corners for the points (the ends sharp), the ribbon and the centre curve.
    void FillPointData();
    // Makes the path when there are two distinct points, the floating one dropped when it lies
    // within 16 pixels of the last click.
    void FinishDrawing();
    // The object of the tool's class from points, corners and widths; null when it cannot.
    virtual Object* Finish() = 0;
    virtual float GetDefaultWidth() const = 0;
    virtual float GetDefaultCorner() const = 0;

    const std::vector<Vec3>& Points() const { return mPoints; }
    const std::vector<float>& Widths() const { return mWidths; }
    const std::vector<float>& Corners() const { return mCorners; }
    const std::vector<Vec3>& Ribbon() const { return mRibbon; }
    const Polyline& CentreCurve() const { return mCentre; }

protected:
    void Clear();

    std::vector<Vec3> mPoints;
    std::vector<float> mWidths;
    std::vector<float> mCorners;
    std::vector<Vec3> mRibbon;
    Polyline mCentre;
};

template <class Kind>
class PathTool final : public PathDrawTool {
public:
    static constexpr int sClassKey = Kind::kInfo.toolKey;
    PathTool(int index, std::uint32_t magic) : PathDrawTool(index, magic, Kind::kInfo) {}
    bool IsKindOf(int classKey) const override {
        return (Kind::kFamilyKey > 0 && classKey == Kind::kFamilyKey) || PathDrawTool::IsKindOf(classKey);
    }
    Object* Finish() override;
    float GetDefaultWidth() const override;
    float GetDefaultCorner() const override;
};

struct PathKind {
    static constexpr PlacementInfo kInfo{kClassAddPathTool, "AddPathTool", kClassPath, 1202, 26, 0};
    static constexpr int kFamilyKey = -1;
};
struct StreamKind {
    static constexpr PlacementInfo kInfo{kClassAddStreamTool, "AddStreamTool", kClassStream, 1203, 30, 0};
    static constexpr int kFamilyKey = kClassAddPathTool;
};

using AddPathTool = PathTool<PathKind>;
using AddStreamTool = PathTool<StreamKind>;

extern template class PathTool<PathKind>;
extern template class PathTool<StreamKind>;
