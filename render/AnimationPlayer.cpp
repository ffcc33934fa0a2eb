/*
 * Samples keyframe tracks at the program time and writes the pose into a model's nodes. Play binds
 * a new instance and makes it the current one, or the next one while another is still to be faded
 * out. Update advances both, lets Blend mix their states into node matrices and then promotes the
 * next instance when its fade is over, so the pose moves only as Update is called. States are
 * paired by track index, and a next instance never exists without a current one.
 */
#include "render/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/FileHelpers.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

// Far above any ordinary fade, so the minimum taken in Play leaves the requested fade length alone
// when the current instance loops.
constexpr float kForever = 9999999.0f;

Vec3 Lerp(const Vec3& a, const Vec3& b, float f) { return a * (1.0f - f) + b * f; }

}  // namespace

// Unit rows take the scale out, as a quaternion cannot hold it. The branches then pick a component
// that is large enough to divide by.
Quaternion QuaternionFromMatrix(const Matrix& source) {
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        Vec3 row(source.m[i][0], source.m[i][1], source.m[i][2]);
        row.Normalize();
        r[i][0] = row.x;
        r[i][1] = row.y;
        r[i][2] = row.z;
    }
    Quaternion q;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    // Here s is four times w: the identity has trace 3, so s is 4 and w is 1. A half turn about X
    // has trace -1 and goes to the next branch, where s is 4 and x is 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r[1][2] - r[2][1]) / s, (r[2][0] - r[0][2]) / s, (r[0][1] - r[1][0]) / s, 0.25f * s};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(std::max(1.0f + r[0][0] - r[1][1] - r[2][2], 1e-12f)) * 2.0f;
        q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[2][0] + r[0][2]) / s, (r[1][2] - r[2][1]) / s};
    } else if (r[1][1] > r[2][2]) {
        const float s = std::sqrt(std::max(1.0f + r[1][1] - r[0][0] - r[2][2], 1e-12f)) * 2.0f;
        q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[2][0] - r[0][2]) / s};
    } else {
        const float s = std::sqrt(std::max(1.0f + r[2][2] - r[0][0] - r[1][1], 1e-12f)) * 2.0f;
        q = {(r[2][0] + r[0][2]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[0][1] - r[1][0]) / s};
    }
    return q.Normalized();
}

// ---------------------------------------------------------------------------------------------
// AnimationInstance

AnimationInstance::AnimationInstance(Model* model, Animation* animation, bool loop)
    : mAnimation(animation), mStartTime(gTime), mLoop(loop) {
    if (animation) {
        animation->Use();
        mLength = animation->Duration();
    }
    Bind(model);
}

AnimationInstance::~AnimationInstance() = default;

void AnimationInstance::SetRest(TrackState& state) {
    state.atRest = true;
    const Matrix& rest = state.node->GetRestMatrix();
    state.position = rest.GetTranslation();
    state.rotation = QuaternionFromMatrix(rest);
}

// Binds all tracks or none, with state i belonging to track i. Empty states mean that nothing is
// bound, which Play recognises by a track count of 0.
bool AnimationInstance::Bind(Model* model) {
    mStates.clear();
    Animation* animation = GetAnimation();
    if (!animation || !model) return false;
    animation->Use();
    const std::vector<AnimationTrack>& tracks = animation->Tracks();
    mStates.resize(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        TrackState& state = mStates[i];
        state.node = model->FindNode(tracks[i].nodeName);
        if (!state.node) {
            App::Log("Error: Animation %s is not compatible with model %s", animation->Name().c_str(),
                     model->GetName().c_str());
            mStates.clear();
            return false;
        }
        state.cursor = 0;
        state.mirror = tracks[i].mirror;
        if (tracks[i].keys.empty()) {
            // Nothing to read a first pose from: the node keeps its rest pose.
            SetRest(state);
        } else {
            // Gives the state a valid pose even before the first sample.
            state.position = tracks[i].keys[0].position;
            state.rotation = tracks[i].keys[0].rotation;
        }
    }
    return true;
}

// Looks for the pair of keys around the time, starting at the key used last and wrapping round, so
// steady playback needs few steps and a loop's restart still finds the early keys. With keys at 0,
// 1 and 2 seconds, cursor 0 and time 1.5, it steps to key 1 and blends keys 1 and 2 by 0.5.
void AnimationInstance::SampleTrack(int track, float time) {
    TrackState& state = mStates[static_cast<std::size_t>(track)];
    const std::vector<AnimationKey>& keys = GetAnimation()->Tracks()[static_cast<std::size_t>(track)].keys;
    const int n = static_cast<int>(keys.size());
    if (n == 0) {
        SetRest(state);
        return;
    }
    state.atRest = false;
    int c = state.cursor >= 0 && state.cursor < n ? state.cursor : 0;
    int first = -1, second = -1;
    for (int tries = 0; tries < n; ++tries) {
        if (time >= keys[static_cast<std::size_t>(c)].time) {
            if (c == n - 1) {
                // At or past the last key there is nothing to blend towards; f stays 1 and that
                // key's pose is held.
                first = second = c;
                break;
            }
            if (time < keys[static_cast<std::size_t>(c) + 1].time) {
                first = c;
                second = c + 1;
                break;
            }
        }
        c = (c + 1) % n;
    }
    // When no key matched, n steps have brought the cursor back to where it began.
    state.cursor = c;
    if (first < 0) {
        // Before the first key.
        state.position = keys[0].position;
        state.rotation = keys[0].rotation;
        return;
    }
    const AnimationKey& a = keys[static_cast<std::size_t>(first)];
    const AnimationKey& b = keys[static_cast<std::size_t>(second)];
    float f = 1.0f;
    if (first != second && b.time > a.time) f = std::clamp((time - a.time) / (b.time - a.time), 0.0f, 1.0f);
    state.position = Lerp(a.position, b.position, f);
    state.rotation = QuaternionSlerp(a.rotation, b.rotation, f);
}

