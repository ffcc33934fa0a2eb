// The walkthrough controller. Sections: life cycle; walking and the flight's eye offset; the
// still-background capture; overlays; keys and mouse.

#include "tools/RealtimeTool.h"

#include <algorithm>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "objects/RealtimeCamera.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "render/View.h"
#include "terrain/Terrain.h"

namespace {

// One set of hooks for the whole program, kept outside the tool so that it outlasts a walkthrough.
// A hook may be unset, so it is tested before it is called.
RealtimeToolHooks gHooks;

// The walk's starting eye keeps this share of the lot's edge free on every side.
constexpr float kStartMargin = 0.1f;
// Fish food: five pellets, spread up to 5 degrees either way, 48 up and 120 ahead (inches per
// second), thrown from 6 inches below the eye.
constexpr int kPellets = 5;
// 5 degrees in radians.
constexpr float kPelletSpread = 0.08726646f;
const Vec3 kPelletVelocity(0.0f, 48.0f, 120.0f);
const Vec3 kPelletDrop(0.0f, 6.0f, 0.0f);
// The start hint fades out from 3 s over the rest of its 5.75 s.
constexpr float kHintFadeStart = 3.0f;
// 1 / (5.75 - 3), the share of opacity lost per second. At 4.375 s the hint has lost 1.375 *
// 0.3636, so it stands at half opacity.
constexpr float kHintFadeRate = 0.36363637f;

// The top bit of the key state means "down now", which makes the signed value negative.
bool KeyHeld(int virtualKey) { return wnd::GetAsyncKeyState(virtualKey) < 0; }

bool IsRecordingMovie() { return gScene && gScene->IsRecordingMovie(); }

// Has to follow whatever changes the picture, or the captured still background would stay on
// screen behind a moved camera.
void DropCapture() {
    if (gDevice) gDevice->ResetBackgroundCapture();
}

void SetMasterVolume(int percent) {
    if (gHooks.setMasterVolume) gHooks.setMasterVolume(percent);
}

// Decks, deck stairs and ponds carry the walk besides the terrain.
bool IsWalkingSurface(const HitQuery&, Object* object) {
    return object->IsKindOf(kClassDeck) || object->IsKindOf(kClassDeckStairs) || object->IsKindOf(kClassPond);
}

}  // namespace

void RealtimeTool::SetHooks(const RealtimeToolHooks& hooks) { gHooks = hooks; }

const RealtimeToolHooks& RealtimeTool::Hooks() { return gHooks; }

// ---------------------------------------------------------------------------------------------
// Life cycle

RealtimeTool::RealtimeTool(int index, std::uint32_t magic) : Tool(index, magic), mLastMoveTime(gTime) {
    // Paired with Restore in the destructor, so the timeouts stay disabled for as long as the tool
    // exists.
    if (gApp) gApp->Timeouts().Disable();
    mHoldImage.Set(render::GetTexture(kHoldImage));
    mResumeImage.Set(render::GetTexture(kResumeImage));
}

// Undoes what Activate changed: the perspective camera, the camera setting and the selection. That
// is skipped while the program terminates, but the images are released either way.
RealtimeTool::~RealtimeTool() {
    if (gApp && !gApp->IsTerminating()) {
        if (gView) {
            // The walk moved the perspective camera itself, so that is put back first; only then
            // does the view return to another setting if it had one.
            gView->SetCamera(View::kPerspective, mSavedPerspectiveEye, mSavedPerspectiveTarget);
            if (mSavedSetting != View::kPerspective) gView->SetCameraSetting(mSavedSetting);
        }
        if (gScene) {
            std::vector<Object*> selection;
            for (const ObjectHandle& handle : mSavedSelection) {
                // An object deleted during the walk no longer resolves and is left out of the
                // restored selection.
                Control* c = handle.Resolve();
                if (c && c->IsObject()) selection.push_back(static_cast<Object*>(c));
            }
            gScene->SetSelection(selection);
        }
    }
    mHelpImage.Clear();
    mHintImage.Clear();
    mHoldImage.Clear();
    mResumeImage.Clear();
    if (gApp) gApp->Timeouts().Restore();
}

