/*
 * Shows a progress window that stays usable while a long computation runs on the same thread. Open
 * creates the dialog, disables its owner and attaches the bar and the cancel button; the
 * computation then calls PumpMessages so that paints and clicks get through, and watches the flag
 * it gave to Open. Position messages mark the bar as changed, which lets its Paint put off redraws
 * that come too soon. Close, also run by the destructor, undoes the disabling.
 */
#include "ui/dialogs/ProgressDlg.h"

#include <algorithm>

#include "platform/window/MessageLoop.h"

using namespace wnd;

namespace {

constexpr int kTemplate = 2017;
constexpr int kBarId = 4061;
constexpr UINT_PTR kCatchUpTimer = 1;
constexpr std::uint64_t kMovedRepaintMs = 100;
constexpr std::uint64_t kStillRepaintMs = 500;

}  // namespace

// ProgressBar ---------------------------------------------------------------------------------

ProgressBar::ProgressBar() : mFill(2138) {}

void ProgressBar::SetRange(int n) { SendMessage(GetHwnd(), dlg::PBM_SETRANGE32, 0, n); }

void ProgressBar::SetPos(int pos) { SendMessage(GetHwnd(), dlg::PBM_SETPOS, static_cast<WPARAM>(pos), 0); }

int ProgressBar::Pos() const { return static_cast<int>(SendMessage(GetHwnd(), dlg::PBM_GETPOS, 0, 0)); }

void ProgressBar::Paint() {
    PAINTSTRUCT ps;
    if (!BeginPaint(GetHwnd(), &ps)) return;
    const std::uint64_t now = GetMessageClockMs();
    const int pos = Pos();
    // A moving bar is redrawn at most every 100 ms, a still one every 500 ms; a paint for any
    // other reason (shown, uncovered) always draws.
    if (mPainted && mValueChanged) {
        // With the last paint at 1000 ms and a moved position at 1040, the wait is 100, so nothing
        // is drawn and the timer is set for the 60 ms left.
        const std::uint64_t wait = pos == mLastPaintPos ? kStillRepaintMs : kMovedRepaintMs;
        if (now - mLastPaintMs < wait) {
            // What is skipped now is drawn when the time has come.
            SetTimer(GetHwnd(), kCatchUpTimer, static_cast<UINT>(wait - (now - mLastPaintMs)));
            // BeginPaint and EndPaint still mark the area as painted; otherwise WM_PAINT would
            // keep coming back until the wait was over.
            EndPaint(GetHwnd(), &ps);
            return;
        }
    }
    mLastPaintMs = now;
    mLastPaintPos = pos;
    mPainted = true;
    mValueChanged = false;
    ++mPaintCount;
    if (ps.dc.IsValid() && gSkin) {
        const RECT client = Client();
        gdi::Bitmap offscreen(std::max(1, client.right), std::max(1, client.bottom));
        gdi::DC mem(offscreen);
        gSkin->DrawSmallFrame(mem, client, ScreenOrigin(GetHwnd()), 2);
        // PBM_GETRANGE answers the low limit for 1 and the high limit for 0.
        const int lo = static_cast<int>(SendMessage(GetHwnd(), dlg::PBM_GETRANGE, 1, 0));
        const int hi = static_cast<int>(SendMessage(GetHwnd(), dlg::PBM_GETRANGE, 0, 0));
        const RECT inner{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
        // An empty range would divide by zero below.
        if (hi > lo && !IsRectEmpty(inner) && !mFill.Empty()) {
            const double part = static_cast<double>(std::clamp(pos, lo, hi) - lo) / (hi - lo);
            // The fill runs one image width ahead of the true share. At position 50 of 0 to 200,
            // with 100 pixels inside and an image 8 wide, it is 25 + 8 = 33; the minimum below
            // stops it at the inner edge.
            const int fill = static_cast<int>(part * RectWidth(inner)) + mFill.Width();
            mFill.StretchDraw(mem, {inner.left, inner.top, inner.left + std::min(fill, RectWidth(inner)),
                                    inner.top + mFill.Height()});
        }
        gdi::DC dc(ps.dc);
        gdi::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen, 0, 0, gdi::SRCCOPY);
    }
    EndPaint(GetHwnd(), &ps);
}

LRESULT ProgressBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case dlg::PBM_SETPOS:
        case dlg::PBM_DELTAPOS:
        case dlg::PBM_STEPIT:
        case dlg::PBM_SETRANGE:
        case dlg::PBM_SETRANGE32:
            // Marks the next paint as caused by a value, the only kind that Paint may delay.
            mValueChanged = true;
            return Default(msg, wParam, lParam);
        case WM_TIMER:
            if (wParam == kCatchUpTimer) {
                // The timer would repeat by itself, and one catch-up paint is enough; Paint sets
                // it again if it is still too early.
                KillTimer(GetHwnd(), kCatchUpTimer);
                Redraw();
                return 0;
            }
            return Default(msg, wParam, lParam);
        case WM_SYSCOMMAND:
            // The screen saver must not start over a computation the user is watching.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
            return Default(msg, wParam, lParam);
        case WM_DESTROY:
            KillTimer(GetHwnd(), kCatchUpTimer);
            return Default(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// ProgressDlg ---------------------------------------------------------------------------------

ProgressDlg::ProgressDlg(HWND mainWindow) : SkinnedDialog(kTemplate, mainWindow), mMain(mainWindow) {}

ProgressDlg::~ProgressDlg() { Close(); }

bool ProgressDlg::IsOpen() const { return GetHwnd() && IsWindow(GetHwnd()); }

// The cancel pointer may be null. It is kept, not copied, so the flag must live as long as the
// dialog can be cancelled. It is cleared even when creating the window fails.
bool ProgressDlg::Open(const std::string& caption, bool* cancel) {
    mCancel = cancel;
    if (mCancel) *mCancel = false;
    EnsureInterface();
    if (!CreateModeless()) return false;
    mMain = Owner();
    // Disabling the owner makes this modeless window act as a modal one.
    if (mMain) EnableWindow(mMain, false);
    SetWindowText(GetHwnd(), caption);
    mBar.Subclass(GetHwnd(), kBarId);
    mCancelButton.Subclass(GetHwnd(), IDCANCEL);
    ApplyInterfaceLook();
    ShowWindow(GetHwnd(), SW_SHOW);
    UpdateWindow(GetHwnd());
    return true;
}

// Empties the queue without waiting, then returns. False means that the program is quitting and
// the caller should stop its work.
bool ProgressDlg::PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The loop has taken WM_QUIT off the queue, so it is posted again for the outer
            // message loop to end on.
            PostQuitMessage(0);
            return false;
        }
        if (!dlg::PreTranslateDialogMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return true;
}

void ProgressDlg::Close() {
    if (!IsOpen()) return;
    // The owner is enabled before the window goes; while it is disabled, the system would pass
    // activation to some other window.
    if (mMain && IsWindow(mMain)) EnableWindow(mMain, true);
    Destroy();
}

void ProgressDlg::OnCancel() {
    // Only the flag tells the computation to stop; the window closes at once, without waiting for
    // it.
    if (mCancel) *mCancel = true;
    Close();
}
