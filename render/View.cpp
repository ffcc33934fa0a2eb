// The view. Sections: construction and the window side; the Control side; camera settings;
// projection and picking; navigation; main-frame commands; the scene file's sections.

#include "render/View.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Ground.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/SceneQueries.h"
#include "app/ScreenProjection.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Projection.h"
#include "app/math/Scalar.h"
#include "app/math/Vec4.h"
#include "platform/image/Image.h"
#include "platform/window/Cursor.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Input.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/Viewport.h"

// The most recently constructed view. It is cleared only by the view it still points to, so
// destroying an older view does not drop a newer one.
View* gView = nullptr;

namespace {

View::ListenerHook gListener = nullptr;

constexpr const char* kViewClassName = "TarnwickView";
// How far behind the eye the collision ray starts: the side of the default lot.
constexpr float kCollisionReach = 2688.0f;
// Orbit turn per pixel of mouse movement.
constexpr float kOrbitRadiansPerPixel = 0.005f;
// Edge scrolling: the border zone, the deepest overshoot counted, pixels of scroll per pixel.
constexpr int kEdgeZone = 20;
constexpr int kEdgeMaxOvershoot = 80;
constexpr float kEdgeSpeedFactor = 0.25f;

// Used on cameras read from a file: one NaN or infinite coordinate would spread through the whole
// view matrix.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ScreenViewport DeviceViewport() {
    ScreenViewport vp;
    if (!gDevice) return vp;
    const gpu::Viewport& d = gDevice->GetViewport();
    vp.x = static_cast<float>(d.x);
    vp.y = static_cast<float>(d.y);
    vp.width = static_cast<float>(d.width);
    vp.height = static_cast<float>(d.height);
    vp.minZ = d.minZ;
    vp.maxZ = d.maxZ;
    return vp;
}

