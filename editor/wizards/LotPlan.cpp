/*
 * Shows a lot from above in a square static control on which the pond, house and fence can be
 * dragged. Each item consists of outline points in pixels around its own origin, a bounding box in
 * the same terms, and a position that is added when drawing, hit testing or limiting a move.
 * Styles are read from scene templates and the fence is computed from the lot size. Pond and house
 * outlines are projected when their style loads, so the control must have its size by then. Mouse
 * messages go through Press, Drag and Release, with mDragged telling whether a drag is running.
 */
#include "editor/wizards/LotPlan.h"

#include <algorithm>
#include <cmath>

#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/FileHelpers.h"
#include "app/math/BoundingBox.h"
#include "app/Object.h"
#include "app/math/Scalar.h"
#include "editor/wizards/SceneTemplates.h"
#include "platform/dialog/ControlStyles.h"
#include "platform/gdi/Font.h"
#include "platform/window/Input.h"
#include "ui/skin/Skin.h"

using namespace wnd;

namespace {

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so an outline symmetric about its origin
// stays symmetric in pixels.
int RoundAway(float v) { return static_cast<int>(std::lround(v)); }

// Grows `bounds` to take in the points. While `first` is true the box starts at the first point;
// growing from a zero box would always include the origin. Points (-5, 2) and (3, -4) give left
// -5, top -4, right 3, bottom 2. Without points the box comes back unchanged.
RECT BoundsOf(const std::vector<POINT>& points, RECT bounds, bool first) {
    for (const POINT& p : points) {
        if (first) {
            bounds = {p.x, p.y, p.x, p.y};
            first = false;
        }
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

RECT Offset(RECT r, POINT at) { return {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y}; }

// All four edges count as inside, unlike PtInRect, so even a box without width or height can be
// hit.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

LotPlan::LotPlan() {
    if (std::unique_ptr<gdi::Bitmap> pattern = gdi::LoadBitmapResource(kPatternBitmap)) {
        mBackground = gdi::Brush::CreatePattern(*pattern);
    }
    // Painting fills with this brush, so a solid colour stands in when the pattern cannot be
    // loaded.
    if (!mBackground) mBackground = gdi::Brush::CreateSolid(gdi::RGB(96, 140, 72));
}

LotPlan::~LotPlan() = default;

bool LotPlan::Create(HWND parent, const RECT& rect, int id) {
    // Square: the height follows the width.
    const RECT square{rect.left, rect.top, rect.right, rect.top + RectWidth(rect)};
    // Without SS_NOTIFY a static control lets mouse messages pass to its parent, and nothing could
    // be dragged.
    if (!CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, square, parent, id)) {
        return false;
    }
    SkinControl::PreSubclass();
    SetSize(RectWidth(square), RectHeight(square));
    return true;
}

void LotPlan::SetSize(int width, int height) {
    mSize = {width, height};
    // The rotation turns the ground's x and z into plan x and y, and the scaling fits kGround
    // world units to the control's width and height.
    mPlanMatrix = Matrix::RotationX(-kPi * 0.5f) *
                  Matrix::Scaling(static_cast<float>(width) / kGround, -static_cast<float>(height) / kGround, 1.0f);
    // Puts the items back at their starting places, so a resize discards earlier drags. A plan of
    // 200 by 200 has the pond and the fence at (100, 100) and the house at (100, 150).
    mPondAt = {width / 2, height / 2};
    mHouseAt = {width / 2, height * 3 / 4};
    mFenceAt = {width / 2, height / 2};
    // Before a lot size is set there is no fence to project.
    if (mLotWidth > 0) Layout();
}

// Adds no plan offset: the result is relative to an item's position, not to the control's corner.
POINT LotPlan::Project(const Vec3& world) const {
    const Vec3 p = world.Transform(mPlanMatrix);
    return {RoundAway(p.x), RoundAway(p.y)};
}

Vec3 LotPlan::PlanToWorld(POINT p) const {
    Matrix inverse = mPlanMatrix;
    // A plan without width or height has no inverse; the world origin is returned instead.
    if (!inverse.TryInvert()) return Vec3(0.0f, 0.0f, 0.0f);
    // Measures y from the bottom edge, so the plan's bottom left corner becomes the world origin
    // and its bottom right corner lies at x = kGround.
    Vec3 world = Vec3(static_cast<float>(p.x), static_cast<float>(p.y - mSize.cy), 0.0f).Transform(inverse);
    world.y = 0.0f;
    return world;
}

void LotPlan::SetLotSize(int widthFeet, int lengthFeet, bool force) {
    // `force` repeats the layout for unchanged numbers, which matters when the units have changed,
    // since Layout reads MetricUnits itself.
    if (!force && widthFeet == mLotWidth && lengthFeet == mLotLength) return;
    mLotWidth = widthFeet;
    mLotLength = lengthFeet;
    Layout();
}

void LotPlan::Layout() {
    const float w = LotInches(mLotWidth, MetricUnits());
    const float l = LotInches(mLotLength, MetricUnits());
    // The first corner is repeated to close the line. A width of 1200 and a length of 2400 put the
    // corners at x of -600 or 600 and z of -1200 or 1200.
    const Vec3 corners[] = {Vec3(-w / 2, 0, l / 2), Vec3(w / 2, 0, l / 2), Vec3(w / 2, 0, -l / 2),
                            Vec3(-w / 2, 0, -l / 2), Vec3(-w / 2, 0, l / 2)};
    mFence.clear();
    for (const Vec3& c : corners) mFence.push_back(Project(c));
    mFenceBounds = BoundsOf(mFence, {}, true);
    Changed();
}

void LotPlan::SetPondStyle(const std::string& file) {
    // The same file in other letter case is not loaded again, but an empty name always goes
    // through to the load.
    if (EqualsNoCase(file, mPondStyle) && !file.empty()) return;
    mPondStyle = file;
    LoadPondOutlines();
}

void LotPlan::SetHouseStyle(const std::string& file) {
    if (EqualsNoCase(file, mHouseStyle) && !file.empty()) return;
    mHouseStyle = file;
    LoadHouseOutlines();
}

// Projects outlines about their common centre, which is returned so that the caller can keep it.
// `fills` runs parallel to `outlines` and needs at least as many entries. Outlines with fewer than
// two points are left out, and if none remains the bounds stay zero.
Vec3 LotPlan::ProjectOutlines(const std::vector<std::vector<Vec3>>& outlines, const std::vector<gdi::COLORREF>& fills,
                              std::vector<Polygon>& out, RECT& bounds) const {
    out.clear();
    bounds = {};
    const Vec3 centre = OutlinesCentre(outlines);
    bool first = true;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        if (outlines[i].size() < 2) continue;
        Polygon polygon;
        polygon.fill = fills[i];
        for (const Vec3& p : outlines[i]) polygon.points.push_back(Project(p - centre));
        bounds = BoundsOf(polygon.points, bounds, first);
        first = false;
        out.push_back(std::move(polygon));
    }
    return centre;
}

void LotPlan::LoadPondOutlines() {
    std::vector<Object*> objects;
    LoadTemplateObjects(mPondStyle, objects);
    const auto outlines = OutlinesOfKinds(objects, {kClassPond, kClassStream});
    // The outlines are taken before the template's objects are deleted, and nothing refers to the
    // objects afterwards.
    DeleteTemplateObjects(objects);
    mPondCentre = ProjectOutlines(outlines, std::vector<gdi::COLORREF>(outlines.size(), kPondFill), mPond, mPondBounds);
    Changed();
}

void LotPlan::LoadHouseOutlines() {
    std::vector<Object*> objects;
    LoadTemplateObjects(mHouseStyle, objects);
    std::vector<std::vector<Vec3>> outlines;
    std::vector<gdi::COLORREF> fills;
    for (Object* o : objects) {
        const bool building = o->IsKindOf(kClassBuilding);
        if (!building && !o->IsKindOf(kClassDeck)) continue;
        // Asked for one object at a time so that each outline can be paired with its building or
        // deck colour; only the first outline of an object is used.
        const auto one = OutlinesOfKinds({o}, {kClassBuilding, kClassDeck});
        if (one.empty()) continue;
        outlines.push_back(one.front());
        fills.push_back(building ? kHouseFill : kDeckFill);
    }
    DeleteTemplateObjects(objects);
    mHouseCentre = ProjectOutlines(outlines, fills, mHouse, mHouseBounds);
    Changed();
}

POINT LotPlan::ItemPosition(Item item) const {
    switch (item) {
        case kPond: return mPondAt;
        case kHouse: return mHouseAt;
        case kFence: return mFenceAt;
        default: return {0, 0};
    }
}

RECT LotPlan::ItemBounds(Item item) const {
    switch (item) {
        case kPond: return mPondBounds;
        case kHouse: return mHouseBounds;
        case kFence: return mFenceBounds;
        default: return {};
    }
}

void LotPlan::SetItemPosition(Item item, POINT p) {
    // The item's outline box stays inside the plan.
    const RECT b = ItemBounds(item);
    // The box is relative to the position, so with left -30, right 30 and a plan 200 wide, x is
    // held between 30 and 170. The right and bottom limits are applied last and win if an item is
    // larger than the plan.
    p.x = std::max(p.x, -b.left);
    p.y = std::max(p.y, -b.top);
    p.x = std::min(p.x, mSize.cx - b.right);
    p.y = std::min(p.y, mSize.cy - b.bottom);
    switch (item) {
        case kPond: mPondAt = p; break;
        case kHouse: mHouseAt = p; break;
        case kFence: mFenceAt = p; break;
        default: return;
    }
    Changed();
}

// Falls back to 13 pixels while gLineHeight is not set, so label and hit area keep some height.
int LotPlan::LineHeight() const { return gLineHeight > 0 ? gLineHeight : 13; }

LotPlan::Item LotPlan::ItemAt(POINT p) const {
    if (!mPond.empty() && Contains(Offset(mPondBounds, mPondAt), p)) return kPond;
    if (!mHouse.empty() && Contains(Offset(mHouseBounds, mHouseAt), p)) return kHouse;
    if (!mFence.empty()) {
        // The fence's label stands above it.
        RECT r = Offset(mFenceBounds, mFenceAt);
        r = {r.left - 4, r.top - 4 - LineHeight(), r.right + 4, r.bottom + 4};
        if (Contains(r, p)) return kFence;
    }
    return kNone;
}

void LotPlan::Press(POINT p) {
    mDragged = ItemAt(p);
    if (mDragged == kNone) return;
    const POINT at = ItemPosition(mDragged);
    // Remembers where inside the item it was grabbed, so it does not jump to the pointer. An item
    // at (100, 100) pressed at (110, 95) stores (10, -5), and dragging to (150, 120) puts it at
    // (140, 125).
    mGrab = {p.x - at.x, p.y - at.y};
    Changed();
}

void LotPlan::Drag(POINT p) {
    if (mDragged == kNone) return;
    SetItemPosition(mDragged, {p.x - mGrab.x, p.y - mGrab.y});
}

void LotPlan::Release() {
    mDragged = kNone;
    Changed();
}

void LotPlan::Changed() { Redraw(); }

void LotPlan::PaintInto(gdi::DC& dc) const {
    const RECT client{0, 0, mSize.cx, mSize.cy};
    dc.SetBrushOrg({0, 0});
    gdi::FillRect(dc, client, mBackground.get());
    dc.SelectFont(gAppFont);
    dc.SetBkMode(gdi::TRANSPARENT);
    const int line = LineHeight();

    if (mFence.size() >= 2) {
        dc.SelectPen({gdi::PS_SOLID, 1, kFencePen});
        dc.MoveTo(mFence[0].x + mFenceAt.x, mFence[0].y + mFenceAt.y);
        for (std::size_t i = 1; i < mFence.size(); ++i) dc.LineTo(mFence[i].x + mFenceAt.x, mFence[i].y + mFenceAt.y);
        const int y = mFence[0].y + mFenceAt.y;
        // The label is centred over the edge between the first two corners and ends one line above
        // it.
        RECT label{mFence[0].x + mFenceAt.x, y - line, mFence[1].x + mFenceAt.x, y};
        dc.SetTextColor(gdi::RGB(255, 255, 255));
        gdi::DrawText(dc, "Fence", label, gdi::DT_CENTER | gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    }

    const auto drawItem = [&](const std::vector<Polygon>& polygons, POINT at, const char* name) {
        if (polygons.empty()) return;
        dc.SelectPen({gdi::PS_NULL, 0, 0});
        for (const Polygon& polygon : polygons) {
            std::vector<POINT> points = polygon.points;
            for (POINT& p : points) p = {p.x + at.x, p.y + at.y};
            auto brush = gdi::Brush::CreateSolid(polygon.fill);
            gdi::Brush* old = dc.SelectBrush(brush.get());
            gdi::Polygon(dc, points.data(), static_cast<int>(points.size()));
            // The old brush goes back before `brush` is destroyed at the end of this pass, so the
            // DC never keeps a deleted brush selected.
            dc.SelectBrush(old);
        }
        // Centred on the item's position, 200 pixels wide and two lines high, whatever the
        // outline's size.
        RECT label{at.x - 100, at.y - line, at.x + 100, at.y + line};
        dc.SetTextColor(gdi::RGB(0, 0, 0));
        gdi::DrawText(dc, name, label, gdi::DT_CENTER | gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    };
    // The house is painted after the pond and covers it where they overlap.
    drawItem(mPond, mPondAt, "Pond");
    drawItem(mHouse, mHouseAt, "House");
}

void LotPlan::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT&) { PaintInto(dc); });
}

LRESULT LotPlan::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // These macros keep the sign, which a captured drag needs when the pointer is left of or above
    // the control.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
        case WM_LBUTTONDOWN:
            Press(p);
            // Capture keeps moves and the button release coming here when the pointer leaves the
            // control.
            if (mDragged != kNone) SetCapture(GetHwnd());
            return 0;
        case WM_MOUSEMOVE:
            if (mDragged != kNone) Drag(p);
            return 0;
        case WM_LBUTTONUP:
            if (mDragged != kNone) {
                // The drag ends before the capture is given up, because ReleaseCapture itself
                // sends WM_CAPTURECHANGED.
                Release();
                if (GetCapture() == GetHwnd()) ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Capture can be lost without a button release; the drag stops and the item stays at
            // its last place.
            mDragged = kNone;
            return 0;
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
