#pragma once

// Shared inside platform/window only: the window records, the layer's state and the backend
// interface. Backends see windows through WindowRec and report back through WindowEvents.h.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/window/Cursor.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace wnd {

struct Cursor {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
    int systemId = 0;          // IDC_* for a system cursor, 0 for an image cursor
    void* native = nullptr;    // the backend's cursor, made on first use
    bool nativeFailed = false;
};

namespace detail {

struct WindowRec {
    HWND self = nullptr;
    std::string className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    std::optional<std::uint32_t> background;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int id = 0;
    LONG_PTR userData = 0;
    HWND parent = nullptr;  // WS_CHILD windows only
    HWND owner = nullptr;   // top-level windows only
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect;         // window rectangle: screen for top-level windows, parent client for children
    std::vector<RECT> region;  // where a child takes the mouse (window coordinates); empty: all of it
    std::shared_ptr<TopBar> topBar;  // top-level windows only: the strip above the client area
    RECT restoreRect;  // before maximising
    std::string text;
    std::shared_ptr<const WNDPROC> proc;
    std::uint64_t procToken = 0;  // the Window object whose procedure is outermost, 0 for none
    Window* object = nullptr;
    bool destroying = false;
    bool fullscreen = false;
    bool foreignGone = false;

    // Painting.
    RECT update;  // client coordinates; empty: nothing owed
    bool eraseOwed = false;

    // Top-level windows.
    void* native = nullptr;  // the backend's window
    bool foreign = false;
    // The id handed to CreateWindowFromForeign; a backend may swap in the window it really
    // draws into (the SDL backend's child inside the host's window), whose end is the wrapper's.
    unsigned long foreignId = 0;
    std::vector<std::uint32_t> backing;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    RECT dirty;  // surface coordinates drawn since the last presentation
    bool presentSurface = true;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual void Stop() = 0;

    virtual bool CanCreateWindows() = 0;
    virtual bool HasRealDisplay() = 0;
    virtual std::string VideoDriver() = 0;
    // Whether WaitEvents really blocks (false: nothing arrives unless a test injects it).
    virtual bool CanBlock() const = 0;

    virtual std::uint64_t NowMs() = 0;
    // Reports pending system events through WindowEvents.h.
    virtual void PumpEvents() = 0;
    // Blocks until a system event or the timeout (negative: none); the null backend moves
    // its clock by the timeout instead.
    virtual void WaitEvents(int timeoutMs) = 0;

    // Top-level windows. rec.rect holds the wanted screen rectangle (the backend may move it
    // and then reports Moved/Resized).
    virtual bool CreateNative(WindowRec& rec) = 0;
    virtual bool AttachForeign(WindowRec& rec, unsigned long id) = 0;
    // `gone`: the foreign window no longer exists, do not touch it.
    virtual void DestroyNative(WindowRec& rec, bool gone) = 0;
    virtual void SetNativeRect(WindowRec& rec) = 0;
    // The smallest size the user may give a resizable window (0 x 0: no limit). Backends whose
    // windows the user cannot size ignore it.
    virtual void SetNativeMinimumSize(WindowRec& rec, int width, int height) {}
    virtual void SetNativeVisible(WindowRec& rec, bool visible) = 0;
    virtual void SetNativeShowState(WindowRec& rec, int showCommand) = 0;  // SW_MINIMIZE/MAXIMIZE/RESTORE
    virtual void SetNativeTitle(WindowRec& rec) = 0;
    // 32-bit pixels, or null to remove the icon. Backends without window icons ignore it.
    virtual void SetNativeIcon(WindowRec& rec, int width, int height, const std::uint32_t* pixels) {}
    virtual void SetNativeTopmost(WindowRec& rec, bool topmost) = 0;
    virtual void SetNativeFullscreen(WindowRec& rec, bool fullscreen) = 0;
    virtual void RaiseNative(WindowRec& rec) = 0;
    virtual void Present(WindowRec& rec, const RECT& dirty) = 0;
    // Periodic check that a foreign window still exists.
    virtual bool ForeignAlive(WindowRec& rec) = 0;

    virtual void* CreateNativeCursor(const Cursor& cursor) = 0;
    virtual void DestroyNativeCursor(void* native) = 0;
    virtual void ShowNativeCursor(void* native) = 0;  // null hides the pointer
    virtual void SetMouseCapture(bool capture) = 0;
    virtual void WarpCursor(POINT screen) = 0;