// Pixel coordinates far off screen (or not numbers) must not overflow the conversion.
int TruncateToPixel(float v) {
    // NaN is the one value unequal to itself. It is caught first because std::clamp would let it
    // through and converting it to int is undefined. The bounds of one thousand million fit a
    // 32-bit int.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

void RefreshTitle() {
    if (SceneHost* host = gScene ? gScene->Host() : nullptr) host->UpdateTitleAndMenus();
}

void SelectTab(int setting) {
    // The tab commands follow the order of the camera settings, so the setting's index is added to
    // the top-down command.
    if (SceneHost* host = gScene ? gScene->Host() : nullptr) host->SelectViewTab(View::kCommandTopDown + setting);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the window side

// The view's projection for the outline picks and screen rectangles of the scene.
class View::Projection final : public ScreenProjection {
public:
    explicit Projection(const View& view) : mView(view) {}
    wnd::POINT WorldToScreen(const Vec3& world) const override { return mView.WorldToScreen(world); }
    int ProjectPoint(const Matrix& world, const Vec3& point, float& x, float& y) const override {
        // Points are row vectors, so the matrices stand in the order they are applied: world,
        // view, projection. The projection is the one stored by the last UpdateTransforms.
        const Matrix wvp = world * mView.mCamera.GetViewMatrix() * mView.mProjection;
        return mView.ProjectPoint(world, wvp, point, x, y);
    }
    wnd::RECT ClientRect() const override { return mView.ClientRect(); }

private:
    const View& mView;
};

// The real viewport behind the link. The viewport deletes itself with its window, so every
// call first asks whether that window still exists.
class View::ViewportAdapter final : public ViewportLink {
public:
    // The window handle is copied now because the viewport cannot be asked for it once it has
    // deleted itself.
    explicit ViewportAdapter(Viewport* viewport) : mViewport(viewport), mHwnd(viewport->GetHwnd()) {}
    Viewport* Get() const { return wnd::IsWindow(mHwnd) ? mViewport : nullptr; }

    void RenderFrame(const Camera& camera, const Matrix& projection) override {
        if (Viewport* v = Get()) v->RenderFrame(camera, projection);
    }
    void CheckLostDevice() override {
        if (Viewport* v = Get()) v->CheckLostDevice();
    }
    void SetRedraw() override {
        if (Viewport* v = Get()) v->SetRedraw();
    }
    void SetToolCursor(wnd::HCURSOR cursor) override {
        if (Viewport* v = Get()) v->SetToolCursor(cursor);
    }
    wnd::RECT GetClientRect() const override {
        const Viewport* v = Get();
        return v ? v->GetClientRect() : wnd::RECT{0, 0, 8, 8};
    }
    void SetCapture() override {
        if (Viewport* v = Get()) v->SetCapture();
    }
    void ReleaseCapture() override { wnd::ReleaseCapture(); }
    wnd::POINT WrapCursor(wnd::POINT& point) override {
        Viewport* v = Get();
        // A zero jump leaves the points of a running drag unchanged.
        return v ? v->WrapCursor(point) : wnd::POINT{};
    }
    wnd::HWND GetInputWindow() const override {
        const Viewport* v = Get();
        return v ? v->GetInputWindow() : nullptr;
    }

private:
    Viewport* mViewport;
    wnd::HWND mHwnd;
};

View::View(int index, std::uint32_t magic)
    : Control(index, magic), mScreenProjection(std::make_unique<Projection>(*this)) {
    gView = this;
    SetScreenProjection(mScreenProjection.get());
}

View::~View() {
    // Only this view's own projection is taken out; one installed since by another view stays.
    // This must happen before the member that owns it is destroyed.
    if (GetScreenProjection() == mScreenProjection.get()) SetScreenProjection(nullptr);
    if (gView == this) gView = nullptr;
    mLink = nullptr;
}

void View::SetListenerHook(ListenerHook hook) { gListener = hook; }

View::ListenerHook View::GetListenerHook() { return gListener; }

bool View::Create(wnd::HWND parent, const wnd::RECT& rect, int id) {
    // The window class is registered once; later views find it and skip this.
    if (wnd::WNDCLASS existing; !wnd::GetClassInfo(kViewClassName, &existing)) {
        wnd::WNDCLASS cls;
        cls.name = kViewClassName;
        cls.style = wnd::CS_DBLCLKS | wnd::CS_HREDRAW | wnd::CS_VREDRAW;
        cls.cursor = wnd::LoadSystemCursor(wnd::IDC_ARROW);
        wnd::RegisterClass(cls);
    }
    if (!wnd::Window::Create(0, kViewClassName, "", wnd::WS_CHILD | wnd::WS_VISIBLE | wnd::WS_CLIPCHILDREN, rect, parent,
                             id)) {
        return false;
    }
    // The viewport's window is a child of ours and deletes the viewport with itself.
    wnd::DragAcceptFiles(GetHwnd(), true);
    // The 32 x 32 rectangle is only a starting size; the WM_SIZE handler fits the viewport to the
    // client area. The adapter holds a plain pointer and does not own the viewport.
    auto* viewport = new Viewport(GetHwnd(), wnd::RECT{0, 0, 32, 32});
    mViewportAdapter = std::make_unique<ViewportAdapter>(viewport);
    mLink = mViewportAdapter.get();
    OnResetDevice();
    return true;
}

Viewport* View::GetViewport() const { return mViewportAdapter ? mViewportAdapter->Get() : nullptr; }

wnd::LRESULT View::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    // Null until Create has made the viewport, and again once its window is gone. Messages arrive
    // in both phases, so the cases below test it.
    Viewport* viewport = GetViewport();
    switch (msg) {
        case wnd::WM_SIZE: {
            const wnd::LRESULT result = Default(msg, wParam, lParam);
            wnd::RECT client;
            // An empty client area, as when the frame is minimised, leaves the viewport at its
            // last size instead of shrinking it to nothing.
            if (viewport && wnd::GetClientRect(GetHwnd(), &client) && !wnd::IsRectEmpty(client)) {
                wnd::MoveWindow(viewport->GetHwnd(), 0, 0, wnd::RectWidth(client), wnd::RectHeight(client), true);
            }
            return result;
        }
        case wnd::WM_SETFOCUS: {
            const auto lost = reinterpret_cast<wnd::HWND>(wParam);
            // Focus is passed on to the viewport, which takes the input. When the viewport itself
            // is the window losing focus it is not sent back, or the two would hand it to each
            // other and it could never leave.
            if (viewport && lost != viewport->GetHwnd()) wnd::SetFocus(viewport->GetHwnd());
            return 0;
        }
        case wnd::WM_ERASEBKGND:
            return 1;  // the viewport covers everything
        case wnd::WM_COMMAND:
            if (OnCommand(static_cast<int>(wnd::LOWORD(wParam)))) return 0;
            return Default(msg, wParam, lParam);
        case wnd::WM_DROPFILES:
            OnDropFiles(wParam);
            return 0;
        case wnd::WM_CTLCOLORMSGBOX:
        case wnd::WM_CTLCOLOREDIT:
        case wnd::WM_CTLCOLORLISTBOX:
        case wnd::WM_CTLCOLORBTN:
        case wnd::WM_CTLCOLORDLG:
        case wnd::WM_CTLCOLORSCROLLBAR:
        case wnd::WM_CTLCOLORSTATIC:
            // The third argument is the message's distance from WM_CTLCOLORMSGBOX, so the message
            // box gives 0. Without a hook or a device context the default handling applies.
            if (const ControlColour colour = GetControlColourHook(); colour && wParam) {
                return reinterpret_cast<wnd::LRESULT>(colour(*reinterpret_cast<gdi::DC*>(wParam),
                                                             wnd::ParamToHandle(lParam),
                                                             static_cast<int>(msg - wnd::WM_CTLCOLORMSGBOX)));
            }
            return Default(msg, wParam, lParam);
        default:
            return Default(msg, wParam, lParam);
    }
}

void View::PostNcDestroy() {
    // The window owns this Control: it leaves the object table with its window.
    if (gView == this) gView = nullptr;
    mViewportAdapter.reset();
    // mLink pointed into the adapter just destroyed, so it is cleared before anything can call
    // through it. The object is deleted next, and no member may be touched after that.
    mLink = nullptr;
    if (gApp) {
        gApp->DeleteNow(this);
    } else {
        delete this;
    }
}

// ---------------------------------------------------------------------------------------------
// Control side

void View::Render(RenderContext&) {
    // No frame is drawn while the user is dragging or resizing the window.
    if (GetDeviceHost().InMoveSizeLoop()) return;
    if (mLink) mLink->RenderFrame(mCamera, mProjection);
}

void View::Update() {
    if (mLink) mLink->CheckLostDevice();
    const Ground* ground = gScene ? gScene->GetGround() : nullptr;
    if (ground && (ground->HasChanged() || ground->IsEditing())) {
        ViewCamera& s = mSettings[mCurrent];
        // Changing terrain can rise over the camera, so the eye is tested again. The references
        // let AvoidCollision correct the stored setting in place, and UpdateTransforms then makes
        // the correction visible.
        AvoidCollision(s.eye, s.at);
        UpdateTransforms();
    }
}

// ---------------------------------------------------------------------------------------------
// Camera settings

void View::UpdateTransforms() {
    if (!gDevice) {
        App::Fatal("Attempt to call View::UpdateTransforms() before device has been initialized");
        return;
    }
    ViewCamera& s = mSettings[mCurrent];
    // The top-down eye is kept exactly above its target, in the stored setting as well, so the
    // view cannot tilt.
    if (mCurrent == kTopDown) {
        s.eye.x = s.at.x;
        s.eye.z = s.at.z;
    }
    // An eye on its own target has no view direction (a file may store one): the view matrix
    // would be singular, so the eye steps back by the near distance.
    if ((s.at - s.eye).Length() <= kMathEpsilon) {
        // The step is upward for the top-down camera because its up vector lies along z. Stepping
        // back along z would make view direction and up parallel, which is singular again.
        if (mCurrent == kTopDown) {
            s.eye.y = s.at.y + mNearPlane;
        } else {
            s.eye.z = s.at.z - mNearPlane;
        }
    }
    mCamera.LookAt(s.eye, s.at, s.up);
    mProjection = ClientProjection();
    if (gListener) {
        Vec3 front = s.at - s.eye;
        front.Normalize();
        gListener(s.eye, front, Vec3(0.0f, 1.0f, 0.0f));
    }
    RequestRedraw();
}

void View::SetClipPlanes(float nearPlane, float farPlane) {
    mNearPlane = nearPlane;
    mFarPlane = farPlane;
    UpdateTransforms();
}

void View::SetCameraSetting(int index) {
    mCurrent = std::clamp(index, kTopDown, kPerspective);
    SelectTab(mCurrent);
    UpdateTransforms();
    RefreshTitle();
}

void View::SetCamera(int index, const Vec3& eye, const Vec3& at) {
    const int i = std::clamp(index, kTopDown, kPerspective);
    mSettings[i].eye = eye;
    mSettings[i].at = at;
    SetCameraSetting(i);
}

// With `update` false, a caller can set eye and target one after the other and recompute once,
// without showing the half-changed camera in between.
void View::SetEye(const Vec3& eye, bool update) {
    mSettings[mCurrent].eye = eye;
    if (update) UpdateTransforms();
}

void View::SetAt(const Vec3& at, bool update) {
    mSettings[mCurrent].at = at;
    if (update) UpdateTransforms();
}

const ViewCamera& View::GetSetting(int index) const { return mSettings[std::clamp(index, kTopDown, kPerspective)]; }

// For a lot of 100 x 100 the top-down eye is at (50, 400, 50), straight above the centre, and the
// perspective eye at (50, 40, 0), above the middle of the edge z = 0. Both look at (50, 0, 50),
// and the top-down camera becomes current.
void View::ResetCameras(float extentX, float extentZ) {
    ViewCamera& top = mSettings[kTopDown];
    top.eye = Vec3(extentX / 2, 4 * extentZ, extentZ / 2);
    top.at = Vec3(extentX / 2, 0.0f, extentZ / 2);
    top.up = Vec3(0.0f, 0.0f, 1.0f);
    top.fov = mTopDownFov;
    ViewCamera& persp = mSettings[kPerspective];
    persp.eye = Vec3(extentX / 2, 0.4f * extentZ, 0.0f);
    persp.at = Vec3(extentX / 2, 0.0f, extentZ / 2);
    persp.up = Vec3(0.0f, 1.0f, 0.0f);
    persp.fov = mPerspectiveFov;
    SetCameraSetting(kTopDown);
}

wnd::RECT View::ClientRect() const {
    if (mLink) return mLink->GetClientRect();
    // Without a viewport window, the device's viewport stands in, with right and bottom raised to
    // at least 8.
    wnd::RECT r = gDevice ? gDevice->GetViewportRect() : wnd::RECT{};
    r.right = std::max(r.right, 8);
    r.bottom = std::max(r.bottom, 8);
    return r;
}

Matrix View::ClientProjection() const {
    const wnd::RECT r = ClientRect();
    // At least one pixel each way, so that the aspect ratio never divides by zero.
    const int width = std::max(wnd::RectWidth(r), 1);
    const int height = std::max(wnd::RectHeight(r), 1);
    Matrix projection;
    MatrixPerspectiveFovLH(projection, CurrentSetting().fov, static_cast<float>(width) / static_cast<float>(height),
                           mNearPlane, mFarPlane);
    return projection;
}

void View::RequestRedraw() const {
    if (mLink) mLink->SetRedraw();
}

// ---------------------------------------------------------------------------------------------
// Projection and picking

wnd::POINT View::WorldToScreen(const Vec3& world) const {
    if (!gDevice) return {};
    // The projection is computed anew from the client area, so a resize since the last
    // UpdateTransforms is taken into account.
    const Vec3 s = ProjectToScreen(world, DeviceViewport(), ClientProjection(), mCamera.GetViewMatrix(), Matrix());
    return {TruncateToPixel(s.x), TruncateToPixel(s.y)};
}

int View::ProjectPoint(const Matrix& world, const Matrix& worldViewProjection, const Vec3& point, float& x,
                       float& y) const {
    // Clipping is tested before the division by w, which would fold points behind the eye onto the
    // screen. A point is inside when x and y lie within -w..w and z within 0..w: x = 3 with w = 2
    // sets kClipRight. Several bits can be set together, and 0 means inside.
    const Vec4 h = TransformHomogeneous(point, worldViewProjection);
    int code = 0;
    if (h.x < -h.w) code |= kClipLeft;
    if (h.x > h.w) code |= kClipRight;
    if (h.y < -h.w) code |= kClipBelow;
    if (h.y > h.w) code |= kClipAbove;
    if (h.z < kMathEpsilon) code |= kClipBehindEye;
    if (h.z > h.w) code |= kClipBeyondFar;
    const Vec3 s = ProjectToScreen(point, DeviceViewport(), mProjection, mCamera.GetViewMatrix(), world);
    // The pixel position is written for clipped points too, so callers must look at the code
    // before trusting it.
    x = s.x;
    y = s.y;
    return code;
}

Vec3 View::ScreenToWorld(const wnd::POINT& screen, const Matrix& inverseViewProjection) const {
    const ScreenViewport vp = DeviceViewport();
    const float halfW = std::max(vp.width, 1.0f) / 2;
    const float halfH = std::max(vp.height, 1.0f) / 2;
    // A clip-space point with w = 10: in a viewport 800 wide, pixel 600 gives x = (600 - 400) x 10
    // / 400 = 5, which is 0.5 after the division. The y axis is turned round because screen y runs
    // downward. The depth, 9.99 / 10 = 0.999, lies just before the far plane.
    const float point[4] = {(static_cast<float>(screen.x) - halfW) * 10.0f / halfW,
                            (halfH - static_cast<float>(screen.y)) * 10.0f / halfH, 9.99f, 10.0f};
    float r[4] = {};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) r[j] += point[i] * inverseViewProjection.m[i][j];
    }
    // With w near zero the point lies practically at infinity, so the undivided values are
    // returned instead of dividing by zero.
    if (std::fabs(r[3]) <= kMathEpsilon) return {r[0], r[1], r[2]};
    return Vec3(r[0], r[1], r[2]) / r[3];
}

