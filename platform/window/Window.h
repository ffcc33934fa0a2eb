#pragma once

// Windows: the tree of windows with handles, window procedures, creation and destruction,
// attributes and geometry. The message queue is in MessageLoop.h (included here), focus,
// capture and activation in Input.h, painting in Paint.h.
//
// Top-level windows are system windows (SDL windows on the real backend); child windows are
// rectangles of ours inside their top-level, which share its pixel surface. All of it runs on
// the one user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/MessageLoop.h"
#include "platform/window/Messages.h"
#include "platform/window/WinTypes.h"

namespace wnd {

struct Cursor;
using HCURSOR = Cursor*;
namespace detail { struct WindowAccess; }

// A window procedure. Unhandled messages go on to DefWindowProc (or to the procedure that
// was there before, for a subclassed window).
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// What WM_NCCREATE and WM_CREATE carry in their lParam.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    int id = 0;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    std::uint32_t style = 0;
    const char* lpszName = "";
    const char* lpszClass = "";
    std::uint32_t dwExStyle = 0;
};

// A window class: the procedure, cursor and background that windows created by its name get.
// `background` is the colour (0xAARRGGBB) DefWindowProc's WM_ERASEBKGND fills with; none
// means the window draws its whole background itself. Names compare without case.
struct WNDCLASS {
    std::string name;
    UINT style = 0;  // CS_*
    WNDPROC proc;    // empty: DefWindowProc
    HCURSOR cursor = nullptr;
    std::optional<std::uint32_t> background;
};

// False when a class of that name already exists or the name is empty.
bool RegisterClass(const WNDCLASS& cls);
bool UnregisterClass(const std::string& name);
bool GetClassInfo(const std::string& name, WNDCLASS* out);

// Creates a window. `className` names a registered class, or is empty for a plain window
// (DefWindowProc, no cursor, no background). With WS_CHILD, `parent` is the parent and the
// rectangle is in its client coordinates; otherwise the window is top-level, `parent` (if
// any) becomes its owner, and the rectangle is in screen coordinates (CW_USEDEFAULT allowed).
// Sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, then shows the window when WS_VISIBLE
// is given. Null on failure (unknown class, dead parent, a creation message refusing, or no
// system window).
HWND CreateWindowEx(std::uint32_t exStyle, const std::string& className, const std::string& text,
                    std::uint32_t style, int x, int y, int width, int height, HWND parent, int id,
                    void* createParam = nullptr);

// Destroys the window, its owned windows and its children: WM_DESTROY goes to the window and
// then down the tree, WM_NCDESTROY comes back up (children before their parent). The
// window's timers die with it and its queued messages are dropped. False for a dead handle.
bool DestroyWindow(HWND hwnd);

// True while the handle names a window that has not received WM_NCDESTROY. Safe for any
// value, including handles of long-destroyed windows.
bool IsWindow(HWND hwnd);

// Wraps a window of another program (an X11 window id, as screen-saver hosts pass for the
// preview) as a top-level window of ours whose client area is the foreign window's. Children
// created inside it draw into a native child window that covers the foreign window's area and
// stacks above the foreign program's own children. When the foreign window goes away, the
// wrapper and its children are destroyed (they receive WM_DESTROY as usual) and IsWindow
// answers false. Null when the id does not name a live window or the backend has none.
HWND CreateWindowFromForeign(unsigned long nativeId);
bool IsForeignWindow(HWND hwnd);

// The default processing of every message.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Replaces the window's procedure and answers the previous one, which the new procedure calls
// for what it does not handle (CallWindowProc). An empty procedure means DefWindowProc.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Tree -------------------------------------------------------------------------------------
// The parent of a child window; the owner of a top-level window (as the original does).
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);  // GW_*; siblings in z-order, first is topmost
HWND GetAncestor(HWND hwnd, UINT flags);   // GA_PARENT, GA_ROOT, GA_ROOTOWNER
bool IsChild(HWND parent, HWND hwnd);      // any depth
std::vector<HWND> GetChildWindows(HWND parent);  // direct children, topmost first
std::vector<HWND> GetTopLevelWindows();          // topmost first
HWND GetDlgItem(HWND parent, int id);            // first direct child with that id
int GetDlgCtrlID(HWND hwnd);

// Attributes -------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);  // GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA
// Sets and answers the previous value. Changing WS_VISIBLE or WS_DISABLED this way changes
// the flag only (as the original does); use ShowWindow and EnableWindow for the full effect.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
std::string GetClassName(HWND hwnd);
// Sends WM_SETTEXT (DefWindowProc stores the text; a top-level window shows it as its title).
bool SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
// The small icon the system shows for a top-level window (its title bar, the task list):
// 32-bit pixels (0xAARRGGBB, top-down), copied. Null pixels remove it. False for a child or a
// dead window.
bool SetWindowIcon(HWND hwnd, int width, int height, const std::uint32_t* pixels);

