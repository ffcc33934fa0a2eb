// The real backend: top-level windows are SDL windows, SDL's events become window-layer
// events, and the top-level surfaces reach the screen through SDL's window surfaces.
//
// Sections: start-up - events - windows - presentation - cursors - message box - test hooks.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/system/ScreenSaver.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"
#include "platform/window/sdl/DisplayLoss.h"
#include "platform/window/sdl/SdlKeys.h"
#include "platform/window/sdl/SdlTesting.h"
#include "platform/window/sdl/X11Clipboard.h"
#include "platform/window/sdl/X11Support.h"

namespace wnd {
namespace detail {

namespace {

// A focus loss is only taken as the application losing the user once no window of ours has
// regained the focus for this long: the X server reports moving the focus between two of our
// windows as a loss and a gain, which may arrive in separate batches.
constexpr std::uint64_t kDeactivationGraceMs = 250;

bool IsHeadlessDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Decodes UTF-8 text input into code points; malformed bytes are skipped.
template <typename Fn>
void ForEachCodePoint(const char* text, Fn fn) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        char32_t cp;
        int extra;
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (ok) fn(cp);
    }
}

class SdlBackend final : public Backend {
public:
    SdlBackend() : mEpoch(std::chrono::steady_clock::now()) {}
    ~SdlBackend() override { Stop(); }

    const char* Name() const override { return "sdl"; }

    void Stop() override {
        mWindows.clear();
        // SDL's display connection flushes what it still holds when it closes; errors about
        // a vanished foreign window must still meet the tolerant handler then.
        if (mVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        x11::CloseClipboard();
        x11::Shutdown();
        mVideoStarted = false;
        mTried = false;
        mDriver.clear();
        mDeactivatePending = false;
        mForeignCount = 0;
        mLocalType.clear();
        mLocalBytes.clear();
    }

    // Start-up ------------------------------------------------------------------------------

    // SDL's video starts on first need, so that programs and tests that never open a window
    // (or run without a display) do not pay for it or fail on it.
    bool EnsureVideo() {
        if (mTried) return mVideoStarted;
        mTried = true;
        // Window surfaces are plain memory copied to the window; a GPU texture behind them
        // would claim the window's GL context, which the render device wants for itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The crash handler owns the signals, and the program decides when it ends.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        mVideoStarted = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        mDriver = driver ? driver : "";
        if (mDriver == "x11") {
            x11::WatchForDisplayLoss();
            x11::IgnoreLostWakeups();
        }
        platform::ApplyScreenSaverWish();
        return true;
    }

    bool CanCreateWindows() override { return EnsureVideo(); }
    bool HasRealDisplay() override { return EnsureVideo() && !IsHeadlessDriver(mDriver); }
    std::string VideoDriver() override { return EnsureVideo() ? mDriver : std::string(); }
    bool CanBlock() const override { return true; }

    std::uint64_t NowMs() override {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - mEpoch).count());
    }

    // Events --------------------------------------------------------------------------------

    void PumpEvents() override {
        if (!mVideoStarted) return;
        x11::ServeClipboard();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
        if (mDeactivatePending && NowMs() >= mDeactivateAtMs) {
            mDeactivatePending = false;
            if (!SDL_GetKeyboardFocus()) events::DeactivateApp();
        }
    }

    void WaitEvents(int timeoutMs) override {
        if (mDeactivatePending) {
            const std::uint64_t now = NowMs();
            const int left = mDeactivateAtMs > now ? static_cast<int>(mDeactivateAtMs - now) : 0;
            timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
        }
        if (!mVideoStarted) {
            // Nothing can arrive without video: only the clock moves.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 100 : timeoutMs));
            return;
        }
        if (mForeignCount > 0 || (mDriver == "x11" && x11::OwnsClipboard())) {
            // While SDL blocks in a wait, each event it takes in sends a wake-up message to
            // one of its windows, which may be the foreign one just destroyed; the error
            // would surface when SDL closes its display, past any handler of ours. So poll.
            PollWait(timeoutMs);
        } else if (timeoutMs < 0) {
            SDL_WaitEvent(nullptr);
        } else if (timeoutMs > 0) {
            SDL_WaitEventTimeout(nullptr, timeoutMs);
        }
    }