void View::GetPickRay(const CPoint& client, Vec3& nearPoint, Vec3& farPoint) const {
    const wnd::RECT r = ClientRect();
    const ScreenViewport vp = DeviceViewport();
    // Client pixels are scaled to viewport pixels because the two sizes may differ: with a client
    // 400 wide and a viewport 800 wide, x = 100 becomes 200.
    const float sx = static_cast<float>(client.x) * vp.width / static_cast<float>(std::max(wnd::RectWidth(r), 1));
    const float sy = static_cast<float>(client.y) * vp.height / static_cast<float>(std::max(wnd::RectHeight(r), 1));
    const Matrix projection = ClientProjection();
    const Matrix& view = mCamera.GetViewMatrix();
    // Depth 0 is the near plane and depth 1 the far plane, so the ray spans the whole visible
    // range.
    if (!UnprojectFromScreen(nearPoint, Vec3(sx, sy, 0.0f), vp, projection, view, Matrix()) ||
        !UnprojectFromScreen(farPoint, Vec3(sx, sy, 1.0f), vp, projection, view, Matrix())) {
        // No viewport to unproject through: a ray of no length, which hits nothing.
        nearPoint = farPoint = CurrentSetting().eye;
    }
}

bool View::PickPoint(const CPoint& client, std::uint32_t flags, Vec3& out) const {
    if (!gScene) return false;
    Vec3 nearPoint, farPoint;
    GetPickRay(client, nearPoint, farPoint);
    HitQuery query(nearPoint, farPoint, flags);
    gScene->HitTest(query);
    // On a miss `out` keeps its old value, so the caller has to check the answer.
    if (!query.HasHit()) return false;
    out = query.hitPoint;
    // A copy is passed as the source because `out` is also the destination.
    if (gSettings && gSettings->gridSnap) SnapToGrid(out, Vec3(out), gSettings->gridSize);
    return true;
}

