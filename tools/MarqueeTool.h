#pragma once

// What the object and the point selection tools share: a left press takes the capture; a
// movement of more than 2 pixels from it (in x or in y) turns the press into a marquee drag,
// whose rectangle is drawn over the presented frame and drawn again after every frame that
// covered it; the release resolves the press once (a click or the marquee's rectangle). The
// hover cursors and the pick filter are the tools' own.

#include <cstdint>

#include "platform/window/WinTypes.h"
#include "tools/RubberBand.h"
#include "tools/Tool.h"

class Object;

class MarqueeTool : public Tool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered
    static constexpr int kClickPixels = 2;

    using Tool::Tool;

    // Control ------------------------------------------------------------------------------
    TW_CONTROL_KIND(Tool)
    // The frame painted over the band: it starts again on the new frame and is drawn at the
    // next update.
    void Render(RenderContext& rc) override;
    // A press that became a drag (not a marquee) repaints every frame; a marquee does not, so
    // the band drawn over the frame stays.
    void Update() override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;

    // The hover cursors (over a selected item, an unselected one, nothing or while SHIFT is
    // held) and the filter of the picks.
    virtual void SetCursorOverSelected() { ShowCursor(kCursorArrow); }
    virtual void SetCursorOverObject() { ShowCursor(kCursorArrow); }
    virtual void SetCursorOverNothing() { ShowCursor(kCursorArrow); }
    virtual bool CanSelect(Object* object) { return true; }

    bool IsPressed() const { return mPressed; }
    bool HasMoved() const { return mMoved; }
    const RubberBand& Band() const { return mBand; }

protected:
    // The release of a press that was not given up: `moved` with the marquee's rectangle
    // (from the smaller to the larger corner minus one), else a click at `p`.
    virtual void ResolvePress(const CPoint& p, bool moved, const wnd::RECT& marquee) = 0;
    // Whether a press that moved draws the marquee (the transform tools drag instead).
    virtual bool WantsMarquee() const { return true; }
    // The 2-pixel rule and the band, for a movement while the tool holds the capture.
    void TrackPress(const CPoint& p);

    bool mPressed = false;
    bool mMoved = false;
    bool mBandToRedraw = false;
    RubberBand mBand;
};