    void PollWait(int timeoutMs) {
        constexpr int kStepMs = 5;
        for (int waited = 0; timeoutMs < 0 || waited < timeoutMs; waited += kStepMs) {
            x11::ServeClipboard();  // other programs' pastes wait on us
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        }
    }

    HWND WindowOf(Uint32 windowId) const {
        auto it = mWindows.find(windowId);
        return it == mWindows.end() ? nullptr : it->second;
    }

    static events::MouseButton ButtonOf(Uint8 button) {
        switch (button) {
            case SDL_BUTTON_RIGHT: return events::MouseButton::Right;
            case SDL_BUTTON_MIDDLE: return events::MouseButton::Middle;
            case SDL_BUTTON_X1: return events::MouseButton::X1;
            case SDL_BUTTON_X2: return events::MouseButton::X2;
            default: return events::MouseButton::Left;
        }
    }

    void TranslateWindowEvent(const SDL_WindowEvent& w) {
        const HWND hwnd = WindowOf(w.windowID);
        if (!hwnd) return;
        switch (w.event) {
            case SDL_WINDOWEVENT_MOVED: events::Moved(hwnd, w.data1, w.data2); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: events::Resized(hwnd, w.data1, w.data2); break;
            case SDL_WINDOWEVENT_MINIMIZED: events::Minimized(hwnd); break;
            case SDL_WINDOWEVENT_MAXIMIZED: events::Maximized(hwnd); break;
            case SDL_WINDOWEVENT_RESTORED: events::Restored(hwnd); break;
            case SDL_WINDOWEVENT_EXPOSED: events::Exposed(hwnd); break;
            case SDL_WINDOWEVENT_CLOSE: events::CloseRequested(hwnd); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                mDeactivatePending = false;
                events::Activate(hwnd);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                mDeactivatePending = true;
                mDeactivateAtMs = NowMs() + kDeactivationGraceMs;
                break;
            default: break;
        }
    }

