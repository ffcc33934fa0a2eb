// Default message processing, and the Window object base.

#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window_local.h"

namespace wnd {

using namespace detail;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window, as users expect everywhere. The Alt state
            // travels in the message (bit 29), as it was when the key was pressed.
            if (static_cast<int>(wParam) == VK_F4 && (static_cast<std::uint64_t>(lParam) & (1u << 29))) {
                PostMessage(RootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            rec->text = text ? text : "";
            if (!rec->IsChild() && !rec->foreign) B().SetNativeTitle(*rec);
            return 1;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(rec->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCPAINT: {
            // A plain border in the inset: dark for WS_BORDER, sunken for the edge styles.
            const DrawContext* dc = reinterpret_cast<const DrawContext*>(wParam);
            if (!dc || !dc->IsValid()) return 0;
            const int w = RectWidth(rec->rect), h = RectHeight(rec->rect);
            auto frame = [&](int inset, std::uint32_t topLeft, std::uint32_t bottomRight) {
                const RECT r{inset, inset, w - inset, h - inset};
                if (IsRectEmpty(r)) return;
                FillRect(*dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
                FillRect(*dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
                FillRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
                FillRect(*dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
            };
            int edge = 0;
            if (rec->style & WS_BORDER) frame(edge++, 0xFF646464u, 0xFF646464u);
            if (rec->exStyle & WS_EX_CLIENTEDGE) {
                frame(edge++, 0xFF808080u, 0xFFFFFFFFu);
                frame(edge++, 0xFF404040u, 0xFFD4D0C8u);
            }
            if (rec->exStyle & WS_EX_STATICEDGE) frame(edge++, 0xFF808080u, 0xFFFFFFFFu);
            return 0;
        }
        case WM_ERASEBKGND: {
            if (!rec->background) return 0;
            const DrawContext* dc = reinterpret_cast<const DrawContext*>(wParam);
            if (!dc || !dc->IsValid()) return 0;
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(*dc, client, *rec->background);
            return 1;
        }
        case WM_SETCURSOR: {
            // The parent chooses first, so a container can set one cursor for all it holds.
            if (rec->IsChild() && rec->parent && SendMessage(rec->parent, WM_SETCURSOR, wParam, lParam)) return 1;
            rec = Rec(hwnd);
            if (rec && rec->classCursor && static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))) == HTCLIENT) {
                SetCursor(rec->classCursor);
                return 1;
            }
            return 0;
        }
        case WM_MOUSEWHEEL:
        case WM_HELP:
            // Unhandled, these travel up to a window that wants them.
            if (rec->IsChild() && rec->parent) return SendMessage(rec->parent, msg, wParam, lParam);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(rec->style & WS_MINIMIZE)) {
                HWND focus = GetFocus();
                if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
            }
            return 0;
        default:
            return 0;
    }
}

// Window objects ----------------------------------------------------------------------------

Window::~Window() {
    if (!mHwnd || !IsWindow(mHwnd)) return;
    // The derived part is gone. Hand the window back to its previous procedure before
    // destroying it; when someone subclassed over us that cannot be undone, and the messages
    // of the destruction reach only this base part (whose members are still alive).
    HWND hwnd = mHwnd;
    UnsubclassWindow();
    wnd::DestroyWindow(hwnd);
}

void Window::Attach(HWND hwnd, WNDPROC previous) {
    mHwnd = hwnd;
    mPrevious = std::move(previous);
    mPreviousObject = nullptr;
    mPreviousToken = 0;
    mToken = hwnd ? ++S().procToken : 0;
}

bool Window::Create(std::uint32_t exStyle, const std::string& className, const std::string& text,
                    std::uint32_t style, const RECT& rect, HWND parent, int id, void* createParam) {
    if (mHwnd) return false;
    S().creating = this;
    // `this` may be deleted by PostNcDestroy when creation fails: touch nothing after.
    HWND hwnd = CreateWindowEx(exStyle, className, text, style, rect.left, rect.top, RectWidth(rect),
                               RectHeight(rect), parent, id, createParam);
    S().creating = nullptr;
    return hwnd != nullptr;
}

bool Window::SubclassWindow(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (mHwnd || !rec) return false;
    Window* previousObject = rec->object;
    const std::uint64_t previousToken = rec->procToken;
    WNDPROC previous = wnd::SetWindowProc(hwnd, detail::WindowAccess::Thunk(this));
    Attach(hwnd, std::move(previous));
    mPreviousObject = previousObject;
    mPreviousToken = previousToken;
    rec->object = this;
    rec->procToken = mToken;
    return true;
}

HWND Window::UnsubclassWindow() {
    WindowRec* rec = Rec(mHwnd);
    if (!rec || !rec->proc) return nullptr;
    // Only when our procedure is still the outermost one: undoing a chain out of order would
    // cut out whoever subclassed after us.
    if (rec->procToken != mToken) return nullptr;
    HWND hwnd = mHwnd;
    rec->proc = std::make_shared<const WNDPROC>(mPrevious);
    rec->object = mPreviousObject;
    rec->procToken = mPreviousToken;
    Attach(nullptr, {});
    return hwnd;
}

bool Window::Destroy() { return mHwnd && wnd::DestroyWindow(mHwnd); }

Window* Window::FromHandle(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec ? rec->object : nullptr;
}

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT Window::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A copy: the previous procedure must survive even if this message destroys the window.
    const WNDPROC previous = mPrevious;
    return CallWindowProc(previous, mHwnd, msg, wParam, lParam);
}

LRESULT Window::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!mHwnd) mHwnd = hwnd;
    const LRESULT result = WindowProc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        if (WindowRec* rec = Rec(hwnd); rec && rec->object == this) {
            rec->object = mPreviousObject;
            rec->procToken = mPreviousToken;
        }
        Attach(nullptr, {});
        PostNcDestroy();  // may delete this
    }
    return result;
}

}  // namespace wnd