Vec3 View::DragOnPlane(const CPoint& client, const Vec3& anchor, Vec3& start, Plane& plane, bool begin) const {
    if (begin) {
        // The horizontal plane through the anchor, y - anchor.y = 0. The caller keeps `plane` and
        // `start` between calls: the first call of a drag fills them and later calls measure from
        // them.
        plane = Plane(Vec3(0.0f, 1.0f, 0.0f), -anchor.y);
        start = Vec3();
    }
    Vec3 nearPoint, farPoint;
    GetPickRay(client, nearPoint, farPoint);
    Vec3 v = anchor - nearPoint;
    // Normalize answers the old length. With the anchor within 0.1 of the near point the direction
    // means nothing, so no movement is reported.
    if (v.Normalize() <= 0.1f) return {};
    const float pitch = PitchAngle(v);
    if (pitch < kMinPitch) {
        // A ray too flat to meet the plane near the anchor is tilted down about the anchor.
        const float yaw = FacingAngle(v);
        // The steps depend on their order: the anchor moves to the origin, the yaw is undone so
        // that a turn about x is pure pitch, the missing pitch is added, then yaw and position are
        // restored. The anchor stays fixed.
        Matrix tilt = Matrix::Translation(-anchor);
        tilt.RotateY(-yaw);
        tilt.RotateX(kMinPitch - pitch);
        tilt.RotateY(yaw);
        tilt.Translate(anchor);
        nearPoint = nearPoint.Transform(tilt);
        farPoint = farPoint.Transform(tilt);
    }
    Vec3 hit;
    // A ray that misses the plane also reports no movement.
    if (!IntersectSegmentPlane(nearPoint, farPoint, plane, &hit)) return {};
    if (begin) start = hit;
    return hit - start;
}