    // The system window's points are the surface's; the events take client points, below the
    // window's top bar.
    static int TopInset(HWND hwnd) {
        const WindowRec* rec = Rec(hwnd);
        return rec ? ClientInsets(*rec).top : 0;
    }

    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
            case SDL_MOUSEMOTION:
                if (HWND hwnd = WindowOf(e.motion.windowID)) events::MouseMove(hwnd, e.motion.x, e.motion.y - TopInset(hwnd));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (HWND hwnd = WindowOf(e.button.windowID)) {
                    events::MouseButtonEvent(hwnd, e.button.x, e.button.y - TopInset(hwnd), ButtonOf(e.button.button),
                                             e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (HWND hwnd = WindowOf(e.wheel.windowID)) {
                    const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                    events::MouseWheel(hwnd, sign * static_cast<int>(e.wheel.preciseY * WHEEL_DELTA));
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const int vk = sdl::VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
                if (vk) events::Key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0, e.key.keysym.scancode);
                break;
            }
            case SDL_TEXTINPUT:
                // Control characters come from TranslateMessage; this brings the printable ones.
                ForEachCodePoint(e.text.text, [](char32_t cp) {
                    if (cp >= 0x20 && cp != 0x7F) events::Char(cp);
                });
                break;
            case SDL_DROPBEGIN:
                mDropFiles.clear();
                mDropWindow = e.drop.windowID;
                break;
            case SDL_DROPFILE:
            case SDL_DROPTEXT:
                if (e.drop.file) {
                    if (e.type == SDL_DROPFILE) mDropFiles.emplace_back(e.drop.file);
                    SDL_free(e.drop.file);
                }
                if (e.drop.windowID) mDropWindow = e.drop.windowID;
                break;
            case SDL_DROPCOMPLETE:
                DeliverDrop(e.drop.windowID ? e.drop.windowID : mDropWindow);
                break;
            case SDL_SYSWMEVENT:
                if (const unsigned long gone = x11::DestroyedWindow(e.syswm.msg)) {
                    if (HWND hwnd = ForeignWrapper(gone)) events::ForeignGone(hwnd);
                }
                break;
            default: break;
        }
    }

    // SDL names no point for a drop: it lands where the pointer is.
    void DeliverDrop(Uint32 windowId) {
        std::vector<std::string> files;
        files.swap(mDropFiles);
        const HWND hwnd = WindowOf(windowId);
        SDL_Window* window = SDL_GetWindowFromID(windowId);
        if (!hwnd || !window || files.empty()) return;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window, &wx, &wy);
        events::DropFiles(hwnd, gx - wx, gy - wy, files);
    }

    HWND ForeignWrapper(unsigned long id) const {
        for (HWND top : S().topLevels) {
            WindowRec* rec = Rec(top);
            if (rec && rec->foreign && rec->foreignId == id && !rec->destroying) return top;
        }
        return nullptr;
    }

    // Windows -------------------------------------------------------------------------------

    static SDL_Window* Native(const WindowRec& rec) { return static_cast<SDL_Window*>(rec.native); }

    // A window holding the keyboard goes away: the keyboard goes back to its owner, as a window
    // manager does (and nobody else does where there is none, as on a virtual display).
    static void HandKeyboardToOwner(const WindowRec& rec, SDL_Window* window) {
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) return;
        const WindowRec* owner = Rec(rec.owner);
        SDL_Window* target = owner ? Native(*owner) : nullptr;
        if (!target || owner->foreign || owner->destroying || !(owner->style & WS_VISIBLE) ||
            (owner->style & WS_MINIMIZE)) {
            return;
        }
        SDL_RaiseWindow(target);
        SDL_SetWindowInputFocus(target);
    }

    bool CreateNative(WindowRec& rec) override {
        if (!EnsureVideo()) return false;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if ((rec.style & WS_POPUP) && (rec.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
        if (rec.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (rec.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (rec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (rec.owner && (rec.style & WS_POPUP)) flags |= SDL_WINDOW_SKIP_TASKBAR;
        SDL_Window* window = SDL_CreateWindow(rec.text.c_str(), rec.rect.left, rec.rect.top,
                                              std::max(1, RectWidth(rec.rect)), std::max(1, RectHeight(rec.rect)), flags);
        if (!window) return false;
        // SDL wakes its waits by sending an event to one of its windows over a second X
        // connection; a window whose creation still sits in the first connection's buffer
        // is unknown to the server then, and the error ends the process when SDL closes.
        if (mDriver == "x11") x11::SyncDisplay(x11::DisplayOf(window));
        rec.native = window;
        mWindows[SDL_GetWindowID(window)] = rec.self;
        return true;
    }

    bool AttachForeign(WindowRec& rec, unsigned long id) override {
        // A preview host hands us an X11 window id: when nothing else chose a driver yet,
        // SDL must not settle on another one (Wayland) that cannot take it.
        if (!mTried && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (!EnsureVideo() || mDriver != "x11") return false;
        x11::Track(id);
        if (!x11::Alive(id)) return false;
        // We draw into a child of our own that covers the host's window, never into the host's
        // window itself, where a child of the host would hide the picture. From here on the
        // wrapper stands for that child: it dies with the host.
        const unsigned long child = x11::CreateCoveringChild(id);
        if (!child) return false;
        rec.foreignId = child;
        SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(child)));
        if (!window) {
            x11::DestroyChild(child);
            return false;
        }
        // Let the errors of SDL's set-up arrive now (a host that already takes button
        // presses refuses SDL's request for them; that is harmless and swallowed).
        x11::SyncDisplay(x11::DisplayOf(window));
        if (!x11::Alive(child)) {
            SDL_DestroyWindow(window);
            x11::DestroyChild(child);
            return false;
        }
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &width, &height);
        rec.rect = {x, y, x + width, y + height};
        rec.native = window;
        mWindows[SDL_GetWindowID(window)] = rec.self;
        ++mForeignCount;
        return true;
    }

    void DestroyNative(WindowRec& rec, bool gone) override {
        SDL_Window* window = Native(rec);
        rec.native = nullptr;
        if (!window) return;
        if (rec.foreign) --mForeignCount;
        if (!rec.foreign && !gone) HandKeyboardToOwner(rec, window);
        mWindows.erase(SDL_GetWindowID(window));
        void* display = rec.foreign ? x11::DisplayOf(window) : nullptr;
        SDL_DestroyWindow(window);
        // What SDL sent about a vanished window fails; collect those errors while the
        // window is still tracked.
        if (rec.foreign || gone) x11::SyncDisplay(display);
        if (rec.foreign) x11::DestroyChild(rec.foreignId);
    }

    void SetNativeRect(WindowRec& rec) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.foreign || rec.fullscreen) return;
        SDL_SetWindowPosition(window, rec.rect.left, rec.rect.top);
        SDL_SetWindowSize(window, std::max(1, RectWidth(rec.rect)), std::max(1, RectHeight(rec.rect)));
    }

    void SetNativeMinimumSize(WindowRec& rec, int width, int height) override {
        SDL_Window* window = Native(rec);
        if (window && !rec.foreign) SDL_SetWindowMinimumSize(window, std::max(0, width), std::max(0, height));
    }

    void SetNativeVisible(WindowRec& rec, bool visible) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.foreign) return;
        if (visible) {
            SDL_ShowWindow(window);
        } else {
            HandKeyboardToOwner(rec, window);
            SDL_HideWindow(window);
        }
    }

    void SetNativeShowState(WindowRec& rec, int command) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.foreign) return;
        if (command == SW_MINIMIZE) {
            SDL_MinimizeWindow(window);
        } else if (command == SW_MAXIMIZE) {
            SDL_MaximizeWindow(window);
        } else {
            SDL_RestoreWindow(window);
        }
    }

    void SetNativeTitle(WindowRec& rec) override {
        if (SDL_Window* window = Native(rec); window && !rec.foreign) SDL_SetWindowTitle(window, rec.text.c_str());
    }

    void SetNativeIcon(WindowRec& rec, int width, int height, const std::uint32_t* pixels) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.foreign || !pixels || width <= 0 || height <= 0) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                               width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    void SetNativeTopmost(WindowRec& rec, bool topmost) override {
        if (SDL_Window* window = Native(rec); window && !rec.foreign) SDL_SetWindowAlwaysOnTop(window, topmost ? SDL_TRUE : SDL_FALSE);
    }

    void SetNativeFullscreen(WindowRec& rec, bool fullscreen) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.foreign) return;
        if (!fullscreen) SDL_SetWindowBordered(window, (rec.style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
        if (fullscreen && !x11::HasWindowManager(window)) {
            // A bare X server (no window manager) ignores full-screen requests, and SDL would
            // then ignore size changes on a window it believes full screen. A borderless window
            // covering the display is the same picture.
            SDL_Rect bounds{};
            const int display = SDL_GetWindowDisplayIndex(window);
            if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
                SDL_SetWindowSize(window, bounds.w, bounds.h);
                return;
            }
        }
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!fullscreen) {
            SDL_SetWindowSize(window, std::max(1, RectWidth(rec.restoreRect)), std::max(1, RectHeight(rec.restoreRect)));
            SDL_SetWindowPosition(window, rec.restoreRect.left, rec.restoreRect.top);
        }
    }

    void RaiseNative(WindowRec& rec) override {
        if (SDL_Window* window = Native(rec); window && !rec.foreign && (rec.style & WS_VISIBLE)) SDL_RaiseWindow(window);
    }

    bool ForeignAlive(WindowRec& rec) override { return x11::Alive(rec.foreignId); }

    // Presentation --------------------------------------------------------------------------

    void Present(WindowRec& rec, const RECT& dirty) override {
        SDL_Window* window = Native(rec);
        if (!window || rec.backing.empty()) return;
        if (rec.foreign && !x11::Alive(rec.foreignId)) return;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) return;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(rec.backing.data(), rec.surfaceWidth, rec.surfaceHeight,
                                                                 32, rec.surfaceWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!source) return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect area{dirty.left, dirty.top, RectWidth(dirty), RectHeight(dirty)};
        SDL_Rect at = area;
        SDL_BlitSurface(source, &area, target, &at);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurfaceRects(window, &at, 1);
    }

    // Cursors -------------------------------------------------------------------------------

    static SDL_SystemCursor SystemShape(int idc) {
        switch (idc) {
            case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
            case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
            case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
            case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
            case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
            case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
            case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
            case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
            case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
            case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
            case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
            default: return SDL_SYSTEM_CURSOR_ARROW;
        }
    }

    void* CreateNativeCursor(const Cursor& cursor) override {
        if (!EnsureVideo()) return nullptr;
        if (cursor.systemId) return SDL_CreateSystemCursor(SystemShape(cursor.systemId));
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(cursor.pixels.data()),
                                                                cursor.width, cursor.height, 32, cursor.width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
        if (!image) return nullptr;
        SDL_Cursor* native = SDL_CreateColorCursor(image, cursor.hotX, cursor.hotY);
        SDL_FreeSurface(image);
        return native;
    }

    void DestroyNativeCursor(void* native) override {
        if (mVideoStarted && native) SDL_FreeCursor(static_cast<SDL_Cursor*>(native));
    }

    void ShowNativeCursor(void* native) override {
        if (!mVideoStarted) return;
        if (native) {
            SDL_SetCursor(static_cast<SDL_Cursor*>(native));
            SDL_ShowCursor(SDL_ENABLE);
        } else {
            SDL_ShowCursor(SDL_DISABLE);
        }
    }

    void SetMouseCapture(bool capture) override {
        if (mVideoStarted) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }

    void WarpCursor(POINT screen) override {
        if (mVideoStarted) SDL_WarpMouseGlobal(screen.x, screen.y);
    }

    RECT DesktopRect() override {
        if (!EnsureVideo()) return {};
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {0, 0, mode.w, mode.h};
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        return {};
    }

    // Clipboard -----------------------------------------------------------------------------

    bool SetClipboardText(const std::string& utf8) override {
        mLocalType.clear();
        mLocalBytes.clear();
        return EnsureVideo() && SDL_SetClipboardText(utf8.c_str()) == 0;
    }

    std::string GetClipboardText() override {
        if (!EnsureVideo()) return {};
        // Asking SDL while our own connection holds the selection would make SDL wait for an
        // answer that only this thread could give.
        if (mDriver == "x11" && x11::OwnsClipboard()) return {};
        if (!SDL_HasClipboardText()) return {};
        // SDL answers an empty string rather than null when it cannot get the text.
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }

    // Data of the program's own types go over X11's selection where there is one; other
    // drivers (headless, Wayland) keep them within the program.
    static constexpr int kClipboardWaitMs = 1000;
    bool SelectionClipboard() { return EnsureVideo() && mDriver == "x11"; }

    bool SetClipboardData(const std::string& type, const std::string& bytes) override {
        if (SelectionClipboard()) return x11::SetClipboardData(type, bytes, kMaxClipboardDataBytes);
        mLocalType = type;
        mLocalBytes = bytes;
        return true;
    }

    bool HasClipboardData(const std::string& type) override {
        if (SelectionClipboard()) return x11::ClipboardOffers(type, kClipboardWaitMs);
        return !type.empty() && mLocalType == type;
    }

    bool GetClipboardData(const std::string& type, std::string* bytes) override {
        if (SelectionClipboard()) return x11::GetClipboardData(type, bytes, kMaxClipboardDataBytes, kClipboardWaitMs);
        if (type.empty() || mLocalType != type) return false;
        *bytes = mLocalBytes;
        return true;
    }

    // Message box ---------------------------------------------------------------------------

    bool ShowMessageBox(const std::string& text, const std::string& caption, unsigned style, int* answer) override {
        // With a headless driver SDL would look for any other way to show a box (and find
        // an X server nobody watches); without a display it would fail anyway.
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if (mVideoStarted ? IsHeadlessDriver(mDriver) : (wanted && IsHeadlessDriver(wanted))) return false;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;

        struct ButtonSet { int ids[3]; const char* texts[3]; int count; };
        static const ButtonSet kSets[] = {
            {{IDOK}, {"OK"}, 1},
            {{IDOK, IDCANCEL}, {"OK", "Cancel"}, 2},
            {{IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}, 3},
            {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, 3},
            {{IDYES, IDNO}, {"Yes", "No"}, 2},
            {{IDRETRY, IDCANCEL}, {"Retry", "Cancel"}, 2},
        };
        const unsigned type = style & MB_TYPEMASK;
        const ButtonSet& set = kSets[type < 6 ? type : 0];
        const int defaultId = DefaultMessageBoxAnswer(style);
        // Escape and closing the box answer Cancel when there is one, else the last button.
        const int escapeId = set.ids[set.count - 1];
        SDL_MessageBoxButtonData buttons[3];
        for (int i = 0; i < set.count; ++i) {
            buttons[i].flags = 0;
            if (set.ids[i] == defaultId) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (set.ids[i] == escapeId) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons[i].buttonid = set.ids[i];
            buttons[i].text = set.texts[i];
        }
        Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        switch (style & MB_ICONMASK) {
            case MB_ICONERROR: flags |= SDL_MESSAGEBOX_ERROR; break;
            case MB_ICONWARNING: flags |= SDL_MESSAGEBOX_WARNING; break;
            default: flags |= SDL_MESSAGEBOX_INFORMATION; break;
        }
        const SDL_MessageBoxData data{flags, nullptr, caption.c_str(), text.c_str(), set.count, buttons, nullptr};
        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
        *answer = chosen >= 0 ? chosen : escapeId;
        return true;
    }

    // Test hooks ----------------------------------------------------------------------------

    Uint32 IdOf(HWND hwnd) const {
        WindowRec* rec = Rec(hwnd);
        return rec && rec->native ? SDL_GetWindowID(Native(*rec)) : 0;
    }

    bool Started() const { return mVideoStarted; }

