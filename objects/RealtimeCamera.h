#pragma once

// A named camera path of the scene: a closed loop of control points, each with a viewing
// direction, a pitch, an elevation, a hold time and a camera speed. In the walkthrough the
// active path flies the view round its loop for ever: it glides from point to point at the
// speed of the point it leaves, accelerates and brakes at a fixed rate, slows before points
// that hold, waits there for their hold time and starts over at the first point. The
// walkthrough controller holds, resumes, restarts and steps the flight; the movie export
// counts the frames of one loop. Outside the walkthrough the path is an ordinary outline
// object that shows a camera icon at its first (or selected) point.
//
// Only the scene's active camera (chosen by Scene::StartRealtime) builds flight samples; the
// flight operations do nothing on a camera without them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"

class Model;

// The sampled flight from one control point to the next (the last one back to point 0).
struct CameraSegment {
    static constexpr int kSamples = 64;

    std::vector<Vec3> positions;  // eye positions, kSamples of them
    float positionLength = 1.0f;  // length of that polyline, at least 1
    std::vector<Vec3> lookAts;    // view targets, kSamples of them
    float lookAtLength = 1.0f;
};

class RealtimeCamera : public Object {
public:
    static constexpr int sClassKey = kClassRealtimeCamera;
    static constexpr const char* kIconModel = "data\\ui\\camera.ism";

    // The outline's data channels, one value per control point.
    enum Channel : int {
        kChannelDirection = 0,  // degrees: heading from +z towards +x
        kChannelAngle = 1,      // degrees: pitch, positive looks down
        kChannelElevation = 2,  // inches above height 0 (not above the terrain)
        kChannelHold = 3,       // seconds
        kChannelSpeed = 4,      // feet per second
        kChannelCount = 5,
    };
    struct ChannelRange {
        float min;
        float max;
        float addValue;  // what a new path gets from the Add tool (speed: the class default)
    };
    static const ChannelRange kChannelRanges[kChannelCount];

    static constexpr float kDefaultCameraSpeed = 4.4f;  // feet per second
    static constexpr float kDefaultElevation = 72.0f;
    static constexpr float kAcceleration = 48.0f;       // inches per second squared
    static constexpr float kEyeOffsetLimit = 80.0f;     // the controller keeps it within +-this
    static constexpr float kLookDistance = 10.0f;       // look-at points lie this far ahead
    static constexpr float kJumpSpeed = 40.0f;          // top speed: with a hold, cut instead of fly
    // CountFrames gives up after this many frames (a loop this long cannot be recorded anyway).
    static constexpr int kMaxCountedFrames = 10000000;
    static constexpr std::uint32_t kOutlineColour = 0xFFFFFFFFu;

