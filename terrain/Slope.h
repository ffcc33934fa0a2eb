#pragma once

// A grade change of the lot: from a base line the ground rises by a rise over a run and stays
// at the raised level beyond it, out past the edge of the lot. The slope tool places it with
// two clicks (InitFromTool): the first fixes the base line through that point, the second the
// fall direction and the run. The base line is an open Shape whose control points carry their
// own rise (channel 0) and run (channel 1), so a slope can vary along its length.
//
// It is a terrain height modifier (Object::GetTerrainDelta): a ramp lofted from the base line
// to the ramp-top line, a plateau from there to the far line, smoothed. It draws only outside
// the walkthrough, as outlines and arrows on the ground.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Polyline.h"
#include "app/Shape.h"
#include "app/math/BoundingBox.h"

class Slope : public Object {
public:
    static constexpr int sClassKey = kClassSlope;

    enum Channel : int {
        kChannelRise = 0,  // inches
        kChannelRun = 1,   // inches
        kChannelCount = 2,
    };
    static constexpr float kMaxRise = 1200.0f;
    static constexpr float kMaxRun = 2688.0f;
    // The panel keeps runs at least this long; a file or the tool may give less (0 is a step).
    static constexpr float kMinPanelRun = 12.0f;
    static constexpr float kDefaultRise = 120.0f;
    // How far beyond the base line the raised level reaches: twice the standard lot.
    static constexpr float kReach = 5376.0f;
    // The tool's base line reaches this far both ways from the first click (1.5 lots), before
    // it is clipped to the lot; a line the clip spoils falls back to the short one.
    static constexpr float kToolHalfLine = 4032.0f;
    static constexpr float kFallbackHalfLine = 120.0f;
    static constexpr int kSmoothingPasses = 8;
    static constexpr int kRenderPriority = 0x4000000;
    static constexpr std::uint32_t kIdleColour = 0xFF404040u;
    static constexpr std::uint32_t kSelectedColour = 0xFFFFFFFFu;
    static constexpr float kArrowSize = 6.0f;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdEditPoints = 4,
        kPropIdRise = 5,
        kPropIdRun = 6,
        kPropIdAngle = 7,
        kPropIdGrade = 8,
    };

    // One arrow per control point, from the base point up to its ramp-top point.
    struct Arrow {
        Vec3 from;
        Vec3 to;
        std::string text;
    };

    Slope(int index, std::uint32_t magic);
    ~Slope() override;

    TW_OBJECT_CLASS(Object, "Slope")

    // Control / Object ---------------------------------------------------------------------
    // Outside the walkthrough a deferred item draws the outlines and arrows.
    void Render(RenderContext& rc) override;
    // Follows the terrain: a rebuild of the draped geometry in a frame in which it changed.
    void Update() override;
    // The Shape's keys after the Object's; the channel ranges are set again and the values held
    // to them, then the slope rebuilds fully.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Picks inside the ramp outline where the ray meets the ground (caller value 1 only).
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mRampOutline.GetScreenRect(out); }
    int GetRenderPriority() const override { return kRenderPriority; }
    const BoundingBox& GetBounds() override { return mBounds; }
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;
    const std::int16_t* GetTerrainDelta() override;
    // Every edit also brackets an edit of the terrain, which is refreshed once at its end.
    void BeginEdit(int kind) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // Only a translation: rebuild mode 2, anything else mode 1.
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    // The base line stays open; full rebuild.
    void OnShapeChanged() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Placement and rebuild ----------------------------------------------------------------
    // The tool's two clicks and its rise: the base line through `start` across the fall
    // direction (start to `end`, in plan), clipped to the lot; every point gets the rise and
    // the horizontal distance as its run.
    void InitFromTool(const Vec3& start, const Vec3& end, float rise);
    // Modes: 0 the terrain changed under the slope, 1 changed, 2 only moved, 3 full rebuild.
    virtual void Rebuild(int mode);
    // The polylines, arrows and (re)draped control points from the shape.
    void BuildGeometry();
    // The offset grid over the footprint of the bounds; empty when the footprint is.
    void BuildTerrainDelta();
    // The outlines and arrows (the deferred item calls it).
    void Draw(RenderContext& rc);

    // The rise and run of point i (0 outside the points).
    float RiseAt(int point) const { return ChannelValue(kChannelRise, point); }
    float RunAt(int point) const { return ChannelValue(kChannelRun, point); }
    const std::vector<Arrow>& Arrows() const { return mArrows; }
    const Polyline& AreaOutline() const { return mAreaOutline; }
    const Polyline& RampOutline() const { return mRampOutline; }
    const Polyline& RampTopLine() const { return mRampTopLine; }
    const Polyline& BaseLine() const { return mBaseLine; }
    const Polyline& FarLine() const { return mFarLine; }
    const std::vector<std::int16_t>& OffsetGrid() const { return mDelta; }
    int OffsetGridWidth() const { return mDeltaWidth; }
    int OffsetGridHeight() const { return mDeltaHeight; }

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    // Two channels with their ranges, the values held to them (missing ones 0).
    void SetupChannels();
    float ChannelValue(int channel, int point) const;
    // The angle and grade rows of the affected points: empty when their rise or run differ.
    void AngleAndGrade(std::string& angle, std::string& grade) const;
    void TakeBoundsFromArea();
    void DropDelta();

    Shape mShape;
    BoundingBox mBounds;
    std::vector<std::int16_t> mDelta;
    int mDeltaWidth = 0;
    int mDeltaHeight = 0;
    bool mHasDelta = false;
    Polyline mAreaOutline;
    Polyline mRampOutline;
    Polyline mRampTopLine;
    Polyline mBaseLine;
    Polyline mFarLine;
    std::vector<Arrow> mArrows;
    // The terrain edit bracket this slope opened (BeginEdit) and must close.
    bool mTerrainEditOpen = false;
};
