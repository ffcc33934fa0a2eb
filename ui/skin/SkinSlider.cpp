// The skinned slider with its auto-repeating arrows.
//
// Geometry: the track's usable part runs from x = 16 to width - 17 (width - 33 pixels); the
// arrows take the 11 pixels at each end and show only while the pointer is over the slider.

#include <cmath>

#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

namespace {

// Runs a horizontal slider as a static control with two child windows, the arrows, at its ends. A
// press or drag goes through SetFromPoint, arrows and arrow keys go through Step, and both change
// mPos, repaint and report through OnChange; SetPos changes it silently. The slider's Render draws
// the wood, track and thumb for its own Paint and again for the arrows, which lie over it. A timer
// polls the pointer to show or hide the arrows. Create has to run before anything that needs the
// window, because the arrows are made as its children.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverMs = 100;
// May share the number 1 with the hover timer: timer ids belong to a window, and this timer runs
// on the arrow, the other on the slider.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 30;
constexpr std::uint64_t kRepeatDelayMs = 200;
// After a repeat the mark is set 170 ms into the past, so the next one needs only more than 30 ms
// instead of more than 200. With ticks at exact 30 ms steps after a press at 0, the arrow steps at
// 210, then 270 (at 240 the difference is just 200), then 330.
constexpr std::uint64_t kRepeatBackdateMs = 170;
constexpr int kTrackMargin = 16;
constexpr int kArrowWidth = 11;
constexpr const char* kArrowClass = "TwSliderArrow";

// Usable track length; zero or less for a slider too small to have one.
int Span(int width) { return width - 2 * kTrackMargin - 1; }

}  // namespace

// ArrowButton ---------------------------------------------------------------------------------

bool ArrowButton::Create(SkinSlider& slider, const RECT& rect, int id) {
    RegisterSkinClass(kArrowClass, CS_HREDRAW | CS_VREDRAW);
    // Set before the window exists, so a message arriving during creation already finds the
    // slider.
    mSlider = &slider;
    // Without WS_VISIBLE the arrow starts hidden; HoverCheck shows it.
    return CreateControl(kArrowClass, "", WS_CHILD, rect, slider.GetHwnd(), id);
}

void ArrowButton::Release(bool capturedElsewhere) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag still
    // set, that handler would call Release again and step twice.
    mIsPressed = false;
    if (!capturedElsewhere && GetCapture() == GetHwnd()) ReleaseCapture();
    KillTimer(GetHwnd(), kRepeatTimer);
    Redraw();
    // One final step: a quick click steps exactly once, on release.
    if (mSlider) mSlider->Step(GetDlgCtrlID(GetHwnd()), false);
}

void ArrowButton::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!mSlider) return;
        // What the slider shows beneath, then the arrow over it.
        RECT mine{};
        GetWindowRect(GetHwnd(), &mine);
        POINT at{mine.left, mine.top};
        ScreenToClient(mSlider->GetHwnd(), &at);
        RECT sliderClient{};
        GetClientRect(mSlider->GetHwnd(), &sliderClient);
        // Render draws the slider as a whole, so the bitmap has the slider's size and only the
        // part under this arrow is copied. In a slider 200 wide the right arrow copies from x =
        // 189.
        gdi::Bitmap under(sliderClient.right, sliderClient.bottom);
        gdi::DC mem(under);
        mSlider->Render(mem, {0, 0});
        gdi::BitBlt(dc, 0, 0, client.right, client.bottom, under, at.x, at.y, gdi::SRCCOPY);
        (mIsPressed ? mPressed : mNormal).DrawTransparent(dc, {0, 3});
    });
}

