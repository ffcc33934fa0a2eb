#pragma once

// A rectangle on the lot whose 5 x 5 control heights shape the ground: mounds, swales and
// banks. Smooth curves run through the lattice's rows and columns, each of its 4 x 4 cells is
// filled by the surface that meets its four boundary curves, and that surface, smoothed, is the
// grid's offset grid over its terrain footprint. A new grid is flat and changes nothing until a
// height is set. It draws only in the editor: its outline and, when selected, its lattice
// lying on the ground.

#include <string>

#include "app/ClassKeys.h"
#include "terrain/HeightGridPoints.h"
#include "terrain/RectShaper.h"

class HeightGrid : public RectShaper {
public:
    static constexpr int sClassKey = kClassHeightGrid;
    static constexpr float kMinSize = 60.0f;
    static constexpr float kMaxSize = 600.0f;
    static constexpr int kSmoothingPasses = 8;
    // Control points are picked within this many pixels.
    static constexpr float kPickPixels = 16.0f;
    static constexpr float kPointHalfSize = 8.0f;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdWidth = 4,
        kPropIdLength = 5,
        kPropIdEditPoints = 6,
        kPropIdHeight = 7,
    };

    HeightGrid(int index, std::uint32_t magic);
    ~HeightGrid() override;

    TW_OBJECT_CLASS(Object, "HeightGrid")

    // Control / Object ---------------------------------------------------------------------------
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void PickPoint(HitQuery& query) override;
    void PickOutline(HitQuery& query) override {}
    void PickSegment(HitQuery& query) override {}
    bool GetPointScreenRect(int pointIndex, wnd::RECT* out) override;
    void SetPointSelected(int pointIndex, bool on) override { mPoints.SetSelected(pointIndex, on); }
    bool IsPointSelected(int pointIndex) override { return mPoints.IsSelected(pointIndex); }
    int GetPointCount() override { return HeightGridPoints::kCount; }
    int GetShapeKind() override { return HeightGridPoints::kCount; }
    void DeselectAllPoints() override;
    // The control point as displayed: on the ground at its place.
    Vec3 GetPoint(int pointIndex) override;
    // Control points do not move: true, and a rebuild when asked.
    bool SetPoint(int pointIndex, const Vec3& world, bool notify) override;
    int InsertPoint(const Vec3& world, int value) override { return -1; }
    bool DeletePoint(int pointIndex, bool notify) override { return false; }
    bool CanTransformPoints() override { return false; }
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The height-grid tool's placement (sizes held to 24..600); a rebuild (1).
    void InitFromTool(const Vec3& position, float width, float length, float angle);
    void Rebuild(int mode) override;

    HeightGridPoints& Points() { return mPoints; }
    const HeightGridPoints& Points() const { return mPoints; }
    // The samples per curve segment for the current size: trunc(0.2 x min(width, length) /
    // cell), at least 2.
    int SamplesPerSegment() const;
    // The common height as the panel shows it: over the selected points in the scene's
    // edit-points mode, else over all.
    float CommonHeight() const;
    // Sets the heights the panel edits (the same points); false when refused or unchanged.
    bool SetCommonHeight(float value);

    // Draws the outline, the lattice and the points (the deferred item's work).
    void DrawEditor(RenderContext& rc) override;

    static PropList& PropertyTable();
    static void InitClass();

protected:
    bool ShapesGround() const override { return !mPoints.IsFlat(); }
    bool BracketsTerrain(int kind) const override { return kind != 1 || ShapesGround(); }
    void FillDelta(const CellRect& rect) override;
    float MinSize() const override { return kMinSize; }
    float MaxSize() const override { return kMaxSize; }

private:
    HeightGridPoints mPoints;
};