void View::WrapDragPoints(CPoint& current, CPoint& previous) const {
    if (!mLink) return;
    wnd::POINT p{current.x, current.y};
    const wnd::POINT jump = mLink->WrapCursor(p);
    current.x += jump.x;
    current.y += jump.y;
    // Both points move by the same jump, so their difference stays the true mouse travel. If the
    // cursor goes from 799 to 0, a previous point at 790 becomes -9 and the difference is still 9.
    previous.x += jump.x;
    previous.y += jump.y;
}

Vec3 View::GroundOffset(float dx, float dy) const {
    const ViewCamera& s = CurrentSetting();
    Vec3 h = s.at - s.eye;
    h.y = 0.0f;
    // Seen from straight above, the horizontal part of the view direction vanishes and has no
    // heading to normalise.
    if (h.Normalize() < kMathEpsilon) {
        h = s.up;  // looking straight down: the setting's up is the screen's up
        h.Normalize();
    }
    const Matrix rotation = Matrix::RotationY(FacingAngle(h));
    const int halfHeight = std::max(wnd::RectHeight(ClientRect()), 2) / 2;
    // Seen straight down, tan(fov / 2) x height is half the visible ground depth. With a 90 degree
    // field, an eye at height 100 and a half window of 400 pixels, one pixel is 0.25 units. The
    // scale takes the ground to be at height 0.
    const float unitsPerPixel = std::tan(s.fov / 2) * s.eye.y / static_cast<float>(halfHeight);
    Vec3 offset = TransformNormal(Vec3(unitsPerPixel * dx, 0.0f, unitsPerPixel * dy), rotation);
    offset.y = 0.0f;
    return offset;
}

