#pragma once

// The base of every tool. The scene holds one current tool and hands it the input it receives;
// the base gives every tool the same camera navigation: pan with the middle button, orbit with
// the right button (a right click without a drag opens the frame's context menu where the tool
// allows it), dolly with both buttons or the wheel, and scroll with the arrow keys. Concrete
// tools override the left-button handlers and add their own behaviour on top.
//
// A tool is created by class key through the registry, lives in the application's object
// table and is deleted when the scene switches tools. Mouse points are client coordinates of
// the input window (the viewport, or the full-screen window in full screen).

#include <cstdint>

#include "app/SceneTool.h"
#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"

class ViewportLink;

// The identity of a registered tool class: its key (the class's sClassKey), its registered name
// and its kinds.
#define TW_TOOL_CLASS(Base, Name)                                                       \
    TW_CONTROL_KIND(Base)                                                               \
    int GetClassKey() const override { return sClassKey; }                              \
    const char* GetClassName() const override { return Name; }

class Tool : public SceneTool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    enum NavigationMode : int {
        kNavNone = 0,
        kNavPan = 1,
        kNavOrbitPending = 2,  // right button down, not moved yet
        kNavOrbit = 3,
        kNavDolly = 4,
    };
    // Entries of the application's cursor table.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorPan = 5;
    static constexpr int kCursorDolly = 6;
    static constexpr int kCursorOrbit = 7;
    // Arrow-key scrolling pushes the point this far past the held side of the viewport.
    static constexpr int kArrowScrollReach = 100;
    // Wheel zoom: one line counts as this many pixels of a dolly drag.
    static constexpr int kWheelPixelsPerLine = 12;

    Tool(int index, std::uint32_t magic);
    // Releases a capture the tool still holds, so that deleting it mid-drag leaves no
    // captured mouse behind.
    ~Tool() override;

    // Control ------------------------------------------------------------------------------
    void Update() override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;
    bool OnMButtonDown(const CPoint& p) override;
    bool OnMButtonUp(const CPoint& p) override;
    bool OnRButtonDown(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    bool OnMouseWheel(int lines) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnKeyDown(int virtualKey) override;
    bool OnKeyUp(int virtualKey) override;

    // Tool -----------------------------------------------------------------------------------
    virtual int GetClassKey() const { return sClassKey; }
    virtual const char* GetClassName() const { return "Tool"; }
    // Captures the mouse on the input window and takes the last mouse point as the drag start
    // (nothing when already capturing).
    virtual void BeginCapture();
    virtual void EndCapture();
    // Shows the arrow.
    void ApplyCursor() override;
    int GetCommandId() const override = 0;
    virtual bool AllowsContextMenu() const { return false; }
    // Scrolls the view while an arrow key is held; true when the view scrolled (or a
    // navigation is in progress, which keeps its drag following the view).
    virtual bool ArrowKeyScroll();

    // The frame's context menu at a screen point; the main frame installs it when it has one.
    using ContextMenuHook = void (*)(const wnd::POINT& screenPoint);
    static void SetContextMenuHook(ContextMenuHook hook);
    static ContextMenuHook GetContextMenuHook();

    int GetNavigationMode() const { return mNavMode; }
    // True while the base delivers the left and right releases that end whatever the two
    // buttons started before a both-button dolly begins: a tool that adds or finishes on a
    // release does neither for these.
    bool IsDollyStartRelease() const { return mDollyStartRelease; }
    bool IsCapturing() const { return mCapturing; }
    const CPoint& LastMousePoint() const { return mLastMouse; }
    const CPoint& DragStart() const { return mDragStart; }

protected:
    // Shows that entry of the cursor table (an entry that failed to load is not applied).
    static void ShowCursor(int entry);
    // The input window of the current view; null without one.
    static ViewportLink* Link();
    static void RequestRedraw();
    // The eye and target of the view's current setting become the saved camera.
    void SaveCamera();
    // While the tool holds the capture outside a navigation, scrolls the view when the last
    // mouse point lies in its border, and then moves the drag with it (a synthetic mouse move).
    void ScrollDragAtEdge();

    CPoint mLastMouse;
    bool mCapturing = false;
    CPoint mDragStart;
    int mNavMode = kNavNone;
    Vec3 mSavedEye;
    Vec3 mSavedTarget;
    bool mArrowLeft = false;
    bool mArrowRight = false;
    bool mArrowUp = false;
    bool mArrowDown = false;

private:
    bool mDollyStartRelease = false;

    // The release of the middle or the right button.
    bool EndNavigationButton();
    bool SetArrowKey(int virtualKey, bool down);
};
