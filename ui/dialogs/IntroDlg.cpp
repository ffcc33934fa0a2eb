/*
 * Runs an animated picture dialog from a 30 ms timer. OnInitDialog loads the images, gives the
 * sprites their start times and starts the timer; each WM_TIMER then goes to Tick, which finds the
 * spot under the pointer, moves the sprites and forces a paint. Paint composes the whole frame in
 * mCanvas before copying it to the window. Sprites and Tick share one clock, NowSeconds, so a
 * restart time is an absolute time on it. Click and OnOK end the dialog with a hot spot's index.
 */
#include "ui/dialogs/IntroDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/AppSettings.h"
#include "app/Log.h"
#include "app/math/Random.h"
#include "platform/profile/Profile.h"
#include "platform/system/Process.h"
#include "platform/window/Display.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"
#include "ui/dialogs/ShadeWin.h"

using namespace wnd;

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr int kBackground = 2141;
constexpr int kCheckImage = 2158;
constexpr int kColourSheet = 2142;
constexpr int kShadowSheet = 2143;

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void IntroSprite::Update(float t, float dt) {
    // A positive restartTime means the sprite is waiting. The call that ends the wait only places
    // it; it starts to move at the next one.
    if (restartTime > 0.0f) {
        if (t < restartTime) return;
        image = RandomInt(0, 5);
        x = static_cast<float>(columnX + RandomInt(-20, 20));
        // One cell height above the top edge, so that it slides into view instead of popping up.
        y = -static_cast<float>(IntroDlg::kCellHeight);
        vx = 0.0f;
        vy = RandomFloat(60.0f, 140.0f);
        restartTime = 0.0f;
        return;
    }
    x += vx * dt;
    y += vy * dt;
    // From -80 to 429 is 509 pixels, so a fall takes about 3.6 seconds at speed 140 and 8.5 at
    // speed 60.
    if (y >= static_cast<float>(IntroDlg::kHeight)) restartTime = t + RandomFloat(1.0f, 3.0f);
}

const std::array<IntroDlg::HotSpot, 6>& IntroDlg::HotSpots() {
    static const std::array<HotSpot, 6> spots = {{
        {{17, 147, 141, 358}, 2148},   // open a saved tarnwick
        {{162, 147, 286, 358}, 2152},  // open a sample
        {{313, 147, 437, 358}, 2146},  // the wizard
        {{460, 147, 584, 358}, 2154},  // new from scratch
        {{300, 391, 450, 423}, 2156},  // the web site
        {{508, 392, 552, 416}, 2150},  // exit
    }};
    return spots;
}

int IntroDlg::HotSpotAt(POINT client) {
    // The rectangles do not overlap, so this order changes no result while that holds. The value
    // returned is the index in the table, not the place in this list.
    static constexpr int kOrder[] = {1, 0, 2, 3, 4, 5};
    for (int index : kOrder) {
        if (Contains(HotSpots()[static_cast<std::size_t>(index)].rect, client)) return index;
    }
    return -1;
}

std::string IntroDlg::WebAddress() {
    return profile::UserProfile().GetString("Settings", "WebAddress", kDefaultWebAddress);
}

IntroDlg::IntroDlg(HWND mainWindow) : SkinnedDialog(kTemplate, mainWindow), mMain(mainWindow) {}

IntroDlg::~IntroDlg() {
    // The shade goes before the main window is invalidated, so that the window is repainted
    // without it. As a plain member it would outlive this body.
    mShade.reset();
    if (mMain && IsWindow(mMain)) InvalidateRect(mMain, nullptr, true);
}

float IntroDlg::NowSeconds() { return static_cast<float>(static_cast<double>(GetMessageClockMs()) * 0.001); }

bool IntroDlg::OnInitDialog() {
    ApplyInterfaceLook();
    // The main window dims behind the welcome.
    if (mMain && IsWindow(mMain)) {
        mShade = std::make_unique<ShadeWin>(mMain);
        mShade->Create();
    }
    mBackground = std::make_unique<SkinBitmap>(kBackground);
    // Kept in the order of HotSpots, because Paint picks the hover image with the same index as
    // the rectangle.
    for (const HotSpot& spot : HotSpots()) mHover.push_back(std::make_unique<SkinBitmap>(spot.hoverImage));
    mCheck = std::make_unique<SkinBitmap>(kCheckImage);
    mColours = std::make_unique<SkinBitmap>(kColourSheet);
    mShadows = std::make_unique<SkinBitmap>(kShadowSheet);
    mCanvas = std::make_unique<SkinBitmap>(kWidth, kHeight);

    mLastTime = NowSeconds();
    mFrameTime = 0.0f;
    mSprites.assign(kSpriteCount, IntroSprite());
    for (int i = 0; i < kSpriteCount; ++i) {
        IntroSprite& s = mSprites[static_cast<std::size_t>(i)];
        // Columns run from 40 to 520. With up to 20 pixels of scatter and a 40-pixel cell, a
        // sprite ends at 580 at most, inside the 602-pixel picture.
        s.columnX = 40 + 80 * i;
        // Each shows up within its first six seconds.
        s.restartTime = RandomFloat(0.0f, 6.0f) + mLastTime;
    }
    mTimer = SetTimer(GetHwnd(), kTimerId, kTimerMs);

    // The picture's size, centred over the owner (the screen without one).
    RECT around{};
    const HWND owner = Owner();
    // A minimised owner has no useful place on screen, so the desktop stands in for it. On a 1920
    // x 1080 desktop the corner comes to (659, 325).
    if (!owner || !GetWindowRect(owner, &around) || IsIconic(owner)) around = GetDesktopRect();
    const int x = around.left + (RectWidth(around) - kWidth) / 2;
    const int y = around.top + (RectHeight(around) - kHeight) / 2;
    MoveWindow(GetHwnd(), x, y, kWidth, kHeight, true);
    SkinnedDialog::OnInitDialog();
    // By the usual dialog convention, false keeps the system from setting the default focus
    // itself.
    return false;
}