Vec3 View::PixelDeltaToGround(const CPoint& current, CPoint& previous) const {
    // `current` is copied, but the caller's `previous` moves with a cursor wrap, so the next call
    // still measures from the right place.
    CPoint now = current;
    WrapDragPoints(now, previous);
    // The y difference is reversed because screen y runs downward while the forward direction runs
    // up the screen.
    return GroundOffset(static_cast<float>(now.x - previous.x), static_cast<float>(previous.y - now.y));
}

// ---------------------------------------------------------------------------------------------
// Navigation

void View::StoreCamera(Vec3 eye, Vec3 target, bool clamp) {
    if (clamp) ClampToTerrain(eye, target);
    // The collision test comes after the clamp, because clamping shifts the eye and could put it
    // under other terrain.
    AvoidCollision(eye, target);
    ViewCamera& s = mSettings[mCurrent];
    s.eye = eye;
    s.at = target;
    UpdateTransforms();
}

void View::ZoomToSelection() {
    if (!gScene) return;
    const ViewCamera& s = CurrentSetting();
    // Only the distance and the target will change; the current viewing direction is kept.
    Vec3 d = s.at - s.eye;
    d.Normalize();
    const BoundingBox box = gScene->GetSelectionBounds();
    if (!box.IsValid()) return;
    Vec3 c = box.Center();
    if (IsTopDown()) {
        c.y = 0.0f;
    } else {
        // The target is lifted to the terrain when the centre of the selection lies below it.
        c.y = std::max(c.y, SurfaceHeightAt(c, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain));
    }
    Matrix look;
    MatrixLookAt(look, c, c + d, Vec3(0.0f, 1.0f, 0.0f));
    BoundingBox framed = box;
    // Turned into the viewing direction, the box's x and y sizes are its extents across the view
    // and z is its depth.
    framed.Transform(look);
    const Vec3 size = framed.Size();
    const wnd::RECT r = ClientRect();
    const float w = static_cast<float>(wnd::RectWidth(r) < 2 ? 1 : wnd::RectWidth(r));
    const float h = static_cast<float>(wnd::RectHeight(r) < 2 ? 1 : wnd::RectHeight(r));
    const float k = w < h ? h / w : w / h;
    // Half the larger side over tan(fov / 2), widened by the window's long-to-short ratio, plus
    // half the depth. A box of 20 x 10 x 6 with a 90 degree field in a window of 800 x 400 gives
    // 10 x 2 + 3 = 23.
    const float distance = std::clamp(std::max(size.x, size.y) / 2 / std::tan(s.fov / 2) * k + size.z / 2, mMinDistance,
                                      MaxDistance());
    StoreCamera(c - d * distance, c, true);
}