void RealtimeTool::Activate() {
    if (gView) {
        // The setting is read before the switch and the eye and target after it, so the saved pair
        // belongs to the perspective camera whatever view was showing.
        mSavedSetting = gView->GetCameraSetting();
        gView->SetCameraSetting(View::kPerspective);
        mSavedPerspectiveEye = gView->GetEye();
        mSavedPerspectiveTarget = gView->GetAt();
    }
    mLastEye = mSavedPerspectiveEye;
    mLastTarget = mSavedPerspectiveTarget;

    mEye = mSavedPerspectiveEye;
    // Provisional: the first Update calls Walk, which replaces it with the ground's height plus
    // the walk height.
    if (gSettings) mEye.y = gSettings->rtViewWalkHeight;
    if (const Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr) {
        const Vec3& extent = terrain->Extent();
        // On a lot 1000 wide the eye starts between 100 and 900, even if the perspective camera
        // stood far outside.
        mEye.x = std::clamp(mEye.x, kStartMargin * extent.x, (1.0f - kStartMargin) * extent.x);
        mEye.z = std::clamp(mEye.z, kStartMargin * extent.z, (1.0f - kStartMargin) * extent.z);
    }
    // Taken from the saved camera and not from the clamped eye, so moving the start onto the lot
    // does not turn the view.
    const Vec3 direction = mSavedPerspectiveTarget - mSavedPerspectiveEye;
    mYaw = FacingAngle(direction);
    mPitch = PitchAngle(direction);

    if (gScene) {
        std::vector<Object*> selection;
        gScene->GetSelection(selection, true);
        mSavedSelection.clear();
        // Kept as handles, not pointers, because the objects may be deleted before the destructor
        // selects them again.
        for (Object* o : selection) mSavedSelection.emplace_back(o);
        gScene->DeselectAll();
    }
    mHintImage.Set(render::GetTexture(kHintImage));
    mHelpImage.Set(render::GetTexture(kHelpImage));
    mHelpShown = false;
    // INT_MAX on both axes means no mouse position seen yet; the first OnMouseMove stores one.
    mFirstMouse = CPoint{INT_MAX, INT_MAX};

    if (gSettings && gHooks.startAmbientSound) {
        const int volume = gSettings->soundVolume;
        const std::string sound = gSettings->GetAmbientSound(true);
        if (volume > 0 && !sound.empty()) gHooks.startAmbientSound(sound, volume, this);
    }
}

// Null when there is no scene, no active camera or one of another class, so callers test the
// result before using it.
RealtimeCamera* RealtimeTool::ActiveCamera() {
    Object* camera = gScene ? gScene->ActiveRealtimeCamera() : nullptr;
    return camera && camera->IsKindOf(RealtimeCamera::sClassKey) ? static_cast<RealtimeCamera*>(camera) : nullptr;
}

bool RealtimeTool::StillCurrent() const {
    return Magic() != 0 && gScene && gScene->IsRealtime() && gScene->CurrentTool() == this;
}

// Ending realtime may destroy this tool, so a caller must touch no member afterwards and should
// return at once.
void RealtimeTool::StopWalkthrough() {
    if (gScene) gScene->StopRealtime();
}

// ---------------------------------------------------------------------------------------------
// Walking and the flight's eye offset