    // Property ids of the camera's panel rows.
    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdName = 4,
        kPropIdEditPoints = 5,
        kPropIdElevation = 6,
        kPropIdDirection = 7,
        kPropIdAngle = 8,
        kPropIdHold = 9,
        kPropIdSpeed = 10,
        kPropIdCamera = 11,
    };

    RealtimeCamera(int index, std::uint32_t magic);
    ~RealtimeCamera() override;

    TW_OBJECT_CLASS(Object, "RealtimeCamera")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // In realtime with camera paths enabled, the active camera flies the view.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    // The icon model's bounds; the first control point when there is no icon model.
    const BoundingBox& GetBounds() override;
    // Builds the flight samples: only on the active camera while camera paths are enabled.
    void StartRealtime() override;
    // Frees the flight samples.
    void StopRealtime() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Placement and editing ----------------------------------------------------------------
    // The Add tool's placement: a closed outline through `points` (world positions) with one
    // direction and one angle in degrees per point (missing values count as 0), elevation 72,
    // hold 0 and the class-default camera speed; each point's height becomes its elevation.
    void InitFromTool(const std::string& name, const std::vector<Vec3>& points,
                      const std::vector<float>& directionsDeg, const std::vector<float>& anglesDeg);
    // Each point's height := its elevation (the outline's placement applied).
    void ApplyHeights();
    // -1 unless the camera is selected and the scene edits points; then the one selected
    // point, or -1 when none or several are selected.
    int GetSelectedPoint() const;
    // The control point in world space with its direction and angle in radians; false (and
    // zeros) for an index outside the points.
    bool GetPointView(int index, Vec3& position, float& directionRad, float& angleRad) const;
    // Draws the icon model at that point, turned to its view.
    void DrawIcon(RenderContext& rc, int index);
    const std::string& Name() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    // The value of one channel at one point (0 outside the points or channels).
    float ChannelValue(int channel, int point) const;

    // Flight (walkthrough controller, movie export) -----------------------------------------
    // Holds the flight at the start of the current point's segment until Resume.
    void Pause() { mFlight.held = true; }
    // Releases a hold and restarts the current point's segment.
    void Resume();
    void RestartPoint() { StepPoint(0); }
    // Moves the current point by `delta` (wrapping both ways) and jumps the view to the start
    // of its segment; speed, hold and eye offset stay as they are.
    void StepPoint(int delta);
    // One frame of the flight at gTime / gFrameTime; with `applyToView` the view follows.
    void Advance(bool applyToView);
    // The eye and target of the flight, pushed along the view direction by the eye offset,
    // become the view's (when a view exists) and the camera's last applied view.
    void ApplyView(const Vec3& eye, const Vec3& target);
    // The frames of one loop at a fixed frame time, plus 1, from the flight's current state;
    // the flight, gTime and gFrameTime are left exactly as they were. 0 without flight samples
    // or for a frame time that is not above 0.
    int CountFrames(float frameTime);

    // The active-path byte: this is the camera the scene flies (set by Scene::StartRealtime).
    bool IsActivePath() const { return mActive; }
    void SetActivePath(bool on) { mActive = on; }
    // Held by the controller (Pause): the walkthrough's "stopped" flag.
    bool IsHeld() const { return mFlight.held; }
    // Set when the flight arrives back at point 0 (the movie export's lap flag).
    bool IsBackAtStart() const { return mFlight.backAtStart; }
    float EyeOffset() const { return mFlight.eyeOffset; }
    // Held to -80..80; a value that is no number counts as 0.
    void SetEyeOffset(float inches);
    int CurrentPoint() const { return mFlight.currentPoint; }
    float Speed() const { return mFlight.speed; }
    float Distance() const { return mFlight.distance; }
    float SegmentStart() const { return mFlight.segmentStart; }
    const std::vector<CameraSegment>& Segments() const { return mSegments; }
    // The last eye and target handed to the view (before any view exists too).
    const Vec3& LastEye() const { return mLastEye; }
    const Vec3& LastTarget() const { return mLastTarget; }

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    // Five channels with their ranges; values kept (clamped into their ranges), missing
    // channels filled with the Add tool's values.
    void SetupChannels();
    void TakeIconModel();
    Model* IconModel() const;
    // The icon model's root placed at a point, turned by its direction and angle (radians).
    void PlaceIcon(const Vec3& position, float directionRad, float angleRad) const;
    // The sampled outline, closed, with edge lengths while its points are edited.
    void DrawOutline(RenderContext& rc) const;
    void BuildFlight();
    // Distance and both walking cursors back to the start of the current segment.
    void ClearSegmentProgress();
    void JumpToSegmentStart(int point, Vec3& eye, Vec3& target) const;
    // The shape's world-space control points.
    std::vector<Vec3> WorldPoints() const { return mShape.WorldPoints(); }

    std::string mName;
    Shape mShape;
    ResourceRef mIconModel;
    BoundingBox mBounds;

    // Everything of the flight that CountFrames saves and puts back.
    struct FlightState {
        int currentPoint = 0;
        float segmentStart = 0.0f;  // gTime at which the flight reached the current point; 0: not yet
        float speed = 0.0f;         // inches per second
        float distance = 0.0f;      // flown along the current segment
        int positionSegment = 0;    // walking cursors along the segment's samples
        float positionWalked = 0.0f;
        int lookSegment = 0;
        float lookWalked = 0.0f;
        bool backAtStart = false;
        bool held = false;
        float eyeOffset = 0.0f;
    };
    FlightState mFlight;
    std::vector<CameraSegment> mSegments;
    bool mActive = false;
    Vec3 mLastEye;
    Vec3 mLastTarget;
};
