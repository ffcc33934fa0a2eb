// The camera path. Sections: construction and channels; placement and editing; persistence;
// properties; the flight; drawing and picking.

#include "objects/RealtimeCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/DataStore.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/View.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kFeetToInches = 12.0f;

// The strings of the camera's panel rows.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrRealtimeCamera = 1637,
    kStrEditPoints = 1652,
    kStrElevation = 1669,
    kStrAngle = 1723,
    kStrDirection = 1724,
    kStrHoldTime = 1750,
    kStrCameraSpeed = 1757,
    kStrName = 1758,
    kStrCameraPath = 1811,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrRealtimeCamera)); }

// The point kLookDistance ahead of `p` along a heading and a pitch (radians).
Vec3 LookAhead(const Vec3& p, float directionRad, float angleRad) {
    // Pitch is applied before heading, the order PlaceIcon also uses, so the icon points the way
    // the flight will look. Swapping the two would tilt the view about a fixed axis instead of the
    // camera's own.
    Matrix m;
    m.RotateX(angleRad);
    m.RotateY(directionRad);
    return p + Vec3(0.0f, 0.0f, RealtimeCamera::kLookDistance).Transform(m);
}

// The number rows of the panel and of the class defaults share their ranges.
PropEntry NumberRow(int id, float value) {
    using RC = RealtimeCamera;
    // GetProps and InitClass step through the ids from elevation to speed by counting, so those
    // ids must stay consecutive; an id without its own case gets the speed row.
    switch (id) {
        case RC::kPropIdElevation:
            return PropEntry::InitFloat(id, 1, value, 0, 1.0f, 2400.0f, res::ResString(kStrElevation), 1.0f, 360.0f);
        case RC::kPropIdDirection:
            return PropEntry::InitFloat(id, 2, value, 1, -360.0f, 360.0f, res::ResString(kStrDirection));
        case RC::kPropIdAngle:
            return PropEntry::InitFloat(id, 2, value, 1, -45.0f, 89.0f, res::ResString(kStrAngle));
        case RC::kPropIdHold:
            return PropEntry::InitFloat(id, 3, value, 1, 0.0f, 99.0f, res::ResString(kStrHoldTime));
        default:
            return PropEntry::InitFloat(id, 4, value, 0, 1.0f, 40.0f, res::ResString(kStrCameraSpeed));
    }
}

// The channel behind each number row.
int ChannelOfProperty(int id) {
    using RC = RealtimeCamera;
    // The -1 tells SetProperty and GetProperty that a row, such as the title or the edit toggle,
    // has no per-point values behind it.
    switch (id) {
        case RC::kPropIdElevation: return RC::kChannelElevation;
        case RC::kPropIdDirection: return RC::kChannelDirection;
        case RC::kPropIdAngle: return RC::kChannelAngle;
        case RC::kPropIdHold: return RC::kChannelHold;
        case RC::kPropIdSpeed: return RC::kChannelSpeed;
        default: return -1;
    }
}

}  // namespace

// Indexed by channel number, so the rows must keep the order of the channel constants. The third
// figure is the value given to points that have none yet and to values that are not finite.
const RealtimeCamera::ChannelRange RealtimeCamera::kChannelRanges[kChannelCount] = {
    {-360.0f, 360.0f, 0.0f},                  // direction
    {-45.0f, 89.0f, 0.0f},                    // angle
    {1.0f, 2400.0f, kDefaultElevation},       // elevation
    {0.0f, 99.0f, 0.0f},                      // hold time
    {1.0f, 40.0f, kDefaultCameraSpeed},       // camera speed
};

// ---------------------------------------------------------------------------------------------
// Construction and channels

RealtimeCamera::RealtimeCamera(int index, std::uint32_t magic) : Object(index, magic) {}

RealtimeCamera::~RealtimeCamera() = default;

// Brings the shape to the full channel set with one value per point, keeping what is already
// there. After the Add tool, for example, two channels exist: direction and angle are kept, while
// elevation, hold time and speed are filled with their add values. Existing values are copied out
// before the channel count is set, then written back with the proper ranges.
void RealtimeCamera::SetupChannels() {
    const int points = mShape.GetPointCount();
    const int had = mShape.GetChannelCount();
    std::vector<std::vector<float>> values(kChannelCount);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelRange& r = kChannelRanges[c];
        if (c < had) {
            values[static_cast<size_t>(c)] = mShape.GetChannel(c).values;
        }
        std::vector<float>& v = values[static_cast<size_t>(c)];
        // Cuts surplus values or pads missing ones: with four points and two stored holds, points
        // 2 and 3 get a hold of 0.
        v.resize(static_cast<size_t>(points), r.addValue);
        // Out-of-range values (a hand-edited file) would stall or reverse the flight.
        for (float& x : v) x = std::isfinite(x) ? std::clamp(x, r.min, r.max) : r.addValue;
    }
    mShape.SetChannelCount(kChannelCount, points);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelRange& r = kChannelRanges[c];
        mShape.SetChannelInfo(c, r.min, r.max, &values[static_cast<size_t>(c)], false);
    }
}