int IntroDlg::HotUnderCursor() const {
    POINT p{};
    if (!GetCursorPos(&p) || !ScreenToClient(GetHwnd(), &p)) return -1;
    return HotSpotAt(p);
}

void IntroDlg::Tick() {
    SetActiveWindow(GetHwnd());
    mHot = HotUnderCursor();
    const float t = NowSeconds();
    // The first tick has no earlier one to measure from and takes 0.1 seconds. Later ones are
    // capped at 0.5, so after a stall a sprite at speed 140 jumps 70 pixels at most.
    mFrameTime = mTicked ? std::min(0.5f, t - mLastTime) : 0.1f;
    mTicked = true;
    mLastTime = t;
    for (IntroSprite& s : mSprites) s.Update(t, mFrameTime);
    InvalidateRect(GetHwnd(), nullptr, false);
    // Paints at once; a WM_PAINT left in the queue would wait behind other messages.
    UpdateWindow(GetHwnd());
}

void IntroDlg::Paint() {
    std::uint32_t* canvas = mCanvas->GetPixels();
    const std::uint32_t* background = mBackground->GetPixels();
    // The copy takes the full picture as one block, so it runs only when the background has
    // exactly that size.
    if (canvas && background && mBackground->Width() == kWidth && mBackground->Height() == kHeight) {
        std::memcpy(canvas, background, sizeof(std::uint32_t) * static_cast<std::size_t>(kWidth) * kHeight);
    }
    if (mHot >= 0) {
        const RECT& r = HotSpots()[static_cast<std::size_t>(mHot)].rect;
        mHover[static_cast<std::size_t>(mHot)]->CopyInto(*mCanvas, {r.left, r.top}, {0, 0, RectWidth(r), RectHeight(r)});
    }
    if (gSettings && gSettings->showIntro) mCheck->CopyInto(*mCanvas, kCheckMark, {0, 0, mCheck->Width(), mCheck->Height()});
    for (const IntroSprite& s : mSprites) {
        if (!s.Falling()) continue;
        const POINT at{RoundHalfAway(s.x), RoundHalfAway(s.y)};
        // The sheet holds its cells side by side: image 3 takes x 120 to 160.
        const int c = s.image * kCellWidth;
        const RECT cell{c, 0, c + kCellWidth, kCellHeight};
        // The shadow darkens the canvas before the colours are added; the other way round it would
        // darken the sprite itself.
        mShadows->MultiplyInto(*mCanvas, at, cell);
        mColours->AddInto(*mCanvas, at, cell);
    }
    mCanvas->PutPixels(false);

    PAINTSTRUCT ps;
    if (BeginPaint(GetHwnd(), &ps) && ps.dc.IsValid()) {
        gdi::DC dc(ps.dc);
        gdi::BitBlt(dc, 0, 0, kWidth, kHeight, mCanvas->Bitmap(), 0, 0, gdi::SRCCOPY);
    }
    EndPaint(GetHwnd(), &ps);
}

// Spots other than the link end the dialog whatever the timing. The link and the check box share
// one time stamp: after a press at 1000 ms, one at 1080 is ignored and does not move the stamp, so
// one at 1100 counts. mClicked keeps the first press from being measured against a stamp never
// set.
bool IntroDlg::Click(POINT client) {
    const int hot = HotSpotAt(client);
    mHot = hot;
    const std::uint64_t now = GetMessageClockMs();
    // A second press this soon is the rest of a double click: it opens and toggles nothing again.
    const bool tooSoon = mClicked && now - mLastClickMs < kClickGapMs;
    if (hot >= 0 && hot != kWebLink) {
        EndDialog(hot);
        return true;
    }
    if (hot == kWebLink) {
        if (tooSoon) return true;
        const std::string address = WebAddress();
        std::string error;
        // A failure to open is only logged; the press still counts as used and is time-stamped.
        if (!platform::OpenWithDesktop(address, &error)) Log("IntroDlg: cannot open %s: %s", address.c_str(), error.c_str());
        mLastClickMs = now;
        mClicked = true;
        return true;
    }
    if (tooSoon || !Contains(kCheckArea, client)) return false;
    if (gSettings) gSettings->SetShowIntro(!gSettings->showIntro);
    mLastClickMs = now;
    mClicked = true;
    InvalidateRect(GetHwnd(), nullptr, false);
    return true;
}

void IntroDlg::OnOK() {
    // Enter picks the spot under the pointer.
    EndDialog(HotUnderCursor());
}

void IntroDlg::OnCancel() { EndDialog(-1); }

LRESULT IntroDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            if (wParam == kTimerId) {
                Tick();
                return 0;
            }
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, since Paint covers the whole picture and a
            // separate erase would flicker.
            return 1;
        case WM_LBUTTONDOWN:
            if (Click({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
            break;
        case WM_DESTROY:
            if (mTimer) KillTimer(GetHwnd(), kTimerId);
            mTimer = 0;
            break;
        default:
            break;
    }
    return SkinnedDialog::WindowProc(msg, wParam, lParam);
}
