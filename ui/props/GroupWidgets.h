#pragma once

// The panel's title and its groups. The title shows the class's tool icon and the caption in
// a larger font over the wood; a group holds the value widgets that follow it in the list and
// stacks them. A framed group (the tree designer's) draws a black frame under a header image
// and collapses or expands on a click in its header; a plain group draws nothing of its own.

#include <memory>
#include <string>

#include "platform/gdi/Font.h"
#include "ui/props/PropWidget.h"
#include "ui/skin/SkinBitmap.h"

class UIGroup : public PropWidget {
public:
    static constexpr int kCollapsedImage = 2045;
    static constexpr int kExpandedImage = 2046;
    static constexpr int kGap = 5;
    static constexpr int kHeaderX = 6;

    UIGroup(PropControl* panel, int id, const wnd::RECT& layoutRect, const std::string& caption, bool framed);

    bool IsStacked() override { return true; }
    void OnButton(int id) override;
    // Shows the children when expanded (hides them otherwise), stacks them under the header
    // 5 pixels apart and takes the height they need.
    void Layout() override;
    // The caption (the window text, drawn on the header images).
    void SetValue(const std::string& text, bool final, bool notify) override;
    void Enable(bool enable) override { wnd::EnableWindow(GetHwnd(), enable); }

    bool Framed() const { return mFramed; }
    bool Expanded() const { return mExpanded; }
    int HeaderHeight() const;

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint();

    bool mFramed;
    bool mExpanded = true;
};

// The header images of framed groups, loaded once for all groups.
const SkinBitmap& GroupHeaderImage(bool expanded);

class TitleGroup : public PropWidget {
public:
    static constexpr int kIconWidth = 39;
    static constexpr int kIconHeight = 36;
    static constexpr int kIconPitch = 78;
    static constexpr int kTextX = 43;
    static constexpr gdi::COLORREF kTextColour = gdi::RGB(64, 0, 0);

    TitleGroup(PropControl* panel, int id, const wnd::RECT& rect, const std::string& caption, int classKey);

    void SetValue(const std::string& text, bool final, bool notify) override;
    int ClassKey() const { return mClassKey; }
    // The tool strip's index of the class icon drawn, -1 for none.
    int IconIndex() const;
    // The title's height: a quarter character's margin, the larger of the font and the icon,
    // and the frame line.
    static int HeightFor(const gdi::Font* font);

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint();

    std::unique_ptr<gdi::Font> mFont;
    int mClassKey;
};