// A bad channel or point reads as 0 instead of failing. For the speed channel that 0 has a
// meaning: Advance takes it as a cut to the next point.
float RealtimeCamera::ChannelValue(int channel, int point) const {
    if (channel < 0 || channel >= mShape.GetChannelCount() || point < 0 || point >= mShape.GetPointCount()) {
        return 0.0f;
    }
    return mShape.GetChannel(channel).values[static_cast<size_t>(point)];
}

void RealtimeCamera::TakeIconModel() {
    // The content tools and tests run without a data store: there is no icon to load then.
    if (!gDataStore) {
        mIconModel.Clear();
        return;
    }
    mIconModel.Set(App::GetModelInstance(kIconModel, ""));
    // The icon stands at point 0 until it is drawn elsewhere, so bounds and picks find it.
    Vec3 position;
    float direction = 0.0f, angle = 0.0f;
    // A path without points makes GetPointView fail, and the icon then keeps the matrix it came
    // with.
    if (GetPointView(0, position, direction, angle)) PlaceIcon(position, direction, angle);
}

// ---------------------------------------------------------------------------------------------
// Placement and editing

void RealtimeCamera::InitFromTool(const std::string& name, const std::vector<Vec3>& points,
                                  const std::vector<float>& directionsDeg, const std::vector<float>& anglesDeg) {
    mName = name;
    mShape.Set(Matrix(), points, std::vector<float>(points.size(), 0.0f), true, nullptr);
    std::vector<float> directions = directionsDeg;
    std::vector<float> angles = anglesDeg;
    directions.resize(points.size(), 0.0f);
    angles.resize(points.size(), 0.0f);
    // Just direction and angle are set up here, with placeholder ranges of 0 to 0; SetupChannels
    // then copies these values and replaces the ranges with the real ones.
    mShape.SetChannelCount(2, static_cast<int>(points.size()));
    mShape.SetChannelInfo(kChannelDirection, 0.0f, 0.0f, &directions, false);
    mShape.SetChannelInfo(kChannelAngle, 0.0f, 0.0f, &angles, false);
    // The channels the tool gives no values for start from the Add tool's values; the speed
    // from the class default as the panel left it.
    SetupChannels();
    bool found = false;
    // Without a speed row in the class table, or with a value that is not finite, the speeds
    // SetupChannels has just filled in remain. Otherwise the panel's value is clamped and given to
    // every point.
    const float speed = PropertyTable().GetFloat(kPropIdSpeed, kDefaultCameraSpeed, &found);
    const ChannelRange& sr = kChannelRanges[kChannelSpeed];
    if (found && std::isfinite(speed)) {
        std::vector<float> speeds(points.size(), std::clamp(speed, sr.min, sr.max));
        mShape.SetChannelInfo(kChannelSpeed, sr.min, sr.max, &speeds, false);
    }
    // Must follow SetupChannels, which creates the elevation channel the heights are taken from,
    // and precede the icon, which is placed at point 0.
    ApplyHeights();
    TakeIconModel();
}

// Point heights derive from the elevation channel, so whatever moves the path, reshapes it or
// edits an elevation has to end with this call, or the points keep their old heights.
void RealtimeCamera::ApplyHeights() { mShape.SetHeights(0, 0.0f, kChannelElevation); }

void RealtimeCamera::SetMatrix(const Matrix& m) {
    mShape.SetPlacement(m);
    ApplyHeights();
}

void RealtimeCamera::OnShapeChanged() {
    ApplyHeights();
    // The panel shows per-point values: let the scene rebuild it on its next update.
    if (IsSelected() && gScene) gScene->SetRedraw();
}

