#pragma once

// Selecting the control points of the selected objects' outlines (point-editing mode): a click
// on a point selects it, a click on an outline edge selects both its end points, SHIFT adds and
// removes, a drag of more than 2 pixels draws a marquee, and CTRL with a click on an outline
// inserts a new point there (one undoable "Insert Point"). While CTRL is held over an outline a
// small round marker shows where the point would go. Every change one mouse action makes is
// one undoable point-selection change. The point transform tools derive from it.
//
// The marker is drawn straight onto the input window's surface over the presented frame, with
// the 10 x 10 pixels under it kept to put back; the next frame covers it anyway.

#include <cstdint>
#include <vector>

#include "app/math/Vec3.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WinTypes.h"
#include "tools/MarqueeTool.h"

class Object;

// One control point under the pick ray.
struct PointHit {
    Object* object = nullptr;
    int index = 0;
    float distance = 0.0f;
    Vec3 point;
};

class SubSelectTool : public MarqueeTool {
public:
    static constexpr int sClassKey = kClassSubSelectTool;
    static constexpr int kCommandId = 1300;
    static constexpr int kCursorPoint = 8;
    static constexpr int kCursorInsert = 9;
    static constexpr std::uint32_t kPointFlags = 0xFFFE0000u;
    static constexpr std::uint32_t kOutlineFlags = 0xFFFE0001u;
    static constexpr int kPickMode = 1;
    // The insert marker: a circle this wide, filled light yellow (a COLORREF), black outline.
    static constexpr int kMarkerSize = 10;
    static constexpr gdi::COLORREF kMarkerColour = 0xC2FFFF;

    using MarqueeTool::MarqueeTool;

    // Control ------------------------------------------------------------------------------
    TW_TOOL_CLASS(MarqueeTool, "SubSelectTool")
    // The frame painted over the marquee and the marker: the band starts again, the marker is
    // gone.
    void Render(RenderContext& rc) override;
    bool OnMouseMove(const CPoint& p) override;

    // Tool -----------------------------------------------------------------------------------
    int GetCommandId() const override { return kCommandId; }
    bool ShowsSelectionProperties() const override { return true; }

    // The point-selection cursor everywhere.
    void SetCursorOverSelected() override { ShowCursor(kCursorPoint); }
    void SetCursorOverObject() override { ShowCursor(kCursorPoint); }
    void SetCursorOverNothing() override { ShowCursor(kCursorPoint); }

    // Every point of the selected objects under the client point, in the order the objects
    // reported them; with `withEdges` and no point, the two ends of the outline edge there
    // (`edge` set). Counts of selected and unselected points when asked.
    void PickPoints(const CPoint& p, std::vector<PointHit>& hits, int* selected, int* unselected, bool* edge,
                    bool withEdges);
    // Where the pick ray meets a selected object's outline: with `commit` a point is inserted
    // there (undoable), else the marker shows it. False when no outline is there.
    bool InsertPointAt(const CPoint& p, bool commit);
    // The point-selection changes of a click (true when it inserted a point) and of a marquee,
    // not recorded: the caller records the whole action once.
    bool ClickSelectPoints(const CPoint& p, bool shift, bool ctrl);
    void MarqueeSelectPoints(const wnd::RECT& rect, bool shift);

    bool IsMarkerShown() const { return mMarkerShown; }
    const CPoint& MarkerScreenPoint() const { return mMarkerScreen; }

protected:
    // The click (or CTRL insertion) or the marquee, recorded as one point-selection change.
    void ResolvePress(const CPoint& p, bool moved, const wnd::RECT& marquee) override;
    // Puts the pixels under the marker back.
    void HideMarker();

    bool mMarkerShown = false;
    Vec3 mMarkerPoint;
    CPoint mMarkerScreen;
    gdi::Bitmap mMarkerBackground;
};