    virtual RECT DesktopRect() = 0;
    // The clipboard's text (UTF-8 without NUL bytes). False / empty when there is none.
    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual std::string GetClipboardText() = 0;
    // Bytes under a type of the program's own; setting replaces whatever the clipboard held,
    // text included. The layer checks the sizes (kMaxClipboardDataBytes).
    virtual bool SetClipboardData(const std::string& type, const std::string& bytes) = 0;
    virtual bool HasClipboardData(const std::string& type) = 0;
    virtual bool GetClipboardData(const std::string& type, std::string* bytes) = 0;
    // False when no box could be shown (then the layer writes to stderr).
    virtual bool ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                                int* answer) = 0;
};

std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateNullBackend();

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT intervalMs = 0;
    std::uint64_t dueMs = 0;
};

struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct State {
    std::unique_ptr<Backend> backend;

    // Window slots: a handle is (generation << 32) | (slot + 1).
    std::vector<std::unique_ptr<WindowRec>> slots;
    std::vector<std::uint32_t> generations;
    std::deque<std::uint32_t> freeSlots;
    std::vector<HWND> topLevels;  // z-order, topmost first
    std::map<std::string, WNDCLASS, CaselessLess> classes;

    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x1000;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool appActive = false;
    // Key state as the input arrives (GetAsyncKeyState), and as of the last input message
    // taken from the queue (GetKeyState), so that a handler sees the state its message had.
    std::uint8_t keyDown[256] = {};
    std::uint8_t syncDown[256] = {};
    std::uint8_t syncToggled[256] = {};
    POINT cursorPos;

    std::set<Cursor*> cursors;  // image cursors the program has not destroyed
    std::map<int, std::unique_ptr<Cursor>> systemCursors;
    HCURSOR currentCursor = nullptr;

    Window* creating = nullptr;  // the object Window::Create is creating a window for
    MessageBoxHook messageBoxHook;
    std::uint64_t procToken = 0;
    std::uint64_t lastForeignCheckMs = 0;
};

State& S();

// Window's private hooks for the layer.
struct WindowAccess {
    static WNDPROC Thunk(Window* object) {
        return [object](HWND h, UINT m, WPARAM w, LPARAM l) { return object->Dispatch(h, m, w, l); };
    }
    // Answers the token of the procedure the object now provides.
    static std::uint64_t Attach(Window* object, HWND hwnd, WNDPROC previous) {
        object->Attach(hwnd, std::move(previous));
        return object->mToken;
    }
};

WindowRec* AllocWindow();
void FreeWindow(HWND hwnd);
Backend& B();  // starts the layer with the default backend when needed
bool Running();

WindowRec* Rec(HWND hwnd);  // null for dead handles
HWND RootOf(HWND hwnd);     // the top-level window of a window
RECT ClientInsets(const WindowRec& rec);
RECT ClientRectOf(const WindowRec& rec);  // {0, 0, cx, cy}
POINT ClientOriginInSurface(HWND hwnd);   // where the client origin lies in the top-level surface
POINT ClientOriginOnScreen(HWND hwnd);

// Internal pieces shared by the files of the layer.
void SendSizeAndMove(HWND hwnd);
void ResizeSurface(WindowRec& top);
void InvalidateTree(HWND hwnd, const RECT* clientRect, bool erase);
void PresentDirtySurfaces();
void ActivateNextAfter(HWND leaving);
void OnWindowHidden(HWND hwnd);
void ForgetWindowInput(HWND hwnd);  // focus, capture, activation of a window going away
void DropQueuedMessages(HWND hwnd);
void KillWindowTimers(HWND hwnd);
void PumpSystem();
void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Moves GetKeyState's view past an input message (taken, dropped, or never queued).
void ApplyInputToKeyState(UINT message, WPARAM wParam);
void DestroyAllSilently();
void ReleaseNativeCursors();
void ApplyCursor(HCURSOR cursor);
HWND HitTest(HWND topLevel, POINT client);
// The minimum tracking size a resizable top-level window answers to WM_GETMINMAXINFO; 0 x 0
// for other windows and for one without a limit.
SIZE MinTrackSize(HWND hwnd);
// Moves/resizes and sends WM_MOVE/WM_SIZE; `fromSystem` when the backend already did it. A
// resizable top-level window is kept at its minimum tracking size or larger.
void ApplyRect(HWND hwnd, const RECT& rect, bool redraw, bool fromSystem);
void SetShowState(HWND hwnd, int command, bool fromSystem);
std::uint64_t NextDueTimerMs(bool* any);

}  // namespace detail
}  // namespace wnd