// Answers an index just when exactly one point is selected in point editing. None and several both
// give -1, which Render takes as a sign to draw no icon.
int RealtimeCamera::GetSelectedPoint() const {
    if (!IsSelected() || !SceneEditPointsMode()) return -1;
    int selected = -1;
    for (int i = 0; i < mShape.GetPointCount(); ++i) {
        if (!mShape.IsPointSelected(i)) continue;
        if (selected >= 0) return -1;
        selected = i;
    }
    return selected;
}

// Converts the stored degrees to radians for the matrix code. A bad index zeroes all three
// outputs, so callers never read stale values, but they must still check the result.
bool RealtimeCamera::GetPointView(int index, Vec3& position, float& directionRad, float& angleRad) const {
    if (index < 0 || index >= mShape.GetPointCount()) {
        position = Vec3();
        directionRad = angleRad = 0.0f;
        return false;
    }
    position = mShape.GetPoint(index);
    directionRad = ChannelValue(kChannelDirection, index) * kDegToRad;
    angleRad = ChannelValue(kChannelAngle, index) * kDegToRad;
    return true;
}

void RealtimeCamera::SetEyeOffset(float inches) {
    // The finite test comes first because clamp would hand a NaN straight through, and it would
    // then spoil the eye position in ApplyView.
    mFlight.eyeOffset = std::isfinite(inches) ? std::clamp(inches, -kEyeOffsetLimit, kEyeOffsetLimit) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void RealtimeCamera::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteText("Name", mName);
    mShape.Save(persist);
}

void RealtimeCamera::Load(Persist& persist) {
    Object::Load(persist);
    persist.ReadText("Name", mName, "");
    mShape.Load(persist);
    // These three calls depend on their order: channels are completed and clamped from what was
    // read, heights then use the elevation channel, and the icon is finally placed at the
    // resulting point 0.
    SetupChannels();
    ApplyHeights();
    TakeIconModel();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& RealtimeCamera::PropertyTable() {
    static PropList table;
    return table;
}

void RealtimeCamera::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is static, so a second call finds it filled and merely registers it again instead
    // of doubling the rows.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // The base rows are taken from index 1 because this class has already pushed a title of
        // its own.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        t.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrCameraPath), kPropGroup));
        t.PushBack(PropEntry(kPropIdName, "Camera 1", kPropString, res::ResString(kStrName)));
        t.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
        for (int id = kPropIdElevation; id < kPropIdSpeed; ++id) t.PushBack(NumberRow(id, 0.0f));
        t.PushBack(NumberRow(kPropIdSpeed, kDefaultCameraSpeed));
    }
    ClassDefaults::Register(sClassKey, t);
}

void RealtimeCamera::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrCameraPath), kPropGroup));
    list.PushBack(PropEntry(kPropIdName, mName, kPropString, res::ResString(kStrName)));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    for (int id = kPropIdElevation; id <= kPropIdSpeed; ++id) {
        list.PushBack(NumberRow(id, mShape.GetChannelValue(ChannelOfProperty(id))));
    }
    list.PushBack(PropEntry(kPropIdCamera, "", kPropCamera));
}

void RealtimeCamera::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id == kPropIdName) {
        mName = text;
        return;
    }
    const int channel = ChannelOfProperty(id);
    if (channel < 0) return;
    std::string value = text;
    if (id == kPropIdDirection && !raw) {
        // Headings are kept in 0..360: -90 typed in the panel is stored as 270.
        const float wrapped = WrapAnglePositive(static_cast<float>(std::atof(text.c_str())) * kDegToRad);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(wrapped / kDegToRad));
        value = buffer;
    }
    const bool changed = mShape.SetChannelProperty(channel, value, raw);
    // Hold time and speed do not affect how the points are placed, so changing them needs no
    // refresh.
    if (changed && (id == kPropIdElevation || id == kPropIdDirection || id == kPropIdAngle)) ApplyHeights();
}

void RealtimeCamera::GetProperty(int id, std::string& text, PropRawValues* raw) {
    if (id == kPropIdName) {
        text = mName;
        return;
    }
    const int channel = ChannelOfProperty(id);
    if (channel >= 0) mShape.GetChannelText(channel, text, raw);
}

// ---------------------------------------------------------------------------------------------
// The flight

void RealtimeCamera::ClearSegmentProgress() {
    // The segment and walked fields remember how far each curve has been followed, so they must be
    // reset together with the distance whenever the flight enters another segment. The speed is
    // deliberately absent: it carries over from one segment to the next.
    mFlight.distance = 0.0f;
    mFlight.positionSegment = mFlight.lookSegment = 0;
    mFlight.positionWalked = mFlight.lookWalked = 0.0f;
}

