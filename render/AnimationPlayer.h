#pragma once

// Playing keyframe animations on a model's nodes. An AnimationInstance binds one animation to
// one model by node name and samples it at the program time (gTime); an AnimationPlayer owns
// the current instance and at most one next instance and cross-fades between them, writing
// each animated node's matrix through ModelNode::SetMatrix, so the model's bounds follow the
// pose.
//
// Instances keep raw node pointers: stop or destroy a player before its model's node tree
// changes. Single-threaded.

#include <memory>
#include <vector>

#include "app/Resource.h"
#include "app/math/Matrix.h"
#include "app/math/Quaternion.h"
#include "app/math/Vec3.h"

class Animation;
class Model;
class ModelNode;

class AnimationInstance {
public:
    struct TrackState {
        ModelNode* node = nullptr;
        int cursor = 0;  // the key last used, where the next search starts
        Quaternion rotation;
        Vec3 position;
        bool mirror = false;
        // The node stands in its rest pose (a track without keys, an animation of no length):
        // position and rotation then hold that pose for blending.
        bool atRest = false;
    };

    // Takes a counted reference to the animation, starts at gTime, and binds to the model.
    AnimationInstance(Model* model, Animation* animation, bool loop);
    virtual ~AnimationInstance();
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;

    // Finds every track's node; an animation naming a node the model lacks logs
    // "Error: Animation %s is not compatible with model %s" and binds no track at all.
    bool Bind(Model* model);
    // Samples every track at the current time; false once a non-looping instance has played
    // its length (and always without tracks).
    bool Advance();
    void SampleTrack(int track, float time);
    // Seconds still to play; 9999999 when looping.
    float GetTimeLeft() const;

    int TrackCount() const { return static_cast<int>(mStates.size()); }
    const TrackState& State(int track) const { return mStates[static_cast<std::size_t>(track)]; }
    Animation* GetAnimation() const { return mAnimation.As<Animation>(); }
    bool IsLooping() const { return mLoop; }

private:
    void SetRest(TrackState& state);

    ResourceRef mAnimation;
    std::vector<TrackState> mStates;
    float mStartTime = 0.0f;
    float mLength = 0.0f;
    bool mLoop = false;
};

class AnimationPlayer {
public:
    explicit AnimationPlayer(Model* model);
    virtual ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Starts an animation, cross-fading from the one playing over `fadeSeconds` (never longer
    // than what the playing one has left). An animation not made for this model is ignored;
    // one with another track count cuts over without a fade.
    void Play(Animation* animation, bool loop, float fadeSeconds);
    // Poses the model for the current time; false when nothing plays. A finished one-shot
    // leaves the model in its last pose.
    bool Update();
    void Stop();
    // Seconds the next (or else the current) instance still plays; 0 when idle.
    float GetTimeLeft() const;
    // The current or next instance plays an animation of this name (any case).
    bool IsPlaying(const Animation* animation) const;

    const AnimationInstance* Current() const { return mCurrent.get(); }
    const AnimationInstance* Next() const { return mNext.get(); }
    float FadeStart() const { return mFadeStart; }
    float FadeLength() const { return mFadeLength; }

private:
    void Blend();

    ResourceRef mModel;
    std::unique_ptr<AnimationInstance> mCurrent;
    std::unique_ptr<AnimationInstance> mNext;
    float mFadeStart = 0.0f;
    float mFadeLength = 0.0f;
};

// The rotation of a matrix's upper 3 x 3 (rows made unit length first), for blending a node's
// rest pose with keyed poses.
Quaternion QuaternionFromMatrix(const Matrix& m);