void View::ZoomDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart) {
    CPoint now = current;
    WrapDragPoints(now, previous);
    const Vec3 target = CurrentSetting().at;
    Vec3 d = target - eyeAtStart;
    const float r = d.Normalize();
    // The step grows with the distance: at r = 100 with the far plane at 1000, 50 pixels downward
    // add 100 / 1000 x 60 x 50 = 300. It is measured from the eye at the start of the drag, so
    // repeated calls do not add up.
    const float distance = std::clamp(r + r / mFarPlane * 60.0f * static_cast<float>(now.y - previous.y), mMinDistance,
                                      MaxDistance());
    StoreCamera(target - d * distance, target, false);
}

void View::PanDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart, const Vec3& targetAtStart) {
    ViewCamera& s = mSettings[mCurrent];
    // The start position is put back first because GroundOffset takes its scale and heading from
    // the current setting. The offset then covers the whole drag.
    s.eye = eyeAtStart;
    s.at = targetAtStart;
    const Vec3 offset = PixelDeltaToGround(current, previous);
    // The camera moves against the mouse, so the ground seems to follow the cursor.
    StoreCamera(eyeAtStart - offset, targetAtStart - offset, true);
}

void View::OrbitDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart) {
    if (IsTopDown()) return;
    CPoint now = current;
    WrapDragPoints(now, previous);
    const Vec3 target = CurrentSetting().at;
    Vec3 v = target - eyeAtStart;
    const float r = v.Normalize();
    float yaw = FacingAngle(v);
    float pitch = PitchAngle(v);
    // 100 pixels turn the camera by 0.5 radians.
    pitch += static_cast<float>(now.y - previous.y) * kOrbitRadiansPerPixel;
    yaw += static_cast<float>(now.x - previous.x) * kOrbitRadiansPerPixel;
    // The limits keep the eye from passing over the top or sinking too flat, where the heading
    // would flip or the view run along the ground.
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    Matrix turn = Matrix::RotationX(pitch);
    turn.RotateY(yaw);
    // The eye is placed r behind the target along the turned z axis, so the orbit keeps its
    // distance unless StoreCamera has to avoid terrain.
    StoreCamera(target + TransformNormal(Vec3(0.0f, 0.0f, -r), turn), target, false);
}

bool View::EdgeScroll(const CPoint& client) {
    const wnd::RECT r = ClientRect();
    const auto speed = [](int overshoot) {
        // The result is cut to whole pixels: an overshoot of 3 gives 0.75 and no scroll, 4 gives
        // 1, and 80 or more gives the maximum of 20. The cursor may be outside the window, so the
        // overshoot can exceed the 20 pixel zone.
        return static_cast<int>(static_cast<float>(std::min(overshoot, kEdgeMaxOvershoot)) * kEdgeSpeedFactor);
    };
    int speedX = 0;
    int speedY = 0;
    if (client.x > r.right - kEdgeZone) {
        speedX = speed(client.x - (r.right - kEdgeZone));
    } else if (client.x < r.left + kEdgeZone) {
        speedX = -speed((r.left + kEdgeZone) - client.x);
    }
    if (client.y > r.bottom - kEdgeZone) {
        speedY = speed(client.y - (r.bottom - kEdgeZone));
    } else if (client.y < r.top + kEdgeZone) {
        speedY = -speed((r.top + kEdgeZone) - client.y);
    }
    if (speedX == 0 && speedY == 0) return false;
    // As if the ground had been dragged the other way by that many pixels. The offset is
    // taken straight from the pixels: the cursor itself is not where the scroll comes from.
    const Vec3 offset = -GroundOffset(static_cast<float>(-speedX), static_cast<float>(speedY));
    const ViewCamera& s = CurrentSetting();
    StoreCamera(s.eye + offset, s.at + offset, true);
    RequestRedraw();
    return true;
}

void View::ClampToTerrain(Vec3& eye, Vec3& target) const {
    const Ground* ground = gScene ? gScene->GetGround() : nullptr;
    if (!ground) return;
    const Vec3& extent = ground->Extent();
    const auto clampAxis = [](float& eyeValue, float& targetValue, float limit) {
        if (targetValue > limit) {
            // The eye moves by the same amount as the target, which keeps the viewing direction.
            // With a limit of 100, a target at 110 and an eye at 90 become 100 and 80. Height is
            // not touched.
            eyeValue -= targetValue - limit;
            targetValue = limit;
        } else if (targetValue < 0.0f) {
            eyeValue -= targetValue;
            targetValue = 0.0f;
        }
    };
    clampAxis(eye.x, target.x, extent.x);
    clampAxis(eye.z, target.z, extent.z);
}