void RealtimeCamera::BuildFlight() {
    // Resets the whole flight, including the held flag and the eye offset, so an offset meant for
    // this flight has to be set after this call.
    mFlight = FlightState();
    const std::vector<Vec3> points = WorldPoints();
    const size_t n = points.size();
    mSegments.clear();
    if (n == 0) return;
    std::vector<Vec3> looks(n);
    for (size_t i = 0; i < n; ++i) {
        const int p = static_cast<int>(i);
        // The look curve is splined through points ahead of each camera point, so the gaze swings
        // smoothly between headings instead of having angles interpolated.
        looks[i] = LookAhead(points[i], ChannelValue(kChannelDirection, p) * kDegToRad,
                             ChannelValue(kChannelAngle, p) * kDegToRad);
    }
    constexpr int kS = CameraSegment::kSamples;
    std::vector<Vec3> eyeCurve, lookCurve;
    SampleSpline(points, nullptr, eyeCurve, true, nullptr, kGroundNone, kS);
    SampleSpline(looks, nullptr, lookCurve, true, nullptr, kGroundNone, kS);
    // Each point must yield kS samples in both curves for the slicing below: segment 1 takes
    // samples kS up to, but not including, 2 * kS. On any other size the segments stay empty, and
    // Advance, StepPoint and CountFrames then do nothing.
    if (eyeCurve.size() != n * kS || lookCurve.size() != n * kS) return;
    mSegments.resize(n);
    for (size_t i = 0; i < n; ++i) {
        CameraSegment& s = mSegments[i];
        s.positions.assign(eyeCurve.begin() + static_cast<std::ptrdiff_t>(i * kS),
                           eyeCurve.begin() + static_cast<std::ptrdiff_t>((i + 1) * kS));
        s.lookAts.assign(lookCurve.begin() + static_cast<std::ptrdiff_t>(i * kS),
                         lookCurve.begin() + static_cast<std::ptrdiff_t>((i + 1) * kS));
        // Advance divides by the position length, so two neighbouring points at the same place
        // must not give 0; the floor of 1 prevents that.
        s.positionLength = std::max(1.0f, PolylineLength(s.positions, false));
        s.lookAtLength = std::max(1.0f, PolylineLength(s.lookAts, false));
    }
}

void RealtimeCamera::StartRealtime() {
    if (!mActive || !gSettings || !gSettings->rtCameraEnabled) return;
    BuildFlight();
}

void RealtimeCamera::StopRealtime() {
    mSegments.clear();
    // Clearing alone would keep the vector's memory; this asks for its release until the next
    // walkthrough builds the segments again.
    mSegments.shrink_to_fit();
}

void RealtimeCamera::Update() {
    if (!gScene || !gScene->IsRealtime() || !gSettings || !gSettings->rtCameraEnabled || !mActive) return;
    Advance(true);
}

// The index must name an existing segment, as nothing is checked here. The callers return early
// when there are no segments and bring the index into range first.
void RealtimeCamera::JumpToSegmentStart(int point, Vec3& eye, Vec3& target) const {
    const CameraSegment& s = mSegments[static_cast<size_t>(point)];
    eye = s.positions.front();
    target = s.lookAts.front();
}

void RealtimeCamera::Resume() {
    // The flag must be cleared before the next Advance, which would otherwise keep standing still.
    // A step of 0 restarts the current segment, hold time included.
    mFlight.held = false;
    StepPoint(0);
}

void RealtimeCamera::StepPoint(int delta) {
    const int n = static_cast<int>(mSegments.size());
    if (n == 0) return;
    // Stepping past an end lands on the opposite end, whatever the size of the step: with four
    // points, +1 from point 3 gives 0 and -1 from point 0 gives 3.
    mFlight.currentPoint += delta;
    if (mFlight.currentPoint < 0)
        mFlight.currentPoint = n - 1;
    else if (mFlight.currentPoint >= n)
        mFlight.currentPoint = 0;
    Vec3 eye, target;
    JumpToSegmentStart(mFlight.currentPoint, eye, target);
    // Hold times are measured from this stamp, so a point reached by stepping is held for its full
    // time.
    mFlight.segmentStart = gTime;
    ClearSegmentProgress();
    mFlight.backAtStart = false;
    ApplyView(eye, target);
}

