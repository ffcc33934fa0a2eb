#pragma once

// The one 3-D view of the document: a child window of the main frame that carries the viewport
// in which every frame is drawn, and a Control of the frame (updated every frame, draws the
// frame, reacts to device resets, reads and writes the "[ViewSettings %d]" sections).
//
// It owns the two camera settings, Top-Down (0) and Perspective (1), turns the current one
// into the view and projection matrices of every frame, and offers the camera operations of
// the navigation tools, the walkthrough and the camera paths: projection to the screen, pick
// rays, picking a scene point, zooming, panning, orbiting, edge scrolling, holding targets on
// the terrain and keeping the eye out of the ground.
//
// Exactly one View exists; gView points to it from its construction until it is deleted.
// Lengths are inches, angles radians. Single-threaded.

#include <cstdint>
#include <memory>
#include <string>

#include "app/Control.h"
#include "app/math/Matrix.h"
#include "app/math/Plane.h"
#include "app/math/Vec3.h"
#include "platform/window/Window.h"
#include "render/Camera.h"

class Persist;
class RenderContext;
class Viewport;
namespace img {
struct Image;
}  // namespace img
namespace gdi {
class Brush;
class DC;
}  // namespace gdi

// One camera setting; the field of view is vertical, in radians.
struct ViewCamera {
    Vec3 eye{0.0f, 0.0f, 0.0f};
    Vec3 at{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float fov = 1.2217305f;  // 70 degrees
};

// What the view and the tools use of the viewport (the input window): the real viewport
// behind it after View::Create, a stand-in in tests. Client coordinates are those of the
// input window, the full-screen window while the device is full screen.
class ViewportLink {
public:
    virtual ~ViewportLink() = default;
    virtual void RenderFrame(const Camera& camera, const Matrix& projection) = 0;
    virtual void CheckLostDevice() = 0;
    // A frame is owed.
    virtual void SetRedraw() = 0;
    virtual void SetToolCursor(wnd::HCURSOR cursor) = 0;
    // Right and bottom are at least 8.
    virtual wnd::RECT GetClientRect() const = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    // A dragging cursor that left the input window is put back at the opposite edge; the
    // answer is how far it jumped (added to `point`), so drags go on without limit.
    virtual wnd::POINT WrapCursor(wnd::POINT& point) = 0;
    virtual wnd::HWND GetInputWindow() const = 0;
};

class View : public wnd::Window, public Control {
public:
    static constexpr int sClassKey = kClassView;
    static constexpr int kTopDown = 0;
    static constexpr int kPerspective = 1;
    static constexpr float kNearPlane = 6.0f;
    static constexpr float kFarPlane = 24000.0f;
    static constexpr float kPerspectiveFov = 1.2217305f;  // 70 degrees
    static constexpr float kTopDownFov = 0.17453292f;     // 10 degrees
    static constexpr float kMaxDistancePerspective = 1800.0f;
    static constexpr float kMaxDistanceTopDown = 15600.0f;
    static constexpr float kMinDistance = 48.0f;  // also the margin kept before the ground
    // Orbit pitch (below the horizontal) and the steepest-down limit of DragOnPlane's ray.
    static constexpr float kMaxPitch = 1.3962634f;  // 80 degrees
    static constexpr float kMinPitch = 0.2617994f;  // 15 degrees
    static constexpr int kCommandTopDown = 2200;
    static constexpr int kCommandPerspective = 2201;
    static constexpr int kCommandRealtime = 2202;
    static constexpr int kCommandZoomToSelection = 1307;
    static constexpr int kCommandPrint = 57607;
    // "Unable to print ...": no print command, or it failed.
    static constexpr int kPrintFailedPrompt = 1119;

    View(int index, std::uint32_t magic);
    ~View() override;

    // Window side ------------------------------------------------------------------------------
    // Makes the view window (child `id` of `parent`, at `rect` in its client coordinates), then
    // the viewport inside it, which creates the render device, then builds the transforms once.
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);
    using wnd::Window::GetHwnd;
    // The viewport made by Create; null before it, after its window went, and in tests.
    Viewport* GetViewport() const;
    // What the view and the tools call; null until Create or AttachViewport.
    ViewportLink* GetViewportLink() const { return mLink; }
    // A stand-in input window (tests); the caller keeps ownership. Null detaches it.
    void AttachViewport(ViewportLink* link) { mLink = link; }

