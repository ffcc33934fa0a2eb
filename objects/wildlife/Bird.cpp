// A bird's cycle: away, arriving, perched, departing. Sections: construction and assets;
// the frame; flight; perched; picking.

#include "objects/wildlife/Bird.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Intersect.h"
#include "app/math/Polygon.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"
#include "objects/wildlife/PerchList.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "render/View.h"
#include "terrain/water/WaterRipple.h"

namespace {

// The query mode of a flying pellet's ray: the only rays a bird answers.
constexpr int kPelletRayMode = 6;
// What the vertical probe under a landing bird reports for a water surface.
constexpr int kWaterSurfaceExtra = 1;
// Serves both as the blend time and as the time left at which the next animation starts, so a
// blend begins before the running clip ends.
constexpr float kHalfSecond = 0.5f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and assets

Bird::Bird(int index, std::uint32_t magic) : Actor(index, magic), mSpecies(RandomInt(0, 2)), mStateStart(gTime) {}

// The perch goes with the walk's list, which outlives every bird of the walk.
Bird::~Bird() = default;

// Null without a scene, so callers check the result before they claim or release.
PerchList* Bird::Perches() const { return gScene ? gScene->GetPerchList() : nullptr; }

void Bird::LoadAssets() {
    const std::string species = kSpeciesNames[std::clamp(mSpecies, 0, 2)];
    // The model comes first because SetModel creates the player that Hide stops below.
    SetModel(std::string(kFolder) + species + ".ism");
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string name = kAnimationNames[slot];
        // A name starting with "bird_" is shared by all species and used as it is; another name x
        // is loaded as the species name, an underscore and x.
        const bool shared = name.rfind("bird_", 0) == 0;
        mAnimations[slot].Set(App::GetAnimation(std::string(kFolder) + (shared ? name : species + "_" + name)));
    }
    // A new bird starts away, so it first tries to arrive 10 to 30 seconds later.
    Hide();
}

Animation* Bird::GetAnimation(int slot) const {
    return slot >= 0 && slot < kSlotCount ? mAnimations[slot].As<Animation>() : nullptr;
}

