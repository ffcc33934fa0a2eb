#pragma once

// The property line of the lot: a closed outline draped on the ground in a colour of the
// user's choice, whose enclosed plan area the panel shows in square feet and in acres. An
// annotation of the design view: drawn only outside the walkthrough, shaping nothing, lit by
// nothing and keeping no realtime data.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Shape.h"

class LotBoundary : public Object {
public:
    static constexpr int sClassKey = kClassLotBoundary;
    static constexpr std::uint32_t kDefaultColour = 0xFF0000FFu;
    // Square inches to square feet, and square feet to acres (1 / 43,560).
    static constexpr float kSquareFeetPerSquareInch = 0.0069444445f;
    static constexpr float kAcresPerSquareFoot = 0.000022956841f;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdColour = 4,
        kPropIdEditPoints = 5,
        kPropIdArea = 6,
        kPropIdAcres = 7,
    };

    LotBoundary(int index, std::uint32_t magic);
    ~LotBoundary() override = default;

    TW_OBJECT_CLASS(Object, "LotBoundary")

    void Render(RenderContext& rc) override;
    // Draped again when the terrain changed.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Only the mouse pick (query mode 1) sees the line.
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mShape.GetScreenRect(out); }
    const BoundingBox& GetBounds() override { return mBounds; }
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { RebuildOutline(); }
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The Add tool's placement: a closed outline through the corners, every one sharp.
    void InitFromTool(const std::vector<Vec3>& points, std::uint32_t colour);
    // Corners onto the ground, the plan area and the bounds.
    void RebuildOutline();

    std::uint32_t Colour() const { return mColour; }
    float AreaSquareFeet() const { return mArea; }
    std::string AreaText() const;
    std::string AcresText() const;

    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendOptionRows(PropList& list, std::uint32_t colour);

    Shape mShape;
    std::uint32_t mColour = kDefaultColour;
    BoundingBox mBounds;
    float mArea = 0.0f;
};
