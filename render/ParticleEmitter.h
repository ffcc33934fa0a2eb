#pragma once

// A spray of camera-facing textured sprites (fountain and waterfall spray, splashes), made
// from a "Particle" definition. It emits at a fixed rate up to a limit of live particles; each
// particle moves with its own velocity and the emitter's acceleration, grows or shrinks,
// spins, fades out over its life and steps through the texture frames. All of an emitter's
// particles are drawn together as one transparent item, sorted by the emitter's distance.
//
// Particle records are never freed while the emitter lives: dead ones go to the free list and
// are reused, so an emitter never owns more records than its particle limit.

#include <cstdint>
#include <deque>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Resource.h"
#include "app/math/Vec3.h"
#include "render/Effect.h"

class Texture;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 acceleration;
    float angle = 0.0f;  // radians, about the view axis
    float angleVelocity = 0.0f;
    float size = 0.0f;
    float sizeVelocity = 0.0f;  // per second
    float alpha = 0.0f;
    float alphaVelocity = 0.0f;  // -1 / life: the particle has faded out when it dies
    float deathTime = 0.0f;      // simulation time
    int frame = 0;               // index into the emitter's texture frames
    float lastFrameTime = 0.0f;
};

class ParticleEmitter : public Effect {
public:
    static constexpr int sClassKey = kClassParticleEmitter;
    static constexpr const char* kDefaultShader = "data\\shader\\sprite3d.fx";
    // Rates below these are raised to them.
    static constexpr float kMinParticlesPerSecond = 0.01f;
    static constexpr float kMinFramesPerSecond = 1.0f;
    // A new particle starts up to this share of a second along its path, so that particles
    // emitted in one frame do not all start on one spot.
    static constexpr float kMaxStartOffset = 0.05f;

    // The emission clock starts up to a second early (a random draw), so that emitters made
    // together do not emit in step.
    ParticleEmitter(int index, std::uint32_t magic);
    ~ParticleEmitter() override;

    TW_EFFECT_CLASS(Effect, "ParticleEmitter")

    // Queues one deferred item drawing every live particle, when any lives.
    void Render(RenderContext& rc) override;
    // Moves the live particles, retires the dead ones and emits at most one new particle.
    // Never asks to be removed: the owner removes it.
    bool UpdateEffect() override;
    // The keys of a "Particle" definition: "Pos" is added to `position`, "Vel" is multiplied
    // component by component with `direction`.
    void LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) override;

    // What owners scale after creation (spray size, flow rate, the evening's dimmer spray).
    const Vec3& Position() const { return mPosition; }
    const Vec3& BaseVelocity() const { return mBaseVelocity; }
    void SetBaseVelocity(const Vec3& velocity) { mBaseVelocity = velocity; }
    const Vec3& Acceleration() const { return mAcceleration; }
    void SetAcceleration(const Vec3& acceleration) { mAcceleration = acceleration; }
    float MinSize() const { return mMinSize; }
    float MaxSize() const { return mMaxSize; }
    void SetSizeRange(float minSize, float maxSize) {
        mMinSize = minSize;
        mMaxSize = maxSize;
    }
    float MinSizeVelocity() const { return mMinSizeVel; }
    float MaxSizeVelocity() const { return mMaxSizeVel; }
    void SetSizeVelocityRange(float minVelocity, float maxVelocity) {
        mMinSizeVel = minVelocity;
        mMaxSizeVel = maxVelocity;
    }
    // The four size values times `factor`.
    void ScaleSizes(float factor);
    float Alpha() const { return mAlpha; }
    void SetAlpha(float alpha) { mAlpha = alpha; }

    float MaxDeltaH() const { return mMaxDeltaH; }
    float MaxDeltaP() const { return mMaxDeltaP; }
    float MinAngleVelocity() const { return mMinAngleVel; }
    float MaxAngleVelocity() const { return mMaxAngleVel; }
    float MinLife() const { return mMinLife; }
    float MaxLife() const { return mMaxLife; }
    int MaxParticles() const { return mMaxParticles; }
    // Lowering the limit never frees records: the live particles above it are replaced one by
    // one, oldest first, as new ones are emitted.
    void SetMaxParticles(int count) { mMaxParticles = count; }
    float EmitInterval() const { return mEmitInterval; }
    float FrameInterval() const { return mFrameInterval; }
    float LastEmitTime() const { return mLastEmitTime; }
    const std::vector<ResourceRef>& Textures() const { return mTextures; }
    // The frame a particle shows; null when the emitter has no frames.
    Texture* FrameTexture(int frame) const;
    Resource* GetShader() const { return mShader.Get(); }

    // The live particles, oldest first.
    std::size_t LiveCount() const { return mLive.size(); }
    const Particle& LiveParticle(std::size_t i) const { return mRecords[mLive[i]]; }
    std::size_t FreeCount() const { return mFree.size(); }
    // Every record the emitter owns, live or free.
    std::size_t RecordCount() const { return mRecords.size(); }

private:
    // One frame of one particle; false when it is dead.
    bool Step(Particle& p, float t, float dt) const;
    // A record for a new particle (a fresh one while under the limit, else the oldest live
    // one), moved to the end of the live list; false when the limit allows none.
    bool TakeRecord(std::uint32_t& out);
    void Emit(Particle& p, float t);

    Vec3 mPosition;
    Vec3 mBaseVelocity;
    Vec3 mAcceleration;
    float mMaxDeltaH = 0.0f;
    float mMaxDeltaP = 0.0f;
    float mMinSize = 0.0f;
    float mMaxSize = 0.0f;
    float mMinSizeVel = 0.0f;
    float mMaxSizeVel = 0.0f;
    float mMinAngleVel = 0.0f;
    float mMaxAngleVel = 0.0f;
    float mMinLife = 0.0f;
    float mMaxLife = 0.0f;
    int mMaxParticles = 0;
    float mEmitInterval = 1.0f / kMinParticlesPerSecond;
    float mLastEmitTime = 0.0f;
    float mFrameInterval = 1.0f / kMinFramesPerSecond;
    float mAlpha = 1.0f;
    ResourceRef mShader;
    std::vector<ResourceRef> mTextures;

    // The records, addressed by index from the two lists: live oldest first, free in the
    // order they died (the next emission takes the first).
    std::vector<Particle> mRecords;
    std::vector<std::uint32_t> mLive;
    std::deque<std::uint32_t> mFree;
};
