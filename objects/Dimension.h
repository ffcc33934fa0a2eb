#pragma once

// A measuring line drawn over the ground: an open polyline whose points follow the terrain,
// shown as a level line held `Elevation` above the highest of those points, with arrowheads
// at the ends of each segment long enough to hold them, a leader from each point on the ground
// up past the line, and each segment's plan length beside it. An annotation of the design
// view: drawn only outside the walkthrough, hidden as a class while "AutoDim" is off, lit by
// nothing and keeping no realtime data.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Shape.h"

class Dimension : public Object {
public:
    static constexpr int sClassKey = kClassDimension;
    static constexpr std::uint32_t kDefaultLineColour = 0xFFFFFF40u;
    static constexpr float kDefaultElevation = 48.0f;
    // Leaders end this far above the line; arrowheads are this long and need a segment
    // longer than two of them.
    static constexpr float kLeaderOvershoot = 6.0f;
    static constexpr float kArrowLength = 6.0f;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdLineColour = 4,
        kPropIdElevation = 5,
        kPropIdEditPoints = 6,
    };

    // One straight piece of the drawing, for the deferred draw and the tests.
    struct Stroke {
        Vec3 from;
        Vec3 to;
        std::uint32_t colour = 0;
        bool arrow = false;  // an arrowhead from `from` to `to`
    };

    Dimension(int index, std::uint32_t magic);
    ~Dimension() override = default;

    TW_OBJECT_CLASS(Object, "Dimension")

    // Queues the drawing after the scene, outside the walkthrough only.
    void Render(RenderContext& rc) override;
    // Rebuilt when the terrain changed.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // The line, then the leaders (within 8 pixels on screen); only the mouse pick (mode 1).
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mShape.GetScreenRect(out); }
    const BoundingBox& GetBounds() override { return mBounds; }
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { Rebuild(); }
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The Add tool's placement: an open outline through the points, every corner sharp.
    void InitFromTool(const std::vector<Vec3>& points, std::uint32_t lineColour, float elevation);
    // Ground points on the terrain, the line at the highest one + Elevation, leader tops 6
    // above it, and the bounds.
    void Rebuild();
    // The line pieces, arrowheads and leaders as Draw draws them (lengths and points aside).
    std::vector<Stroke> Strokes() const;
    // The deferred draw.
    void Draw(RenderContext& rc);

    std::uint32_t LineColour() const { return mLineColour; }
    float Elevation() const { return mElevation; }
    const std::vector<Vec3>& GroundPoints() const { return mGround; }
    const std::vector<Vec3>& RaisedPoints() const { return mRaised; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendOptionRows(PropList& list, std::uint32_t colour, float elevation);
    // The leader nearest the ray within its ends and ahead of the eye, within 8 pixels.
    void PickLeader(HitQuery& query);

    Shape mShape;
    std::uint32_t mLineColour = kDefaultLineColour;
    float mElevation = kDefaultElevation;
    BoundingBox mBounds;
    std::vector<Vec3> mGround;
    std::vector<Vec3> mRaised;
};
