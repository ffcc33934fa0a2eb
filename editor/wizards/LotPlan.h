#pragma once

// The small plan of the lot on the whole-lot wizard's positions page: a square control that
// shows a 2688 x 2688 square of ground (x to the right, z upward) with the lot's fence, the
// pond and the house of the chosen styles, each of which the user drags into place.

#include <memory>
#include <string>
#include <vector>

#include "app/math/Matrix.h"
#include "platform/gdi/Gdi.h"
#include "ui/skin/SkinControls.h"

class LotPlan : public SkinControl {
public:
    enum Item { kNone = 0, kPond = 1, kHouse = 2, kFence = 3 };
    static constexpr float kGround = 2688.0f;
    static constexpr gdi::COLORREF kPondFill = 0xFFBB7F;
    static constexpr gdi::COLORREF kHouseFill = 0xA0FFFF;
    static constexpr gdi::COLORREF kDeckFill = 0x5D85E1;
    static constexpr gdi::COLORREF kFencePen = 0x123688;
    static constexpr int kPatternBitmap = 2124;

    struct Polygon {
        std::vector<wnd::POINT> points;
        gdi::COLORREF fill = 0;
    };

    LotPlan();
    ~LotPlan() override;

    // A square control (its height made its width) over `rect` of the parent; the items start
    // at their places.
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);
    // The same without a window, for a plan of `size` pixels (the tests' plans).
    void SetSize(int width, int height);

    const Matrix& PlanMatrix() const { return mPlanMatrix; }
    // World point -> plan pixels relative to an item (no translation), rounded half away from
    // zero.
    wnd::POINT Project(const Vec3& world) const;
    // A plan point to the ground point under it.
    Vec3 PlanToWorld(wnd::POINT p) const;

    // The lot in feet; lays the fence out again when it changed (or `force`).
    void SetLotSize(int widthFeet, int lengthFeet, bool force = false);
    int LotWidth() const { return mLotWidth; }
    int LotLength() const { return mLotLength; }
    // Lays the fence rectangle out for the lot size.
    void Layout();

    // Loads the outlines of a style when it differs from the shown one (without case).
    void SetPondStyle(const std::string& file);
    void SetHouseStyle(const std::string& file);
    void SetFenceStyle(const std::string& file) { mFenceStyle = file; }
    const std::string& PondStyle() const { return mPondStyle; }
    const std::string& HouseStyle() const { return mHouseStyle; }
    const std::string& FenceStyle() const { return mFenceStyle; }
    void LoadPondOutlines();
    void LoadHouseOutlines();

    wnd::POINT ItemPosition(Item item) const;
    void SetItemPosition(Item item, wnd::POINT p);
    wnd::RECT ItemBounds(Item item) const;  // relative to the item's position
    // The item under a plan point, as a press finds it.
    Item ItemAt(wnd::POINT p) const;
    Vec3 PondCentre() const { return mPondCentre; }
    Vec3 HouseCentre() const { return mHouseCentre; }
    const std::vector<Polygon>& PondOutlines() const { return mPond; }
    const std::vector<Polygon>& HouseOutlines() const { return mHouse; }
    const std::vector<wnd::POINT>& FenceLine() const { return mFence; }
    Item Dragged() const { return mDragged; }

    // The drag steps, in plan pixels (the mouse messages come here).
    void Press(wnd::POINT p);
    void Drag(wnd::POINT p);
    void Release();

    // Paints the plan into a bitmap of its size.
    void PaintInto(gdi::DC& dc) const;

protected:
    void Paint() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    // Projects the outlines round their centre; answers that centre.
    Vec3 ProjectOutlines(const std::vector<std::vector<Vec3>>& outlines, const std::vector<gdi::COLORREF>& fills,
                         std::vector<Polygon>& out, wnd::RECT& bounds) const;
    void Changed();
    int LineHeight() const;

    wnd::SIZE mSize{0, 0};
    Matrix mPlanMatrix;
    int mLotWidth = 0, mLotLength = 0;
    wnd::POINT mPondAt{0, 0}, mHouseAt{0, 0}, mFenceAt{0, 0};
    std::vector<Polygon> mPond, mHouse;
    wnd::RECT mPondBounds{}, mHouseBounds{}, mFenceBounds{};
    Vec3 mPondCentre, mHouseCentre;
    std::vector<wnd::POINT> mFence;
    Item mDragged = kNone;
    wnd::POINT mGrab{0, 0};
    std::string mPondStyle, mHouseStyle, mFenceStyle;
    std::unique_ptr<gdi::Brush> mBackground;
};