    // Control side -----------------------------------------------------------------------------
    TW_CONTROL_KIND(Control)
    int GetClassKey() const { return sClassKey; }
    const char* GetClassName() const { return "View"; }
    // Draws the whole frame through the viewport (not while the main frame moves or sizes).
    void Render(RenderContext& rc) override;
    // The lost-device check; after a terrain edit, the eye is kept out of the ground.
    void Update() override;
    void OnResetDevice() override { UpdateTransforms(); }
    void Load(Persist& persist) override { LoadSettings(persist); }
    void Save(Persist& persist) override { SaveSettings(persist); }

    // Camera settings --------------------------------------------------------------------------
    // The view matrix and projection of the current setting, the sound listener, a redraw.
    // Fatal before a render device exists.
    void UpdateTransforms();
    void SetClipPlanes(float nearPlane, float farPlane);
    float GetNearPlane() const { return mNearPlane; }
    float GetFarPlane() const { return mFarPlane; }
    bool IsTopDown() const { return mCurrent <= kTopDown; }
    int GetCameraSetting() const { return mCurrent; }
    // Makes the setting current (0 or 1; anything else is held to that range).
    void SetCameraSetting(int index);
    void SetCamera(int index, const Vec3& eye, const Vec3& at);
    void SetEye(const Vec3& eye, bool update);
    void SetAt(const Vec3& at, bool update);
    const ViewCamera& GetSetting(int index) const;
    const ViewCamera& CurrentSetting() const { return mSettings[mCurrent]; }
    const Vec3& GetEye() const { return mSettings[mCurrent].eye; }
    const Vec3& GetAt() const { return mSettings[mCurrent].at; }
    // Both settings framed on the terrain of that extent; Top-Down becomes current.
    void ResetCameras(float extentX, float extentZ);
    const Camera& GetCamera() const { return mCamera; }
    const Matrix& GetProjection() const { return mProjection; }

    // Projection and picking ---------------------------------------------------------------------
    // The point in client pixels, truncated toward zero.
    wnd::POINT WorldToScreen(const Vec3& world) const;
    // The clip code of `point` under `worldViewProjection` (bits as ClipCodes, but 16 for
    // z < 1e-6); its screen position under `world`, the camera and the projection in x, y.
    int ProjectPoint(const Matrix& world, const Matrix& worldViewProjection, const Vec3& point, float& x,
                     float& y) const;
    // A screen point brought to the far side of the view volume through `inverseViewProjection`.
    Vec3 ScreenToWorld(const wnd::POINT& screen, const Matrix& inverseViewProjection) const;
    // The ray under a client point, from the near to the far plane.
    void GetPickRay(const CPoint& client, Vec3& nearPoint, Vec3& farPoint) const;
    // The nearest scene hit under the client point with those hit-query flags, snapped to the
    // grid when grid snap is on; false when nothing is hit.
    bool PickPoint(const CPoint& client, std::uint32_t flags, Vec3& out) const;
    // The ground movement under the mouse since the drag began, on the horizontal plane
    // through `anchor` (set up, with `start`, when `begin`); (0, 0, 0) when it cannot tell.
    Vec3 DragOnPlane(const CPoint& client, const Vec3& anchor, Vec3& start, Plane& plane, bool begin) const;
    // A mouse movement as an offset on the ground (y 0); a wrapped cursor's jump is added to
    // `previous`.
    Vec3 PixelDeltaToGround(const CPoint& current, CPoint& previous) const;