// Moves the flight on by one frame. A frame either stands at the current point, cuts to the next
// one or travels along the segment; reaching the end counts as an arrival and shares its code with
// the cut. With applyToView false the view stays untouched, which lets CountFrames run the same
// steps as a dry run.
void RealtimeCamera::Advance(bool applyToView) {
    const int n = static_cast<int>(mSegments.size());
    if (n == 0) return;
    const float t = gTime;
    const float dt = gFrameTime;
    // A start time of 0 stands for "not started", so the first frame stamps the clock and the
    // first point's hold counts from there.
    if (mFlight.segmentStart == 0.0f) mFlight.segmentStart = t;
    if (mFlight.currentPoint < 0 || mFlight.currentPoint >= n) mFlight.currentPoint = 0;
    const int i = mFlight.currentPoint;
    const CameraSegment& s = mSegments[static_cast<size_t>(i)];
    const int next = i + 1 == n ? 0 : i + 1;
    const float elapsed = t - mFlight.segmentStart;
    const float hold = ChannelValue(kChannelHold, i);
    const float v = ChannelValue(kChannelSpeed, i);

    Vec3 eye, target;
    bool arrive = false;
    // While standing, speed and progress are zeroed every frame, so the flight later leaves from
    // rest and gathers speed.
    if (mFlight.held || (hold > 0.0f && elapsed < hold)) {
        JumpToSegmentStart(i, eye, target);
        mFlight.speed = 0.0f;
        ClearSegmentProgress();
    } else if (v < kMathEpsilon || (v == kJumpSpeed && hold > 0.0f)) {
        arrive = true;  // a cut to the next point
    } else {
        float goal = v * kFeetToInches;
        // If the next point holds, the flight brakes over the last tenth of the segment: at 95%
        // the goal is halved, and from 99% on it stays at a tenth. Without that floor the goal
        // would sink towards 0 and the camera might creep without arriving.
        if (ChannelValue(kChannelHold, next) > kMathEpsilon) {
            const float f = mFlight.distance / s.positionLength;
            if (f > 0.9f) goal *= std::max(0.1f, 10.0f * (1.0f - std::min(f, 1.0f)));
        }
        // The speed moves towards the goal by at most kAcceleration * dt, and min or max stops it
        // from overshooting. At a camera speed of 4 the goal is 48 inches per second.
        if (goal > mFlight.speed)
            mFlight.speed = std::min(goal, mFlight.speed + kAcceleration * dt);
        else
            mFlight.speed = std::max(goal, mFlight.speed - kAcceleration * dt);
        mFlight.distance += dt * mFlight.speed;
        if (mFlight.distance < s.positionLength) {
            // Eye and look target follow curves of different lengths, so the target moves by the
            // same share rather than the same distance. At 30 of 120 inches u is 0.25, which on an
            // 80 inch look curve means 20 inches, and both curves finish together.
            const float u = mFlight.distance / s.positionLength;
            PolylinePointAtDistance(s.positions, mFlight.distance, eye, mFlight.positionSegment, mFlight.positionWalked,
                                    false);
            PolylinePointAtDistance(s.lookAts, u * s.lookAtLength, target, mFlight.lookSegment, mFlight.lookWalked,
                                    false);
        } else {
            arrive = true;  // the speed carries over into the next segment
        }
    }
    // Any distance beyond the segment's end is dropped and the next segment begins exactly at its
    // first sample. The new stamp starts that point's hold time.
    if (arrive) {
        mFlight.currentPoint = next;
        JumpToSegmentStart(next, eye, target);
        mFlight.segmentStart = t;
        ClearSegmentProgress();
    }
    if (applyToView) ApplyView(eye, target);
    // With two or more points this holds just in the frame that arrives at point 0 from the last
    // segment, because next was worked out before the arrival. CountFrames uses the flag to end
    // its loop.
    if (mFlight.currentPoint == 0 && next == 0) mFlight.backAtStart = true;
}

void RealtimeCamera::ApplyView(const Vec3& eyeIn, const Vec3& targetIn) {
    // Eye and target shift by the same amount along the line of sight, so the viewing direction is
    // unchanged: an offset of 12 moves an eye at z 0 and a target at z 100 to 12 and 112.
    Vec3 d = targetIn - eyeIn;
    d.Normalize();
    mLastEye = eyeIn + d * mFlight.eyeOffset;
    mLastTarget = targetIn + d * mFlight.eyeOffset;
    if (gView) {
        gView->SetEye(mLastEye, false);
        gView->SetAt(mLastTarget, true);
    }
}