bool AnimationInstance::Advance() {
    if (mStates.empty()) return false;
    const float elapsed = gTime - mStartTime;
    if (!(mLength > 0.0f)) {
        // An animation without length has no time to sample (the remainder would be NaN):
        // every node stands in its rest pose.
        for (TrackState& state : mStates) SetRest(state);
        return mLoop;
    }
    // A loop of 2 seconds is sampled at 1 after 5 seconds. A one-shot's time may run past its last
    // key, which leaves it in its end pose.
    const float t = mLoop ? std::fmod(elapsed, mLength) : elapsed;
    for (int i = 0; i < TrackCount(); ++i) SampleTrack(i, t);
    return mLoop || elapsed < mLength;
}

float AnimationInstance::GetTimeLeft() const {
    if (mLoop) return kForever;
    return std::max(0.0f, mLength - (gTime - mStartTime));
}

// ---------------------------------------------------------------------------------------------
// AnimationPlayer

AnimationPlayer::AnimationPlayer(Model* model) : mModel(model) {}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::Play(Animation* animation, bool loop, float fadeSeconds) {
    auto instance = std::make_unique<AnimationInstance>(mModel.As<Model>(), animation, loop);
    // Nothing was bound, so whatever is playing carries on untouched.
    if (instance->TrackCount() == 0) return;
    float fade = fadeSeconds;
    if (mCurrent && mCurrent->TrackCount() != instance->TrackCount()) {
        fade = 0.0f;
        // Drops the current instance at once. A waiting next one takes its place and, with a fade
        // of 0, gives way at the following Update; otherwise the new instance starts below without
        // a fade.
        mCurrent = std::move(mNext);
    } else if (fade < 1e-6f) {
        mCurrent = std::move(mNext);
    }
    if (mCurrent) {
        if (mNext) mCurrent = std::move(mNext);  // a fade in progress: the new one fades from its target
        mNext = std::move(instance);
        mFadeStart = gTime;
        // A fade of 0.5 seconds over a one-shot with 0.2 left lasts 0.2, so the old animation does
        // not end before the fade does.
        mFadeLength = std::min(fade, mCurrent->GetTimeLeft());
        return;
    }
    mCurrent = std::move(instance);
    // Poses the model right away; on the fading path above, the new instance first shows at the
    // next Update.
    Update();
}

bool AnimationPlayer::Update() {
    if (!mCurrent) return false;
    const bool currentPlays = mCurrent->Advance();
    const bool nextPlays = mNext ? mNext->Advance() : false;
    // Decided before blending but carried out after it, so the outgoing instance still takes part
    // in this pose. Without a next instance, promotion moves null into the current one and the
    // player goes idle.
    const bool promote = mNext ? (mFadeStart + mFadeLength <= gTime || !currentPlays) : !currentPlays;
    Blend();
    if (mNext && !nextPlays) mNext.reset();
    if (promote) {
        mCurrent = std::move(mNext);
        mFadeStart = 0.0f;
    }
    return mCurrent != nullptr;
}

void AnimationPlayer::Blend() {
    float f = 0.0f;
    // The weight of the next instance: 0.1 seconds into a fade of 0.5 it is 0.2. A length of 0
    // cuts straight to 1 instead of dividing by zero.
    if (mNext) f = mFadeLength > 0.0f ? std::clamp((gTime - mFadeStart) / mFadeLength, 0.0f, 1.0f) : 1.0f;
    // Tracks of differing counts cannot be paired by index, so the current pose is written alone.
    const bool withNext = mNext && mNext->TrackCount() == mCurrent->TrackCount();
    for (int i = 0; i < mCurrent->TrackCount(); ++i) {
        const AnimationInstance::TrackState& cur = mCurrent->State(i);
        const AnimationInstance::TrackState* next = withNext ? &mNext->State(i) : nullptr;
        if (cur.atRest && (!next || next->atRest)) {
            // The exact rest matrix, scale and all, rather than its rotation and position.
            cur.node->SetMatrix(cur.node->GetRestMatrix());
            continue;
        }
        Vec3 position = cur.position;
        Quaternion rotation = cur.rotation;
        if (next) {
            position = Lerp(cur.position, next->position, f);
            rotation = QuaternionSlerp(cur.rotation, next->rotation, f);
        }
        Matrix m;
        MatrixFromQuaternion(m, rotation);
        // A quaternion cannot hold a mirroring, so it is put back here. The translation is set
        // afterwards, or it would be negated too.
        if (cur.mirror) m = m * Matrix::Scaling(-1.0f, -1.0f, -1.0f);
        m.SetTranslation(position);
        cur.node->SetMatrix(m);
    }
}

// The nodes keep the matrices last written; the rest pose is not restored.
void AnimationPlayer::Stop() {
    mCurrent.reset();
    mNext.reset();
    mFadeStart = 0.0f;
    mFadeLength = 0.0f;
}

float AnimationPlayer::GetTimeLeft() const {
    if (mNext) return mNext->GetTimeLeft();
    if (mCurrent) return mCurrent->GetTimeLeft();
    return 0.0f;
}

// Compares names rather than pointers, so another object of the same name counts as well.
bool AnimationPlayer::IsPlaying(const Animation* animation) const {
    if (!animation) return false;
    for (const AnimationInstance* instance : {mCurrent.get(), mNext.get()}) {
        if (instance && instance->GetAnimation() && EqualsNoCase(instance->GetAnimation()->Name(), animation->Name())) return true;
    }
    return false;
}
