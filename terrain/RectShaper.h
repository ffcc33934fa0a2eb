#pragma once

// The common part of the two rectangle-shaped ground modifiers (HeightGrid, HeightMap): a
// rectangle of width x length turned by an angle about y and placed at a position, its outline
// draped on the ground, the lazily built offset grid over its terrain footprint (the terrain's
// modifier protocol), the edit brackets on the terrain, the transforms of the move, rotate and
// scale tools, the ground hit test and the editor's outline drawing.
//
// Each subclass says when it shapes the ground at all, how it builds its offsets and how it
// rebuilds; both draw only outside the walkthrough, at render priority 0x4000000.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Ground.h"
#include "app/Object.h"
#include "app/Polyline.h"

class RenderContext;
class Terrain;

class RectShaper : public Object {
public:
    static constexpr int kRenderPriority = 0x4000000;
    static constexpr std::uint32_t kIdleOutlineColour = 0xFF404040u;
    static constexpr std::uint32_t kSelectedOutlineColour = 0xFFFFFFFFu;
    // The Add tools make rectangles this small; the scale tool keeps MinSize.
    static constexpr float kMinToolSize = 24.0f;
    static constexpr const char* kPointImage = "data\\ui\\CtrlPoint.tga";
    static constexpr const char* kSelectedPointImage = "data\\ui\\SelCtrlPoint.tga";
    static constexpr int kPointShader = 14;  // the sprite shader of the outline points

    RectShaper(int index, std::uint32_t magic) : Object(index, magic) {}
    ~RectShaper() override = default;

    // Rebuild modes: 0 the terrain changed under the object, 1 changed, 2 only moved, 3 full
    // rebuild after an edit.
    virtual void Rebuild(int mode) = 0;

    // Control / Object --------------------------------------------------------------------------
    // Outside the walkthrough: a deferred item that draws DrawEditor first among the deferred
    // items (distance 9999999), on top of the ground.
    void Render(RenderContext& rc) override;
    // The modifiers' shared update: re-drape when the terrain changed this frame.
    void Update() override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mOutline.GetScreenRect(out); }
    int GetRenderPriority() const override { return kRenderPriority; }
    const BoundingBox& GetBounds() override { return mBounds; }
    void OnAddedToScene() override;
    void OnRemovedFromScene() override { OnAddedToScene(); }
    const std::int16_t* GetTerrainDelta() override;
    void BeginEdit(int kind) override;
    void EndEdit() override;
    Vec3 GetPosition() override { return mPosition; }
    Vec3 GetScale() override { return Vec3(mWidth, 1.0f, mLength); }
    float GetAngle() override { return mAngle; }
    void Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset) override;
    void Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, float angle,
                float angleDelta) override;
    // Width and length multiplied by (1 + delta), each held to the class's size range.
    void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
                const Vec3& scaleDelta) override;
    const Matrix* GetMatrix() override { return &mMatrix; }
    // The placement comes from position and angle only.
    void SetMatrix(const Matrix& m) override {}

    // Placement -------------------------------------------------------------------------------
    // Matrix = rotation about y by the angle, then the translation to the position; then a
    // rebuild (2 when only moved, else 1).
    void UpdateTransform(bool movedOnly);
    float Width() const { return mWidth; }
    float Length() const { return mLength; }
    const Vec3& Position() const { return mPosition; }
    const std::vector<Vec3>& Outline() const { return mOutline.Points(); }
    // The cached offsets and their size (cells); empty until GetTerrainDelta built them.
    const std::vector<std::int16_t>& Delta() const { return mDelta; }
    int DeltaWidth() const { return mDeltaWidth; }
    int DeltaHeight() const { return mDeltaHeight; }
    bool IsTerrainEditOpen() const { return mTerrainEdit; }
    // The outline (and what else the class shows) as the editor draws it.
    virtual void DrawEditor(RenderContext& rc) = 0;

    // Files hold the angle in degrees. The value read is written back unchanged while the angle
    // has not changed since, so that a file loads and saves to the same text (a round trip
    // through radians could move its last digit).
    float AngleDegreesForFile() const;
    // A value that is no number reads as 0.
    void SetAngleFromFile(float degrees);

protected:
    // Whether the object changes the ground now (not all heights flat, a height not 0).
    virtual bool ShapesGround() const = 0;
    // Whether an edit of this kind brackets the terrain (the height map always does).
    virtual bool BracketsTerrain(int kind) const { return true; }
    // Fills mDelta (already sized to the footprint and zeroed) for the footprint `rect`.
    virtual void FillDelta(const CellRect& rect) = 0;
    // A width or length read from a file or given by a tool: at least kMinToolSize and at most
    // MaxSize (a damaged value of 1e9 would mean billions of samples); no number gives the least.
    float HoldSize(float size) const;
    // The size range the scale tool keeps.
    virtual float MinSize() const = 0;
    virtual float MaxSize() const = 0;

    // The corners (+-width / 2, 0, +-length / 2) through the matrix, dropped onto the ground.
    void BuildOutline();
    // Steps 4.. of a rebuild that changes bounds: the terrain under the old bounds (when the
    // object shapes the ground and they were valid), the new bounds from the outline, the
    // terrain under them; outside mode 2 the offset grid is dropped.
    void MoveBounds(int mode);
    void DropDelta();
    // The terrain footprint of the bounds; false when empty or without a terrain.
    bool Footprint(CellRect& rect) const;
    // The outline in the given colour, the edge lengths when asked.
    void DrawOutline(RenderContext& rc, std::uint32_t colour, bool lengths) const;
    // A number typed into the panel; false for text that is no number (or not finite).
    static bool ParsePanelNumber(const std::string& text, float& out);
    // A control point as a screen-aligned marker of the application's point images.
    static void DrawControlPoint(RenderContext& rc, const Vec3& point, bool selected, float halfSize);
    // Selected, in no group: drawn in the selection's colour.
    bool ShowsSelection() const { return IsSelected() && GroupHandle().IsEmpty(); }
    // Outside the walkthrough and not rendering to a bitmap.
    static bool DrawsInEditor();

    BoundingBox mBounds;
    Matrix mMatrix;
    Vec3 mPosition;
    float mWidth = 0.0f;
    float mLength = 0.0f;
    float mAngle = 0.0f;
    float mAngleReadDeg = 0.0f;
    bool mAngleRead = false;
    Polyline mOutline;
    std::vector<std::int16_t> mDelta;
    int mDeltaWidth = 0;
    int mDeltaHeight = 0;
    bool mTerrainEdit = false;
};

// A scene terrain query (the scene's terrain or null).
Terrain* SceneTerrain();