private:
    std::chrono::steady_clock::time_point mEpoch;
    bool mTried = false;
    bool mVideoStarted = false;
    std::string mDriver;
    std::unordered_map<Uint32, HWND> mWindows;
    // The files of a drop in progress (between SDL's begin and complete) and its window.
    std::vector<std::string> mDropFiles;
    Uint32 mDropWindow = 0;
    bool mDeactivatePending = false;
    std::uint64_t mDeactivateAtMs = 0;
    int mForeignCount = 0;
    std::string mLocalType;  // the program's own clipboard where there is no X11 selection
    std::string mLocalBytes;
};

SdlBackend* ActiveSdl() {
    if (!Running()) return nullptr;
    auto* b = dynamic_cast<SdlBackend*>(S().backend.get());
    return b && b->EnsureVideo() ? b : nullptr;
}

bool Push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace detail

namespace sdl {

using detail::ActiveSdl;
using detail::Push;

int VirtualKeyFromKeyName(const char* sdlKeyName) {
    const SDL_Keycode key = SDL_GetKeyFromName(sdlKeyName);
    if (key == SDLK_UNKNOWN) return 0;
    return VirtualKeyFromSdl(key, SDL_GetScancodeFromKey(key));
}

bool PushKeyEvent(const char* sdlKeyName, bool down) {
    if (!ActiveSdl()) return false;
    const SDL_Keycode key = SDL_GetKeyFromName(sdlKeyName);
    if (key == SDLK_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return Push(e);
}

bool PushTextEvent(const char* utf8) {
    if (!ActiveSdl() || std::strlen(utf8) >= SDL_TEXTINPUTEVENT_TEXT_SIZE) return false;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, utf8);
    return Push(e);
}

namespace {

// The SDL id of a top-level window of ours; 0 when the SDL backend is not running or the
// window has no SDL window.
Uint32 SdlIdOf(HWND topLevel) {
    auto* b = ActiveSdl();
    return b ? b->IdOf(topLevel) : 0;
}

}  // namespace

bool PushMouseButtonEvent(HWND topLevel, int x, int y, int button, bool down, int clicks) {
    const Uint32 id = SdlIdOf(topLevel);
    if (!id) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool PushMouseMotionEvent(HWND topLevel, int x, int y) {
    const Uint32 id = SdlIdOf(topLevel);
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    return Push(e);
}

bool PushMouseWheelEvent(HWND topLevel, int notches) {
    const Uint32 id = SdlIdOf(topLevel);
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(e);
}

bool PushFocusEvent(HWND topLevel, bool gained) {
    const Uint32 id = SdlIdOf(topLevel);
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return Push(e);
}

}  // namespace sdl
}  // namespace wnd