void RealtimeTool::Update() {
    // While a movie is recorded, neither the walk nor the flight's eye offset reacts to keys, and
    // no still background is kept.
    if (IsRecordingMovie()) {
        DropCapture();
        return;
    }
    // Strafe, height, forward. Polled in this order, each later key overriding the earlier.
    Vec3 input;
    // With the flight camera enabled the walk keys are not polled; the arrow keys then step and
    // offset the flight instead.
    if (gSettings && !gSettings->rtCameraEnabled) {
        const struct {
            int key;
            float Vec3::*component;
            float value;
        } kKeys[] = {
            {wnd::VK_UP, &Vec3::z, 1.0f},     {wnd::VK_DOWN, &Vec3::z, -1.0f},    {wnd::VK_ADD, &Vec3::y, 1.0f},
            {wnd::VK_SUBTRACT, &Vec3::y, -1.0f}, {wnd::VK_LEFT, &Vec3::x, -1.0f}, {wnd::VK_RIGHT, &Vec3::x, 1.0f},
            {'W', &Vec3::z, 1.0f},            {'S', &Vec3::z, -1.0f},             {'A', &Vec3::x, -1.0f},
            {'D', &Vec3::x, 1.0f},            {wnd::VK_LBUTTON, &Vec3::z, 1.0f},
        };
        // Values are set, not summed: Up with W is still 1, Up with Down gives -1, and adding W to
        // those gives 1 again because it is polled later. Different axes combine, so W with D
        // walks diagonally.
        for (const auto& k : kKeys) {
            if (KeyHeld(k.key)) input.*k.component = k.value;
        }
    }
    // mHintStart is 0 until the walk or the mouse has started the hint's clock, so the first
    // update normally goes to the other branch even without a key. Later idle updates leave the
    // eye alone, which lets PostUpdate capture the still background.
    if (input == Vec3() && mHintStart != 0.0f) {
        mHeightSpeed = kHeightSpeed;
        mHeightHoldStart = 0.0f;
    } else {
        // Some input, or the very first update: that one drops the eye onto the ground.
        if (mHintStart == 0.0f) mHintStart = gTime;
        if (input.y != 0.0f && gSettings) {
            // 0 means no height key hold is being timed. The speed stays at kHeightSpeed for the
            // first half second, for fine steps, then grows with the time held.
            if (mHeightHoldStart == 0.0f) {
                mHeightHoldStart = gTime;
                mHeightSpeed = kHeightSpeed;
            } else if (gTime - mHeightHoldStart > 0.5f) {
                mHeightSpeed += gFrameTime * kHeightAcceleration;
            }
            // Twice the near plane keeps the ground straight below the eye from being clipped
            // away. The height is written to the settings, so the next walkthrough starts with it.
            const float lowest = 2.0f * (gView ? gView->GetNearPlane() : View::kNearPlane);
            gSettings->rtViewWalkHeight = std::clamp(
                gSettings->rtViewWalkHeight + gFrameTime * mHeightSpeed * input.y, lowest, View::kMaxDistancePerspective);
        }
        // Needed for a height key alone too: the new walk height reaches the eye through
        // GroundHeight.
        Walk(input);
    }
    MoveFlightOffset();
}

void RealtimeTool::Walk(const Vec3& input) {
    // Turned by the yaw only, so looking up or down does not change the walking speed, and scaled
    // by the frame time, so the frame rate does not either.
    mEye += TransformNormal(input, Matrix::RotationY(mYaw)) * (gFrameTime * kWalkSpeed);
    // Has to follow the step, since the ground is probed at the new x and z. It also replaces
    // whatever the height input added to y.
    mEye.y = GroundHeight(mEye);
    mEye.x = std::clamp(mEye.x, kWalkBoxMin, kWalkBoxMax);
    mEye.y = std::clamp(mEye.y, kWalkBoxMin, kWalkBoxMaxY);
    mEye.z = std::clamp(mEye.z, kWalkBoxMin, kWalkBoxMax);
    // Pitch first, then yaw: the other order would tilt the view about an axis that no longer lies
    // across the line of sight.
    Matrix look = Matrix::RotationX(mPitch);
    look.RotateY(mYaw);
    mLookTarget = Vec3(0.0f, 0.0f, kLookAhead).Transform(look) + mEye;
    if (gView) {
        gView->SetEye(mEye, false);
        gView->SetAt(mLookTarget, true);
    }
    // PostUpdate will find the view equal to these and see no movement, so the move time and the
    // capture have to be reset here as well.
    mLastEye = mEye;
    mLastTarget = mLookTarget;
    mLastMoveTime = gTime;
    DropCapture();
}