// Shows, hides, minimises, maximises or restores (SW_*). Showing a top-level window with
// SW_SHOW, SW_SHOWNORMAL, SW_RESTORE or SW_SHOWMAXIMIZED activates it; minimising or hiding
// the active window activates the next one (or deactivates the application when none is
// left). Answers whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);  // the window and all its ancestors have WS_VISIBLE
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
// Answers whether the window was disabled before. Sends WM_ENABLE; a window losing its
// enabled state also loses the focus.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Geometry ---------------------------------------------------------------------------------
// The window rectangle in screen coordinates, and the client rectangle ({0, 0, cx, cy}).
// A child window's client area lies inside its border (WS_BORDER: 1 pixel, WS_EX_CLIENTEDGE:
// 2 more); a top-level window's client area is its whole system window.
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
// Moves a window; for a child the coordinates are in its parent's client area. Sends WM_MOVE
// and WM_SIZE as they change.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The deepest visible, enabled window at a screen point (null when none of ours is there).
HWND WindowFromPoint(POINT screenPoint);
// A child window's region: the rectangles of its window rectangle (window coordinates, the
// top-left corner at 0, 0) where it is hit by the mouse. Outside them a point belongs to
// whatever lies beneath, as if the window were not there. An empty list removes the region
// (the whole rectangle is the window's again).
bool SetWindowRegion(HWND hwnd, std::vector<RECT> rects);

// A strip across the top of a top-level window, above its client area (the menu bar): the
// client area starts below it, so GetClientRect, the client coordinates of input and the
// children's places leave it out. The layer draws it through `paint` whenever the window is
// painted (a context over the strip, its origin the strip's top-left corner) and hands it the
// mouse moves and button messages (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) that land on it, at points
// of the strip, unless a window holds the capture. Input coordinates of the window layer's events
// are client coordinates: the strip lies at negative y.
struct DrawContext;
struct TopBar {
    int height = 0;
    std::function<void(HWND topLevel, const DrawContext& dc, int width)> paint;
    std::function<void(HWND topLevel, UINT message, POINT barPoint)> mouse;
};
// Puts the strip over a top-level window (null: none); the client area changes size (WM_SIZE)
// and the window is repainted. False for a child or a dead window.
bool SetTopBar(HWND topLevel, std::shared_ptr<TopBar> bar);
std::shared_ptr<TopBar> GetTopBar(HWND topLevel);
// Draws the strip again now (its state changed).
void RedrawTopBar(HWND topLevel);

// Full screen as a borderless window covering the desktop; the display mode never changes.
// A WS_POPUP window created with exactly the desktop's rectangle starts this way.
bool SetFullscreenDesktop(HWND topLevel, bool fullscreen);
bool IsFullscreenDesktop(HWND topLevel);

// Window objects ---------------------------------------------------------------------------
// The base of the program's window classes: a window whose procedure is a virtual function.
// Create() makes a new window run by this object (it receives WM_NCCREATE and WM_CREATE);
// SubclassWindow() takes over an existing window, for instance a dialog control found by id.
// Messages the object does not handle go to Default(): the procedure it replaced, which is
// the class's procedure or DefWindowProc.
//
// Lifetime: the object does not own itself. When the window is destroyed, the object is
// detached after WM_NCDESTROY and PostNcDestroy() runs; an object that lives only as long as
// its window deletes itself there. Destroying the object first destroys its window (the
// object's handlers no longer run by then).
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Create(std::uint32_t exStyle, const std::string& className, const std::string& text,
                std::uint32_t style, const RECT& rect, HWND parent, int id, void* createParam = nullptr);
    bool SubclassWindow(HWND hwnd);
    // Gives the window back its previous procedure; null when another procedure was installed
    // over this object's since (the chain cannot be undone out of order).
    HWND UnsubclassWindow();
    bool Destroy();

    HWND GetHwnd() const { return mHwnd; }
    // The object attached to a window, or null.
    static Window* FromHandle(HWND hwnd);

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void PostNcDestroy() {}

private:
    friend struct detail::WindowAccess;
    LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hwnd, WNDPROC previous);

    HWND mHwnd = nullptr;
    WNDPROC mPrevious;
    Window* mPreviousObject = nullptr;
    std::uint64_t mPreviousToken = 0;
    std::uint64_t mToken = 0;  // identifies the procedure this object installed
};

}  // namespace wnd
