#pragma once

// The realtime walkthrough controller: the tool the screen saver runs. While it is current it
//  - walks the eye over the ground with the keyboard at a settable eye height (terrain, decks,
//    stairs and ponds), or lets the scene's active camera path fly the view;
//  - draws the start hint, the help page (F1) and the hold/resume notice of the flight;
//  - handles the walkthrough keys: Enter holds and resumes the flight, Left and Right step
//    along it, Up and Down push the flight's view forward and back, Space throws fish food,
//    F5 saves a screen shot, Escape stops;
//  - ends realtime on any mouse button and on a mouse movement (in the screen saver that ends
//    the program), except that while the device holds a captured still background a movement
//    of less than 10 pixels from the first recorded point is ignored;
//  - keeps the device's still-background capture in step with the camera: captured after the
//    camera stood still for 0.25 s, dropped on any movement.
//
// The scene makes it current when realtime starts and replaces it when realtime stops, which
// may happen from inside one of its own handlers: after asking the scene to stop, a handler
// touches nothing of the tool any more. While it lives, the system's screen-saver and power
// time-outs are off.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/Resource.h"
#include "tools/Tool.h"

class RealtimeCamera;
class Texture;

// What the walkthrough asks of subsystems that arrive later (sound, fish, file dialogs).
// Each missing entry is skipped.
struct RealtimeToolHooks {
    // The sound system's master volume in percent.
    void (*setMasterVolume)(int percent) = nullptr;
    // Starts the looping ambient sound as a scene effect owned by `owner`.
    void (*startAmbientSound)(const std::string& file, int volumePercent, Control* owner) = nullptr;
    // Makes a fish-food pellet, launches it from `position` at `velocity` (inches per second)
    // and hands it to the scene.
    void (*launchFishFood)(const Vec3& position, const Vec3& velocity) = nullptr;
    // The screen-shot save dialog over `parent`; empty when cancelled.
    std::string (*askScreenShotName)(wnd::HWND parent) = nullptr;
};

class RealtimeTool : public Tool {
public:
    static constexpr int sClassKey = kClassRealtimeTool;
    static constexpr int kCommandId = 1310;
    static constexpr const char* kHelpImage = "data\\ui\\saverhelp.tga";
    static constexpr const char* kHintImage = "data\\ui\\rt_f1help.tga";
    static constexpr const char* kHoldImage = "data\\ui\\saver_camhold.tga";
    static constexpr const char* kResumeImage = "data\\ui\\saver_camresume.tga";
    static constexpr int kOverlayShader = 14;
    static constexpr float kWalkSpeed = 144.0f;         // inches per second
    static constexpr float kHeightSpeed = 48.0f;        // inches per second, at first
    static constexpr float kHeightAcceleration = 360.0f;  // after the key was held 0.5 s
    static constexpr float kWalkBoxMin = -2688.0f;      // the eye stays in this box
    static constexpr float kWalkBoxMax = 5376.0f;
    static constexpr float kWalkBoxMaxY = 2688.0f;
    static constexpr float kGroundProbe = 1200.0f;      // the ground is looked for this far up and down
    static constexpr float kLookAhead = 10.0f;
    static constexpr float kStillBeforeCapture = 0.25f;  // seconds
    static constexpr int kJitterPixels = 10;
    static constexpr float kOffsetSpeed = 60.0f;         // inches per second of the flight's eye offset
    static constexpr float kOffsetLimit = 80.0f;
    static constexpr float kHintSeconds = 5.75f;
    static constexpr float kNoticeSeconds = 2.0f;

    RealtimeTool(int index, std::uint32_t magic);
    // Puts the camera and the selection back as they were at activation (not while the
    // application is terminating) and switches the time-outs on again.
    ~RealtimeTool() override;

    TW_CONTROL_KIND(Tool)
    int GetClassKey() const override { return sClassKey; }
    const char* GetClassName() const override { return "RealtimeTool"; }
    int GetCommandId() const override { return kCommandId; }

    void Render(RenderContext& rc) override;
    // Walks with the keys and moves the flight's eye offset.
    void Update() override;
    // The still-background capture, after every other update of the frame.
    void PostUpdate() override;
    void Activate() override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnMButtonDown(const CPoint& p) override;
    bool OnRButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint&) override { return true; }
    bool OnMButtonUp(const CPoint&) override { return true; }
    bool OnRButtonUp(const CPoint&) override { return true; }
    bool OnMouseWheel(int) override { return true; }
    bool OnMouseMove(const CPoint& p) override;
    // Every key is the walkthrough's: none goes on to anything else.
    bool OnKeyDown(int virtualKey) override;

    static void SetHooks(const RealtimeToolHooks& hooks);
    static const RealtimeToolHooks& Hooks();

    // State, for the overlays' and the tests' sake.
    const Vec3& Eye() const { return mEye; }
    const Vec3& LookTarget() const { return mLookTarget; }
    float Yaw() const { return mYaw; }
    float Pitch() const { return mPitch; }
    bool HelpShown() const { return mHelpShown; }
    bool HintVisible() const { return mHintVisible; }
    float HintStartTime() const { return mHintStart; }
    float NoticeTime() const { return mNoticeTime; }
    const CPoint& FirstMousePoint() const { return mFirstMouse; }

    // The walk height above the highest walking surface under `p` (terrain, decks, stairs,
    // ponds), or above height 0 when there is none.
    static float GroundHeight(const Vec3& p);

private:
    // The scene's active camera path, null when the walk is by keyboard.
    static RealtimeCamera* ActiveCamera();
    // Realtime still runs with this tool current: after a modal pause (the screen-shot
    // dialog) the tool may have been replaced meanwhile.
    bool StillCurrent() const;
    // Ends the walkthrough. The tool may be deleted by the time this returns.
    static void StopWalkthrough();
    void Walk(const Vec3& input);
    void MoveFlightOffset();
    void ThrowFishFood();
    void TakeScreenShot();
    void DrawOverlay(Texture* texture, int left, int top, float alpha);

    CPoint mFirstMouse{INT_MAX, INT_MAX};
    Vec3 mEye;
    Vec3 mLookTarget;
    std::vector<ObjectHandle> mSavedSelection;
    ResourceRef mHelpImage;
    ResourceRef mHintImage;
    bool mHintVisible = true;
    float mHintStart = 0.0f;
    bool mHelpShown = false;
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    int mSavedSetting = 1;
    Vec3 mSavedPerspectiveEye;
    Vec3 mSavedPerspectiveTarget;
    float mHeightSpeed = kHeightSpeed;
    float mHeightHoldStart = 0.0f;
    float mLastMoveTime = 0.0f;
    Vec3 mLastEye;
    Vec3 mLastTarget;
    ResourceRef mHoldImage;
    ResourceRef mResumeImage;
    float mNoticeTime = 0.0f;
};
