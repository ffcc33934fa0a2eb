#pragma once

// The scene object that draws the terrain's lightmap over the terrain and every region drawn on
// it, in a pass of its own after both (by its render priority), so that one lightmap darkens
// the ground and the regions alike. The terrain makes it; scene files never hold it.

#include "app/Object.h"

class RenderTerrainLMap : public Object {
public:
    static constexpr int sClassKey = kClassRenderTerrainLMap;
    static constexpr float kLotSize = 2688.0f;

    RenderTerrainLMap(int index, std::uint32_t magic);
    ~RenderTerrainLMap() override = default;

    TW_OBJECT_CLASS(Object, "RenderTerrainLMap")
    // The scene terrain's lightmap pass.
    void Render(RenderContext& rc) override;
    int GetRenderPriority() const override { return 0x5000000; }
    const BoundingBox& GetBounds() override { return mBox; }
    void SetSelected(bool on) override {}
    bool IsSelected() const override { return false; }
    const Matrix* GetMatrix() override { return &mIdentity; }
    void SetMatrix(const Matrix& m) override {}

private:
    BoundingBox mBox;
    Matrix mIdentity;
};