    // Navigation (drags measure from the drag start and apply to the camera as it was then) ----
    void ZoomToSelection();
    void ZoomDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart);
    void PanDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart, const Vec3& targetAtStart);
    // Perspective only.
    void OrbitDrag(const CPoint& current, CPoint& previous, const Vec3& eyeAtStart);
    // Scrolls while the point lies in the 20-pixel border of the input window; true when the
    // view moved.
    bool EdgeScroll(const CPoint& client);
    // A target beyond the terrain's edge is pulled back onto it, the eye moving with it.
    void ClampToTerrain(Vec3& eye, Vec3& target) const;
    // An eye inside or behind the terrain or water is put minDistance in front of it.
    void AvoidCollision(Vec3& eye, Vec3& target) const;

    // Main-frame commands -----------------------------------------------------------------------
    // The frame offers each command here first: the view's own (2200, 2201, 1307, 2202 and the
    // print command 57607) run and answer true; any other answers false.
    bool OnCommand(int commandId);
    void OnTopDown();
    void OnPerspective();
    void OnZoomToSelection();
    // The walkthrough's settings dialog, then the walkthrough on OK; nothing while realtime runs
    // or while the dialog is open already.
    void OnRealtimeSettings();
    // Prints the screen shot in `file` (a BMP file anywhere on disk; "Error reading" when it is
    // not one).
    // Nothing without a scene, while realtime runs, for an empty name or while a print runs.
    void PrintScreenShot(const std::string& file);
    // The print command: the held screen shot, else the view as it stands, goes to the system's
    // print command ("lp", by argument vector) as a picture in a private temporary file; the
    // failure prompt when there is no print command or it failed. False when nothing printed.
    bool OnFilePrint();
    bool HasPrintBitmap() const { return mPrintBitmap != nullptr; }

    // The walkthrough settings dialog the program installs (true on OK); without one
    // OnRealtimeSettings does nothing.
    using SettingsDialog = bool (*)(wnd::HWND parent);
    static void SetRealtimeSettingsDialog(SettingsDialog dialog);
    static SettingsDialog GetRealtimeSettingsDialog();
    // The colours of the view's child controls: the interface skin's, which the program
    // installs; null leaves them to the default.
    using ControlColour = gdi::Brush* (*)(gdi::DC& dc, wnd::HWND control, int type);
    static void SetControlColourHook(ControlColour hook);
    static ControlColour GetControlColourHook();

    // Scene file ---------------------------------------------------------------------------------
    void SaveSettings(Persist& persist) const;
    void LoadSettings(Persist& persist);

    // Where the eye goes for the sound listener: the sound system installs its listener here
    // when it exists; null removes it.
    using ListenerHook = void (*)(const Vec3& position, const Vec3& front, const Vec3& top);
    static void SetListenerHook(ListenerHook hook);
    static ListenerHook GetListenerHook();

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // The client rectangle of the input window (8 x 8 at least), or of the device's viewport
    // when there is no input window.
    wnd::RECT ClientRect() const;
    // The current setting's projection for the client's aspect.
    Matrix ClientProjection() const;
    // Screen offset (dx, dy) in pixels as a ground offset, in the current setting's frame.
    Vec3 GroundOffset(float dx, float dy) const;
    // A wrapped cursor's jump, added to both points.
    void WrapDragPoints(CPoint& current, CPoint& previous) const;
    void RequestRedraw() const;
    // A drop of files: the first one opened as the document, unless realtime runs.
    void OnDropFiles(wnd::WPARAM drop);
    // The print bitmap: the held one, else one frame of the view as a screen shot.
    bool OnPreparePrinting();
    // The print bitmap to the print command.
    bool OnPrint();
    void OnEndPrinting();
    float MaxDistance() const { return IsTopDown() ? mMaxDistanceTopDown : mMaxDistancePerspective; }
    // Clamp, collision, store, transforms: the tail of every camera move.
    void StoreCamera(Vec3 eye, Vec3 target, bool clamp);

    class Projection;

    class ViewportAdapter;

    ViewportLink* mLink = nullptr;
    std::unique_ptr<ViewportAdapter> mViewportAdapter;
    ViewCamera mSettings[2];
    int mCurrent = kPerspective;
    Camera mCamera;
    float mNearPlane = kNearPlane;
    float mFarPlane = kFarPlane;
    Matrix mProjection;
    float mPerspectiveFov = kPerspectiveFov;
    float mTopDownFov = kTopDownFov;
    float mMaxDistancePerspective = kMaxDistancePerspective;
    float mMaxDistanceTopDown = kMaxDistanceTopDown;
    float mMinDistance = kMinDistance;
    std::unique_ptr<Projection> mScreenProjection;
    std::unique_ptr<img::Image> mPrintBitmap;
    bool mPrinting = false;
};

extern View* gView;

// One frame of a list of Controls (the application's active list) through the current view's
// camera: each Control last to first, then the context's deferred transparent items. Nothing
// without a render device or a view.
void RenderControlsThroughView(ControlList& controls);