Object* Bird::Ripple() const {
    // The ripple is looked up through its handle each time, since the scene may have removed it
    // meanwhile.
    Control* c = mRipple.Resolve();
    return c && c->IsObject() ? static_cast<Object*>(c) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Bird::Update() {
    // The player advances first, so the time left that the steps below read belongs to this frame.
    Actor::Update();
    switch (mState) {
        case kAway:
            if (gTime >= mNextEvent) Arrive();
            break;
        case kArriving: ArrivingStep(); break;
        case kPerched: PerchedStep(); break;
        case kDeparting: DepartingStep(); break;
    }
}

void Bird::Render(RenderContext& rc) {
    if (mState == kAway) return;
    Actor::Render(rc);
}

void Bird::PlayAnim(int slot, bool loop, float blend, float tMin, float tMax) {
    if (AnimationPlayer* player = Player()) player->Play(GetAnimation(slot), loop, blend);
    // Passing kNever as tMin means no timed change, and tMax is then ignored. Otherwise the change
    // falls at a random moment between the two, counted from now.
    mAnimationChange = tMin < kNever ? gTime + RandomFloat(tMin, tMax) : kNever;
}

// Picks one of six consecutive idle slots and plays it once; with no timed change, PerchedStep
// chooses the next from the time left.
void Bird::PlayRandomIdle() { PlayAnim(kIdle0 + RandomInt(0, 5), false, kHalfSecond, kNever, kNever); }

void Bird::RemoveRipple() {
    Control* c = mRipple.Resolve();
    // The kind is checked before the cast, and the handle is cleared even when nothing was found
    // to remove.
    if (c && c->IsKindOf(kClassWaterRippleEmitter) && gScene) gScene->RemoveEffect(static_cast<WaterRippleEmitter*>(c));
    mRipple.Clear();
}

// A test with a side effect: once the eye has been near, mScared stays set and every later call
// returns true until Arrive clears it.
bool Bird::IsNearEye() {
    if (mScared) return true;
    if (!gView) return false;
    const Vec3 eye = gView->GetCamera().GetEyePosition();
    Vec3 v = mPosition - eye;
    // For a low eye only the distance on the ground counts, so height doesn't hide the approach.
    if (eye.y < kLowEye) v.y = 0.0f;
    if (v.LengthSquared() < kNearEye * kNearEye) {
        mScared = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// States

void Bird::Hide() {
    // Every way out of the cycle passes through here, so this is where a claimed perch becomes
    // free for other birds.
    if (PerchList* perches = Perches()) perches->Release(this, mPerch);
    mPerch = nullptr;
    mState = kAway;
    mStateStart = gTime;
    if (AnimationPlayer* player = Player()) player->Stop();
    mNextEvent = gTime + RandomFloat(10.0f, 30.0f);
    mPath.clear();
    mPath.shrink_to_fit();
}

// Clears the traces of the last visit, claims a perch and starts the flight in. Without a perch,
// or with the eye near, the bird goes back to hiding and tries again after a new wait.
void Bird::Arrive() {
    RemoveRipple();
    mLanded = false;
    // Must be cleared before IsNearEye is asked, or one old scare would turn the bird away for
    // good.
    mScared = false;
    PerchList* perches = Perches();
    if (perches) perches->Release(this, mPerch);
    mPerch = perches ? perches->Claim(this) : nullptr;
    if (!mPerch) {
        Hide();
        return;
    }
    if (IsNearEye()) {
        Hide();
        return;
    }
    mState = kArriving;
    mStateStart = gTime;
    // Arrival ends when the path does, not at a set time.
    mNextEvent = kNever;
    PlayAnim(kFly, true, kHalfSecond, 1.0f, 3.0f);
    MakeFlightPath(true);
    // Takes the first step at once, so the bird is already on its new path when it is next drawn.
    ArrivingStep();
}

// Runs in three stages: flying while FlightStep returns true, then one frame that starts the
// landing clip, then waiting until that clip has run out before Land is called.
void Bird::ArrivingStep() {
    AnimationPlayer* player = Player();
    if (FlightStep(true)) {
        const float timeLeft = player ? player->GetTimeLeft() : 0.0f;
        if (gTime >= mAnimationChange || timeLeft <= 0.0f) {
            // A glide needs a positive pitch and a one in two draw, and never follows a glide; in
            // all other cases the bird flaps.
            const bool glide = mPitch > 0.0f && RandomInt(0, 1) == 0 && !(player && player->IsPlaying(GetAnimation(kGlide)));
            PlayAnim(glide ? kGlide : kFly, true, kHalfSecond, 1.0f, 3.0f);
        } else if (mPathLength - mDistance < kLandingDistance &&
                   !(player && player->IsPlaying(GetAnimation(kPrepareToLand)))) {
            // The check above keeps this clip from being restarted on every frame of the approach.
            PlayAnim(kPrepareToLand, true, 1.0f, kNever, kNever);
        }
        return;
    }
    if (!mLanded) {
        PlayAnim(kLand, false, kHalfSecond, kNever, kNever);
        mLanded = true;
        Vec3 hit;
        Object* water = nullptr;
        int extra = 0;
        // Looks for water within 24 units above and below the bird, and makes a ripple only where
        // a water surface was met.
        if (RaycastScene(mPosition + Vec3(0, 24, 0), mPosition - Vec3(0, 24, 0), &hit, nullptr, &water, this, &extra,
                         kHitWater, 0) &&
            water && extra == kWaterSurfaceExtra) {
            if (WaterRippleEmitter* ripple = CreateWaterRipple(hit, 0.1f, 2.0f, water, this)) mRipple.Set(ripple);
        }
        return;
    }
    if (!player || player->GetTimeLeft() <= 0.0f) Land();
}

void Bird::Land() {
    mState = kPerched;
    mStateStart = gTime;
    mTargetPitch = 0.0f;
    // The stay lasts 6 to 30 seconds unless the eye comes near first.
    mNextEvent = gTime + RandomFloat(6.0f, 30.0f);
    PlayRandomIdle();
    PerchedStep();
}

void Bird::PerchedStep() {
    // The bird may touch down before its turn is finished, so it goes on turning toward its target
    // angles while perched.
    Turn(gFrameTime);
    UpdateTransform();
    AnimationPlayer* player = Player();
    if (gTime >= mAnimationChange || !player || player->GetTimeLeft() <= kHalfSecond) PlayRandomIdle();
    if (gTime >= mNextEvent || IsNearEye()) TakeOff();
}

// The perch stays claimed during the departure, since MakeFlightPath needs its point and headings;
// Hide releases it at the end.
void Bird::TakeOff() {
    RemoveRipple();
    mState = kDeparting;
    mStateStart = gTime;
    mNextEvent = kNever;
    if (AnimationPlayer* player = Player()) player->Play(GetAnimation(kTakeOff), false, kHalfSecond);
    mAnimationChange = kNever;
    MakeFlightPath(false);
    DepartingStep();
}

void Bird::DepartingStep() {
    if (!FlightStep(false)) {
        Hide();
        return;
    }
    AnimationPlayer* player = Player();
    // Flapping takes over shortly before the take-off clip ends, and the second test stops it from
    // being started again each frame.
    if ((!player || player->GetTimeLeft() <= kHalfSecond) && !(player && player->IsPlaying(GetAnimation(kFly)))) {
        PlayAnim(kFly, true, kHalfSecond, kNever, kNever);
    }
}

// ---------------------------------------------------------------------------------------------
// Flight

const std::vector<Vec3>& Bird::FlightTemplate() {
    // The path as seen from the perch at the origin: it climbs to 564 while moving 1236 away.
    // Departures use it in this order and arrivals in reverse.
    static const std::vector<Vec3> points = {Vec3(0, 0, 0),     Vec3(0, 24, 12),   Vec3(0, 48, 36),
                                             Vec3(0, 84, 96),   Vec3(0, 204, 180), Vec3(0, 324, 312),
                                             Vec3(0, 396, 528), Vec3(0, 564, 1236)};
    return points;
}

// Speed changes in a straight line between slow and cruise near the perch. Halfway through either
// ramp it is midway between the two, and at the ramp's far end it meets cruise speed without a
// jump.
float Bird::FlightSpeed(bool arriving, float d, float l) {
    if (arriving) {
        if (d > l - kLandingDistance) return kSlowSpeed + (l - d) * (1.0f / kLandingDistance) * (kCruiseSpeed - kSlowSpeed);
    } else if (d < kSpeedUpDistance) {
        return kSlowSpeed + d * (1.0f / kSpeedUpDistance) * (kCruiseSpeed - kSlowSpeed);
    }
    return kCruiseSpeed;
}

float Bird::FlightSize(bool arriving, float d, float l) {
    // Only a departing bird shrinks, over the last quarter of its path: with l = 1000, d = 875
    // gives 125 / 250 = 0.5. The test on l also keeps the division from meeting zero.
    if (arriving || l <= 0.0f || d <= 0.75f * l) return 1.0f;
    return (l - d) / (0.25f * l);
}

float Bird::TurnToward(float from, float to, float step) {
    const float diff = AngleDifference(from, to);
    // Turns the short way and by at most step; a difference smaller than step is closed exactly,
    // so the angle doesn't swing past its target.
    return WrapAngle(from + std::clamp(diff, -step, step));
}

void Bird::MakeFlightPath(bool arriving) {
    std::vector<Vec3> points = FlightTemplate();
    if (arriving) std::reverse(points.begin(), points.end());
    std::vector<float> candidates;
    const Vec3 at = mPerch ? mPerch->point : mPosition;
    if (mPerch) {
        for (int k = 0; k < 4; ++k) {
            // Bit k stands for the perch's yaw plus k quarter turns. A value of 5 has bits 0 and
            // 2, so it allows straight ahead and straight back.
            if (mPerch->freeHeadings & (1 << k)) candidates.push_back(mPerch->yaw + static_cast<float>(k) * kPi * 0.5f);
        }
    }
    // Kept when there is no perch or it has no free heading.
    float heading = mYaw;
    if (!candidates.empty()) {
        if (arriving) {
            heading = candidates[static_cast<size_t>(RandomInt(0, static_cast<int>(candidates.size()) - 1))];
        } else {
            heading = candidates.front();
            for (float c : candidates) {
                // A departing bird takes the free heading that needs the smallest turn; on a tie
                // the earlier one stays.
                if (std::fabs(AngleDifference(mYaw, c)) < std::fabs(AngleDifference(mYaw, heading))) heading = c;
            }
        }
    }
    const float b = RandomFloat(0.75f, 1.25f);
    const float a = RandomFloat(0.75f, 1.25f);
    Matrix m;
    // Scaling comes before turning and moving, so the origin of the template lands exactly on the
    // perch whatever the random stretch. The top height of 564 becomes 423 to 705.
    m.Scale(a, b, 1.0f);
    m.RotateY(heading);
    m.SetTranslation(at);
    SampleSpline(points, nullptr, mPath, false, &m, kSurfaceOwnHeight, kSamplesPerSegment);
    mPathLength = PolylineLength(mPath, false);
    mDistance = 0.0f;
    // The cursor remembers a place on the previous path and must start again together with the
    // distance.
    mCursorSegment = 0;
    mCursorWalked = 0.0f;
}

void Bird::Turn(float dt) {
    mYaw = TurnToward(mYaw, mTargetYaw, kTurnRate * dt);
    mPitch = TurnToward(mPitch, mTargetPitch, kTurnRate * dt);
}

// Moves the bird along its path by one frame and returns false once the end is reached. Speed and
// size are taken from the distance before the move.
bool Bird::FlightStep(bool arriving) {
    const float dt = gFrameTime;
    const float l = mPathLength;
    const float speed = FlightSpeed(arriving, mDistance, l);
    mSizeFactor = FlightSize(arriving, mDistance, l);
    mDistance = std::min(l, mDistance + speed * dt);
    Turn(dt);
    PolylinePointAtDistance(mPath, mDistance, mPosition, mCursorSegment, mCursorWalked, false);
    const bool landing = arriving && mDistance > l - kLandingDistance;
    // Close to the end there is no point far enough ahead to aim at, so the bird levels out and
    // keeps its last target yaw.
    if (landing || mDistance >= l - kLookAhead) {
        mTargetPitch = 0.0f;
    } else {
        // Looking ahead works on copies, so the real cursor stays at the bird's own position.
        int segment = mCursorSegment;
        float walked = mCursorWalked;
        Vec3 ahead;
        PolylinePointAtDistance(mPath, mDistance + kLookAhead, ahead, segment, walked, false);
        const Vec3 v = ahead - mPosition;
        mTargetYaw = FacingAngle(v);
        mTargetPitch = std::clamp(PitchAngle(v), -kPitchLimit, kPitchLimit);
    }
    UpdateTransform();
    return mDistance < l;
}

void Bird::UpdateTransform() {
    // The lower limit of 0.1 keeps the matrix invertible when FlightSize reaches 0 at the end of a
    // departure.
    const float s = std::clamp(mSizeFactor, 0.1f, 1.0f) * kSpeciesScales[std::clamp(mSpecies, 0, 2)];
    Matrix m;
    m.Scale(s, s, s);
    // The model is turned half round before pitch and yaw are applied. Pitch comes before yaw, so
    // the bird tilts about its own side axis and not about a fixed world axis.
    m.RotateY(kPi);
    m.RotateX(mPitch);
    m.RotateY(mYaw);
    m.SetTranslation(mPosition);
    PlaceRoot(m);
}

// ---------------------------------------------------------------------------------------------
// Picking

void Bird::HitTest(HitQuery& query) {
    // An away bird is nowhere: its last place must not catch pellets.
    if (query.mode != kPelletRayMode || mState == kAway) return;
    const BoundingBox& bounds = GetBounds();
    if (!bounds.IsValid() || !bounds.Intersects(query.bounds)) return;
    Vec3 point;
    if (!IntersectRayBox(bounds, query.from, query.direction, query.length, &point)) return;
    query.AddHit(this, point, Vec3(0, 1, 0), point.Distance(query.from), -1);
    // A hit counts as a scare: a perched bird leaves at its next step, and an arriving one
    // finishes its landing and then takes off at once.
    mScared = true;
}
