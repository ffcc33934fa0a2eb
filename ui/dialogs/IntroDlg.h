#pragma once

// The welcome dialog (2145): a picture with six hot spots over the dimmed main window, with
// leaves falling across it. A click on one of the four cards or on Exit ends it with the spot's
// index (the main frame maps 0 open, 1 open a sample, 2 the wizard, 3 new, 5 close); the web
// link opens the maker's site and the dialog stays; the box at the foot turns "ShowIntro" on
// and off. Escape (and Enter away from the spots) ends it with -1.
//
// The picture's parts, in client pixels: the background 2141 (602 x 429), one hover image per
// hot spot drawn over it while the pointer is there, the tick 2158 while "ShowIntro" is on, and
// seven leaves (40 x 80 cells of the sheets 2142 and 2143) multiplied and added in.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/SkinnedDialog.h"

class ShadeWin;

// One falling leaf in its column of the picture.
struct IntroSprite {
    int columnX = 0;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    int image = 0;
    float restartTime = 0;  // seconds; 0 while falling

    bool Falling() const { return restartTime <= 0.0f; }
    // `t` the time now and `dt` the frame's duration, in seconds. A leaf whose restart time has
    // come starts again above the picture in a random cell near its column, at a random speed;
    // one that has left the picture waits one to three seconds.
    void Update(float t, float dt);
};

class IntroDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2145;
    static constexpr int kWidth = 602;
    static constexpr int kHeight = 429;
    static constexpr int kSpriteCount = 7;
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 80;
    static constexpr unsigned kTimerMs = 30;
    static constexpr std::uint64_t kClickGapMs = 100;
    static constexpr int kWebLink = 4;
    static constexpr wnd::RECT kCheckArea = {12, 398, 195, 417};
    static constexpr wnd::POINT kCheckMark = {12, 398};
    // Where the site lives unless the profile's "WebAddress" says otherwise.
    static constexpr const char* kDefaultWebAddress = "https://www.korvane.example/tarnwick/";

    struct HotSpot {
        wnd::RECT rect;
        int hoverImage;
    };
    // By index (0..5).
    static const std::array<HotSpot, 6>& HotSpots();
    // The hot spot holding the point, tested in the order 1, 0, 2, 3, 4, 5; -1 for none.
    static int HotSpotAt(wnd::POINT client);
    static std::string WebAddress();

    // `mainWindow` is dimmed while the dialog runs and owns it.
    explicit IntroDlg(wnd::HWND mainWindow);
    ~IntroDlg() override;

    int HotIndex() const { return mHot; }
    const std::vector<IntroSprite>& Sprites() const { return mSprites; }
    const ShadeWin* Shade() const { return mShade.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Tick();
    void Paint();
    // Answers whether the click was used.
    bool Click(wnd::POINT client);
    int HotUnderCursor() const;
    static float NowSeconds();

    wnd::HWND mMain;
    std::unique_ptr<SkinBitmap> mBackground;
    std::vector<std::unique_ptr<SkinBitmap>> mHover;  // by hot spot index
    std::unique_ptr<SkinBitmap> mCheck;
    std::unique_ptr<SkinBitmap> mColours;
    std::unique_ptr<SkinBitmap> mShadows;
    std::unique_ptr<SkinBitmap> mCanvas;
    int mHot = -1;
    std::uint64_t mLastClickMs = 0;
    bool mClicked = false;
    std::vector<IntroSprite> mSprites;
    float mLastTime = 0;
    float mFrameTime = 0;
    bool mTicked = false;
    wnd::UINT_PTR mTimer = 0;
    std::unique_ptr<ShadeWin> mShade;
};