// Returns the height for the eye, not for the ground. It probes straight down from kGroundProbe
// above the point to as far below it: a deck hit at 24 with a walk height of 60 gives 90 - 6, that
// is 84. Without a hit the ground counts as 0.
float RealtimeTool::GroundHeight(const Vec3& p) {
    const float walkHeight = gSettings ? gSettings->rtViewWalkHeight : 0.0f;
    if (!gScene) return walkHeight;
    HitQuery query(p + Vec3(0.0f, kGroundProbe, 0.0f), p - Vec3(0.0f, kGroundProbe, 0.0f),
                   kHitTerrain | kHitObjects | kHitWater, IsWalkingSurface, nullptr, nullptr, 2);
    gScene->HitTest(query);
    return query.HasHit() ? query.hitPoint.y + walkHeight : walkHeight;
}

// Held keys move the offset at kOffsetSpeed per second within plus or minus kOffsetLimit. Without
// an active flight camera nothing happens.
void RealtimeTool::MoveFlightOffset() {
    RealtimeCamera* camera = ActiveCamera();
    if (!camera) return;
    if (KeyHeld(wnd::VK_UP)) {
        camera->SetEyeOffset(std::min(camera->EyeOffset() + gFrameTime * kOffsetSpeed, kOffsetLimit));
        camera->RestartPoint();
    }
    if (KeyHeld(wnd::VK_DOWN)) {
        camera->SetEyeOffset(std::max(camera->EyeOffset() - gFrameTime * kOffsetSpeed, -kOffsetLimit));
    }
}

// ---------------------------------------------------------------------------------------------
// The still-background capture

void RealtimeTool::PostUpdate() {
    if (!gDevice) return;
    if (IsRecordingMovie()) {
        DropCapture();
        return;
    }
    if (!gView) return;
    // Read from the view and not from mEye, so that movement by the flight camera is noticed too.
    const Vec3& eye = gView->GetEye();
    const Vec3& target = gView->GetAt();
    if (eye.NearlyEqual(mLastEye, kMathEpsilon) && target.NearlyEqual(mLastTarget, kMathEpsilon)) {
        // Anything but 0 means a capture is already under way or done, so it is not requested
        // again each frame.
        if (gDevice->GetCaptureState() != 0) return;
        if (gTime - mLastMoveTime > kStillBeforeCapture) gDevice->CaptureBackground();
        return;
    }
    // Moved, also by the flight: the captured picture no longer matches.
    mLastEye = eye;
    mLastTarget = target;
    mLastMoveTime = gTime;
    DropCapture();
}

// ---------------------------------------------------------------------------------------------
// Overlays

void RealtimeTool::DrawOverlay(Texture* texture, int left, int top, float alpha) {
    // The opacity goes into the top byte and the colour stays white: an alpha of 0.5 gives 127, so
    // 0x7FFFFFFF. The clamp keeps an alpha outside 0 to 1 from wrapping round.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    const wnd::RECT source{0, 0, texture->Width(), texture->Height()};
    const wnd::RECT dest{left, top, left + texture->Width(), top + texture->Height()};
    DrawImage2D(texture, source, dest, kOverlayShader, (a << 24) | 0x00FFFFFFu);
}