LRESULT ArrowButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            mIsPressed = true;
            // The press itself does not step, it only starts the delay. A click shorter than the
            // delay therefore gets just the step made in Release.
            mLastStepMs = GetMessageClockMs();
            SetCapture(GetHwnd());
            SetTimer(GetHwnd(), kRepeatTimer, kRepeatMs);
            Redraw();
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer && mIsPressed && mSlider) {
                const std::uint64_t now = GetMessageClockMs();
                if (now - mLastStepMs > kRepeatDelayMs) {
                    mSlider->Step(GetDlgCtrlID(GetHwnd()), true);
                    mLastStepMs = now - kRepeatBackdateMs;
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (mIsPressed) Release(false);
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window that gains the capture. Losing it to another window ends the
            // press like a release, final step included.
            if (mIsPressed && ParamToHandle(lParam) != GetHwnd()) Release(true);
            return 0;
        case WM_DESTROY:
            KillTimer(GetHwnd(), kRepeatTimer);
            return Default(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// SkinSlider ----------------------------------------------------------------------------------

SkinSlider::SkinSlider() : mThumb(2118), mDecrease(2162, 2161), mIncrease(2160, 2163) {}

// The window may already be gone with the dialog, hence the test before destroying it.
SkinSlider::~SkinSlider() {
    // The arrows are children: they go with the window, before this object's members.
    if (GetHwnd() && IsWindow(GetHwnd())) Destroy();
}

bool SkinSlider::Create(HWND parent, const RECT& rect, int id, bool clamp) {
    mClamp = clamp;
    // SS_NOTIFY is needed for the mouse: a static control without it lets clicks through to its
    // parent.
    if (!CreateControl("Static", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, rect,
                        parent, id)) {
        return false;
    }
    PlaceArrows();
    mTimer = SetTimer(GetHwnd(), kHoverTimer, kHoverMs) != 0;
    return true;
}

bool SkinSlider::ReplaceTrackbar(HWND dialog, int id, int maximum, bool clamp) {
    HWND trackbar = GetDlgItem(dialog, id);
    RECT r{};
    if (!trackbar || !dlg::TakePlaceholder(dialog, id, &r)) return false;
    // Set before Create, so the first paint already uses the right range.
    mMax = maximum;
    if (!Create(dialog, r, id, clamp)) return false;
    // Just before the trackbar: the same place in the tab order, and found first by its id.
    HWND before = GetWindow(trackbar, GW_HWNDPREV);
    // SetWindowPos inserts behind the window it is given, so it gets the trackbar's predecessor;
    // with none, the slider goes to the top.
    SetWindowPos(GetHwnd(), before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void SkinSlider::PlaceArrows() {
    const RECT c = Client();
    mDecrease.Create(*this, {0, 0, kArrowWidth, c.bottom}, 1);
    mIncrease.Create(*this, {c.right - kArrowWidth, 0, c.right, c.bottom}, 2);
}

int SkinSlider::Limit(int v) const {
    if (!mClamp) return v;
    // The inner max keeps the upper bound from falling below the lower one when mMax is negative,
    // which std::clamp does not allow.
    return std::clamp(v, 0, std::max(0, mMax));
}

// Does not call OnChange, so setting a position from code sends no message; the Home and End keys
// add that call themselves.
void SkinSlider::SetPos(int pos) {
    pos = Limit(pos);
    if (pos == mPos) return;
    mPos = pos;
    Redraw();
}

// Inverse of the thumb placement in Render. With width 233 the span is 200, so for a maximum of
// 100, x = 66 gives 100 * 50 / 200 = 25. A slider without a usable track yields 0.
void SkinSlider::SetFromPoint(int x) {
    const int span = Span(Client().right);
    double v = 0.0;
    if (span > 0) v = static_cast<double>(mMax) * (x - kTrackMargin) / span;
    int pos = static_cast<int>(std::round(v));  // halves away from zero
    // Applies even with clamping off, since a drag can leave the track on either side.
    pos = std::clamp(pos, 0, std::max(0, mMax));
    if (pos == mPos) return;
    mPos = pos;
    Redraw();
    OnChange(mPos, mDragging);
}

void SkinSlider::Step(int arrowId, bool tracking) {
    const int v = Limit(arrowId == 2 ? mPos + 1 : mPos - 1);
    if (v != mPos) {
        mPos = v;
        Redraw();
    }
    // Reported even at a limit where nothing moved, so the owner still gets the final call with
    // `tracking` false.
    OnChange(mPos, tracking);
}

void SkinSlider::OnChange(int pos, bool tracking) {
    HWND parent = GetParent(GetHwnd());
    // The high word holds the control id, not the position, and lParam is 0, so the parent has to
    // read the position from the slider.
    if (parent) PostMessage(parent, WM_HSCROLL, MAKEWPARAM(dlg::SB_THUMBTRACK, GetDlgCtrlID(GetHwnd())), 0);
}

void SkinSlider::Render(gdi::DC& dc, POINT deviceOrigin) const {
    if (!gSkin) return;
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    client = OffsetRect(client, deviceOrigin.x, deviceOrigin.y);
    const POINT screen = ScreenOrigin(GetHwnd());
    // The screen position of the DC's own zero point, which keeps the wood in step with the
    // surroundings wherever the slider is drawn.
    gSkin->FillBackground(dc, client, {screen.x - deviceOrigin.x, screen.y - deviceOrigin.y});
    gSkin->DrawTrack(dc, client);
    if (!IsWindowEnabled(GetHwnd())) return;
    const int span = std::max(0, Span(RectWidth(client)));
    // Without clamping mPos may lie outside the range; the thumb still stays on the track.
    const int p = std::clamp(mPos, 0, std::max(0, mMax));
    // The fraction is cut off: position 25 of 100 on a span of 200 gives 50, and the thumb's
    // centre lands at x = 66. A maximum of 0 would divide by zero and puts the thumb at the start.
    const int offset = mMax > 0 ? static_cast<int>(static_cast<double>(p) / mMax * span) : 0;
    const int x = client.left + offset + kTrackMargin - mThumb.Width() / 2;
    mThumb.DrawTransparent(dc, {x, client.top});
}

void SkinSlider::EndDrag() {
    // Cleared first for the same reason as in ArrowButton::Release: the capture message would
    // otherwise end the drag a second time.
    mDragging = false;
    if (GetCapture() == GetHwnd()) ReleaseCapture();
    OnChange(mPos, false);
}

void SkinSlider::HoverCheck() {
    // While a button is held the arrows stay as they are, so a pressed arrow is not hidden under
    // the pointer.
    if (GetCapture() || mDragging) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(GetHwnd(), &cursor);
    const bool inside = PtInRect(Client(), cursor) && IsWindowVisible(GetHwnd());
    if (inside == mArrowsShown) return;
    mArrowsShown = inside;
    ShowWindow(mDecrease.GetHwnd(), inside ? SW_SHOW : SW_HIDE);
    ShowWindow(mIncrease.GetHwnd(), inside ? SW_SHOW : SW_HIDE);
}

void SkinSlider::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        Render(dc, {0, 0});
        if (GetFocus() == GetHwnd()) {
            // No focus look is prescribed; a dotted line under the track shows it.
            dc.SelectPen({gdi::PS_DOT, 1, gTextColor});
            const int y = std::min(client.bottom - 1, 17);
            dc.MoveTo(kTrackMargin - 4, y);
            dc.LineTo(client.right - kTrackMargin + 3, y);
        }
    });
}

LRESULT SkinSlider::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            // Without this answer the dialog would use the arrow keys to move the focus.
            return dlg::DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
            SetFocus(GetHwnd());
            SetCapture(GetHwnd());
            // Set before SetFromPoint, which passes it on as `tracking`.
            mDragging = true;
            SetFromPoint(GET_X_LPARAM(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (mDragging) SetFromPoint(GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (mDragging) EndDrag();
            return 0;
        case WM_CAPTURECHANGED:
            if (mDragging && ParamToHandle(lParam) != GetHwnd()) EndDrag();
            return 0;
        case WM_KEYDOWN:
            // The keyboard moves the slider as the arrows do.
            switch (static_cast<int>(wParam)) {
                case VK_LEFT: case VK_DOWN: Step(1, false); return 0;
                case VK_RIGHT: case VK_UP: Step(2, false); return 0;
                case VK_HOME: SetPos(0); OnChange(mPos, false); return 0;
                case VK_END: SetPos(mMax); OnChange(mPos, false); return 0;
                default: return Default(msg, wParam, lParam);
            }
        case WM_TIMER:
            if (wParam == kHoverTimer) HoverCheck();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            return DefaultThenRedraw(msg, wParam, lParam);
        case WM_DESTROY:
            KillTimer(GetHwnd(), kHoverTimer);
            mTimer = false;
            return Default(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

void DDX_SkinSlider(dlg::DataExchange& dx, int id, int& value) {
    if (dx.Failed()) return;
    auto* slider = FindSkinControl<SkinSlider>(dx.GetDialog().GetHwnd(), id);
    if (!slider) return;
    // SetPos limits the value to the current maximum, so SetMax belongs before this exchange: 150
    // loaded against a maximum of 100 is saved back as 100.
    if (dx.Saving()) value = slider->GetPos();
    else slider->SetPos(value);
}