int RealtimeCamera::CountFrames(float frameTime) {
    // Written as a negated comparison so that a NaN frame time is refused along with zero and
    // negative ones; a clock that does not advance could never finish a hold.
    if (mSegments.empty() || !(frameTime > 0.0f)) return 0;
    const float savedTime = gTime;
    const float savedFrameTime = gFrameTime;
    const FlightState saved = mFlight;

    // The clock starts at 1 because Advance reads a segment start of 0 as unset; from 0 the first
    // stamp would look unset again in the next frame.
    gTime = 1.0f;
    gFrameTime = frameTime;
    mFlight.segmentStart = 0.0f;
    mFlight.backAtStart = false;
    mFlight.held = false;
    int count = 0;
    // The cap ends the count of a loop that cannot come round (it never happens with channel
    // values inside their ranges, which Load enforces).
    while (!mFlight.backAtStart && count < kMaxCountedFrames) {
        Advance(false);
        gTime += frameTime;
        ++count;
    }

    // Advance reads the global clock and changes the flight state, so all three are put back;
    // otherwise a count would shift the running flight and the time seen by the rest of the
    // program.
    gTime = savedTime;
    gFrameTime = savedFrameTime;
    mFlight = saved;
    return count + 1;
}

// ---------------------------------------------------------------------------------------------
// Drawing and picking

Model* RealtimeCamera::IconModel() const { return mIconModel.As<Model>(); }

void RealtimeCamera::Render(RenderContext& rc) {
    if (gScene && gScene->IsRealtime()) return;
    if (gDevice && gDevice->IsRenderingToBitmap()) return;
    if (!IsSelected()) {
        DrawIcon(rc, 0);
        return;
    }
    // In point editing the icon shows the one selected point's view; a selected camera outside
    // that mode shows point 0.
    const int point = SceneEditPointsMode() ? GetSelectedPoint() : 0;
    if (point >= 0) DrawIcon(rc, point);
    if (GroupHandle().IsEmpty()) DrawOutline(rc);
}

void RealtimeCamera::DrawOutline(RenderContext& rc) const {
    std::vector<Vec3> curve = mShape.Curve();
    if (curve.size() < 2) return;
    // The curve does not repeat its first point, so it is added to draw the closing edge. This
    // changes a local copy and not the shape.
    if (mShape.IsClosed()) curve.push_back(curve.front());
    rc.DrawLineStrip(curve, kOutlineColour);
    // Edge lengths are labelled only while the points are edited with dimensions shown.
    if (SceneEditPointsMode() && gSettings && gSettings->autoDim) {
        rc.DrawEdgeLengths(mShape.LocalPoints(), mShape.Placement(), mShape.IsClosed(), false);
    }
}

void RealtimeCamera::DrawIcon(RenderContext& rc, int index) {
    Model* model = IconModel();
    if (!model) return;
    Vec3 position;
    float direction = 0.0f, angle = 0.0f;
    if (!GetPointView(index, position, direction, angle)) return;
    // There is one icon for all points, so drawing it moves it for good: bounds and picks
    // afterwards refer to the point drawn last.
    PlaceIcon(position, direction, angle);
    model->Use();
    model->Draw(rc);
}

void RealtimeCamera::PlaceIcon(const Vec3& position, float directionRad, float angleRad) const {
    Model* model = IconModel();
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    if (!root) return;
    Matrix m;
    m.RotateX(angleRad);
    m.RotateY(directionRad);
    // The move comes last; placed before the turns, it would swing the position around the origin.
    m.Translate(position);
    root->SetMatrix(m);
}

void RealtimeCamera::HitTest(HitQuery& query) {
    // Only the mouse pick finds a camera's icon.
    if (query.mode == 1) modelobject::HitTest(IconModel(), this, query, IsSelected());
}

bool RealtimeCamera::GetScreenRect(wnd::RECT* out) {
    // While points are edited the rectangle covers the path's shape; otherwise it is the icon's,
    // and without a model or an output pointer the answer is false.
    if (IsSelected() && SceneEditPointsMode()) return mShape.GetScreenRect(out);
    Model* model = IconModel();
    return model && out && model->GetScreenRect(*out);
}

const BoundingBox& RealtimeCamera::GetBounds() {
    if (Model* model = IconModel()) {
        model->Use();
        mBounds = model->GetBounds();
        return mBounds;
    }
    // Without an icon, as in a run with no data store, the bounds shrink to point 0, or stay empty
    // when the path has no points.
    mBounds.SetEmpty();
    if (mShape.GetPointCount() > 0) mBounds.Extend(mShape.GetPoint(0));
    return mBounds;
}