void RealtimeTool::Render(RenderContext&) {
    // A movie shows the garden only: no hint, help page or flight notice is recorded into it.
    if (!gDevice || IsRecordingMovie()) return;
    const wnd::RECT viewport = gDevice->GetViewportRect();
    const auto loaded = [](const ResourceRef& ref) {
        auto* texture = ref.As<Texture>();
        if (texture) texture->Use();  // loads it, so that its size is known
        return texture;
    };
    if (mHelpShown) {
        if (Texture* help = loaded(mHelpImage)) DrawOverlay(help, 10, 10, 1.0f);
        // Opening the help page ends the hint for good; closing the page does not bring it back.
        mHintVisible = false;
    } else if (mHintVisible) {
        // Until the clock starts the hint stands at full opacity, with no time used up.
        const float t = mHintStart == 0.0f ? 0.0f : gTime - mHintStart;
        if (t < kHintSeconds) {
            const float alpha = t > kHintFadeStart ? 1.0f - (t - kHintFadeStart) * kHintFadeRate : 1.0f;
            if (Texture* hint = loaded(mHintImage)) {
                DrawOverlay(hint, (wnd::RectWidth(viewport) - hint->Width()) / 2, 20, alpha);
            }
        } else {
            mHintVisible = false;
        }
    }
    // 0 means no notice is showing; Enter sets the time in OnKeyDown.
    if (mNoticeTime > 0.0f) {
        const float t = gTime - mNoticeTime;
        if (t >= kNoticeSeconds) {
            mNoticeTime = 0.0f;
            return;
        }
        // Full for one second, then fading over the next: at 1.5 s it is 0.5, and from 2 s on
        // nothing is drawn.
        const float alpha = t <= 1.0f ? 1.0f : 1.0f - (t - 1.0f);
        const RealtimeCamera* camera = ActiveCamera();
        // Chosen at each draw from the camera's present state, so pressing Enter again swaps the
        // picture at once.
        Texture* notice = loaded(camera && camera->IsHeld() ? mHoldImage : mResumeImage);
        if (alpha > 0.0f && notice) {
            // Centred on a line three quarters down: in a viewport 800 high, a notice 100 high
            // starts at 600 - 50 = 550.
            DrawOverlay(notice, (wnd::RectWidth(viewport) - notice->Width()) / 2,
                        wnd::RectHeight(viewport) * 3 / 4 - notice->Height() / 2, alpha);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse

bool RealtimeTool::OnKeyDown(int virtualKey) {
    // Every key is reported as handled, including those that do nothing here. Enter, Left and
    // Right have an effect only while a flight camera is active.
    RealtimeCamera* camera = ActiveCamera();
    switch (virtualKey) {
        case wnd::VK_RETURN:
            if (camera) {
                if (camera->IsHeld()) {
                    camera->Resume();
                } else {
                    camera->Pause();
                }
                mNoticeTime = gTime;
            }
            break;
        case wnd::VK_ESCAPE:
            // The movie has to be cancelled first, while the walkthrough and this tool still
            // exist. IsRecordingMovie has already shown that gScene is not null.
            if (IsRecordingMovie()) gScene->CancelMovie();
            StopWalkthrough();
            return true;  // this tool may be gone now
        case wnd::VK_SPACE:
            ThrowFishFood();
            break;
        case wnd::VK_LEFT:
            if (camera) camera->StepPoint(-1);
            break;
        case wnd::VK_RIGHT:
            if (camera) camera->StepPoint(1);
            break;
        case wnd::VK_F1:
            mHelpShown = !mHelpShown;
            break;
        case wnd::VK_F5:
            TakeScreenShot();
            break;
        default:
            break;
    }
    return true;
}

void RealtimeTool::ThrowFishFood() {
    if (IsRecordingMovie() || !gView || !gHooks.launchFishFood) return;
    // The view's own eye and target are used, so the throw follows the flight camera as well as
    // the walk.
    const Vec3 eye = gView->GetEye();
    const Vec3 direction = gView->GetAt() - eye;
    const float yaw = FacingAngle(direction);
    const float pitch = PitchAngle(direction);
    for (int i = 0; i < kPellets; ++i) {
        // Each pellet draws its own pitch and yaw offset. With a level gaze and no offset it
        // leaves at about 129 inches per second, some 22 degrees upward.
        Matrix spread = Matrix::RotationX(pitch + RandomFloat(-kPelletSpread, kPelletSpread));
        spread.RotateY(yaw + RandomFloat(-kPelletSpread, kPelletSpread));
        gHooks.launchFishFood(eye - kPelletDrop, TransformNormal(kPelletVelocity, spread));
    }
}

// The dialog for the name splits this in two: sound, capture and fullscreen are put aside before
// it, and what follows runs only if the walkthrough is still going.
void RealtimeTool::TakeScreenShot() {
    if (!gDevice) return;
    SetMasterVolume(0);
    DropCapture();
    const bool wasFullscreen = gDevice->IsFullscreen();
    if (wasFullscreen) gDevice->SetFullscreen(false);
    // The dialog's owner is the window holding the mouse capture, or else the top-level window
    // around the view.
    wnd::HWND parent = wnd::GetCapture();
    if (!parent && gView && gView->GetHwnd()) parent = wnd::GetAncestor(gView->GetHwnd(), wnd::GA_ROOT);
    const std::string name = gHooks.askScreenShotName ? gHooks.askScreenShotName(parent) : std::string();
    // The dialog ran its own message loop: the walkthrough may have ended meanwhile, and this
    // tool with it. Nothing of it may be touched then.
    if (!StillCurrent() || !gDevice) return;
    if (wasFullscreen) {
        gDevice->SetFullscreen(true);
        GetDeviceHost().RenderControls();
    }
    gDevice->RequestScreenshot(name);
    GetDeviceHost().RenderControls();
    // Back where the mouse was, so that the restored window sees no movement.
    ViewportLink* link = Link();
    if (mFirstMouse.x != INT_MAX && link && link->GetInputWindow()) {
        // mFirstMouse is in client coordinates while SetCursorPos takes screen ones. Back on that
        // spot, OnMouseMove finds the position unchanged and does not end the walk.
        wnd::POINT screen{mFirstMouse.x, mFirstMouse.y};
        wnd::ClientToScreen(link->GetInputWindow(), &screen);
        wnd::SetCursorPos(screen.x, screen.y);
    }
    SetMasterVolume(gSettings ? gSettings->soundVolume : 100);
}

bool RealtimeTool::OnMouseMove(const CPoint& p) {
    // The first event only records where the mouse rests, so that its arrival does not end the
    // walkthrough.
    if (mFirstMouse.x == INT_MAX && mFirstMouse.y == INT_MAX) {
        mFirstMouse = p;
        return true;
    }
    if (p == mFirstMouse) return true;
    if (mHintStart == 0.0f) mHintStart = gTime;
    // State 2 is the still picture on screen. Only then is a small movement forgiven, and it must
    // be small on both axes; in other states a single pixel ends the walk.
    if (gDevice && gDevice->GetCaptureState() == 2) {
        // Jitter under the captured still picture is not the user wanting to stop.
        const std::int64_t dx = std::llabs(static_cast<std::int64_t>(p.x) - mFirstMouse.x);
        // Widened before subtracting, so that the difference of two extreme coordinates cannot
        // overflow an int.
        const std::int64_t dy = std::llabs(static_cast<std::int64_t>(p.y) - mFirstMouse.y);
        if (dx < kJitterPixels && dy < kJitterPixels) return true;
        DropCapture();
    }
    StopWalkthrough();
    return true;  // this tool may be gone now
}

// A press of any of the three buttons ends the walk. The handlers return a constant and read no
// member, since the tool may be destroyed by then.
bool RealtimeTool::OnLButtonDown(const CPoint&) {
    StopWalkthrough();
    return true;
}

bool RealtimeTool::OnMButtonDown(const CPoint&) {
    StopWalkthrough();
    return true;
}

bool RealtimeTool::OnRButtonDown(const CPoint&) {
    StopWalkthrough();
    return true;
}