void View::AvoidCollision(Vec3& eye, Vec3& target) const {
    if (!gScene) return;
    Vec3 d = target - eye;
    d.Normalize();
    // The ray starts far behind the eye so that ground between there and the eye is found even
    // when the eye is already below it. It ends the minimum distance ahead of the eye, so surfaces
    // too close in front count as well.
    HitQuery query(eye - d * kCollisionReach, eye + d * mMinDistance, kHitTerrain | kHitWater);
    gScene->HitTest(query);
    if (!query.HasHit()) return;
    const Vec3 p = query.hitPoint;
    eye = p - d * mMinDistance;
    Vec3 toTarget = target - eye;
    toTarget.Normalize();
    // Moving the eye may carry it past its target. The direction to the target then points
    // backward, and the hit point takes over as target so that the view does not turn round.
    if (toTarget.Dot(d) < 0.0f) target = p;
}

// ---------------------------------------------------------------------------------------------
// Main-frame commands

void View::OnTopDown() {
    if (mCurrent == kTopDown) return;
    SetCameraSetting(kTopDown);
    ViewCamera& top = mSettings[kTopDown];
    const Vec3 target = mSettings[kPerspective].at;
    top.at = target;
    // The top-down camera keeps its own height, and so its zoom, but stays at least the near
    // distance above the new target.
    top.eye = Vec3(target.x, std::max(top.eye.y, target.y + mNearPlane), target.z);
    UpdateTransforms();
}

void View::OnPerspective() {
    if (mCurrent == kPerspective) return;
    SetCameraSetting(kPerspective);
    ViewCamera& persp = mSettings[kPerspective];
    Vec3 direction = persp.at - persp.eye;
    const float distance = direction.Normalize();
    persp.at = mSettings[kTopDown].at;
    // The perspective camera keeps its own direction and distance and is only moved to the point
    // the top-down camera was looking at.
    persp.eye = persp.at - direction * distance;
    UpdateTransforms();
}

void View::OnZoomToSelection() {
    const int current = mCurrent;
    // Both cameras are framed, the other one first. The current one comes last so that the
    // matrices end up describing the camera on screen.
    mCurrent = current == kTopDown ? kPerspective : kTopDown;
    ZoomToSelection();
    mCurrent = current;
    ZoomToSelection();
}

// ---------------------------------------------------------------------------------------------
// Scene file

void View::SaveSettings(Persist& persist) const {
    ViewSettingsRecord record;
    for (int i = 0; i < 2; ++i) {
        record.present[i] = true;
        record.eye[i] = mSettings[i].eye;
        record.at[i] = mSettings[i].at;
    }
    record.hasCurrent = true;
    record.current = mCurrent;
    record.Write(persist);
}

void View::LoadSettings(Persist& persist) {
    ViewSettingsRecord record;
    for (int i = 0; i < 2; ++i) {
        // The record starts with the present cameras, so values the file does not supply keep what
        // the view has now.
        record.eye[i] = mSettings[i].eye;
        record.at[i] = mSettings[i].at;
    }
    record.current = mCurrent;
    record.Read(persist);
    for (int i = 0; i < 2; ++i) {
        // A damaged file keeps the camera it cannot describe.
        if (!record.present[i] || !IsFinite(record.eye[i]) || !IsFinite(record.at[i])) continue;
        mSettings[i].eye = record.eye[i];
        mSettings[i].at = record.at[i];
    }
    ViewCamera& top = mSettings[kTopDown];
    // The stored top-down target is not used: it is rebuilt directly below the eye at height 0,
    // which makes the view vertical whatever the file says.
    top.at = Vec3(top.eye.x, 0.0f, top.eye.z);
    top.up = Vec3(0.0f, 0.0f, 1.0f);
    // The index is clamped because it comes from the file and is used to index mSettings.
    mCurrent = std::clamp(record.current, kTopDown, kPerspective);
    SelectTab(mCurrent);
    UpdateTransforms();
    RefreshTitle();
    UpdateTransforms();
}

void RenderControlsThroughView(ControlList& controls) {
    if (!gDevice || !gView) return;
    RenderContext rc(gView->GetCamera(), gView->GetProjection());
    controls.RenderReverse(rc);
    // Deferred drawing is flushed only after the controls have been rendered, so what they queued
    // is drawn on top of the rest.
    rc.FlushDeferred();
}
